#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emlog/http_client.h"
#include "emlog/save_answer.h"
#include "settings/site_config.h"

// The fields of one publish request, in the order they are sent, each already encoded
// for the form body.
struct PostFields {
    std::string title;
    std::string asLogId = "-1";
    std::string content;
    std::string tag;
    std::string sort;
    std::string postdate;
    std::string excerpt;
    std::string alias;
    std::string top;
    std::string sortop;
    std::string allowRemark;
    std::string token;
    // The logged-in user's id as the write form gives it; "" leaves the field out, and
    // emlog then credits the logged-in user itself.
    std::string author;
    // The write form's publish button (pro: "pubPost"), "" when it names none.
    std::string publishButton;
};

// Fresh fields for one attempt: new tags, excerpt and alias from the site's preparation
// state (which this advances), the current category of the site's run state ("-1", emlog's
// "uncategorised", when there is none), `postDate` ("YYYY-MM-DD HH:MM:SS"; now when empty),
// and the author and publish button of the write form the login read. The title is cut to
// the site's title column (TitleForColumn).
PostFields BuildPostFields(SiteConfig& site, std::string_view title, std::string_view body,
                           std::string_view postDate = {});

// The title as the site's title column keeps it: at most 255 characters (512 on pro from
// 2.6). MySQL cuts a longer title when it is not strict, so the title sent is the one
// stored, and a search for it can find it.
std::string TitleForColumn(const SiteConfig& site, std::string_view title);

// The two saves of one article, as emlog's own editor makes them.
enum class SaveStep {
    HiddenDraft,  // a hidden draft (ishide=y, no publish button), answered with its id
    Publish,      // the publish of the article named by as_logid (or a new one for -1)
};

// One field of a form body: its name and its value, already encoded.
struct FormField {
    std::string_view name;
    std::string_view value;
};

// The publish form in send order as the kind of admin expects it; the values point into
// `fields`. emlog pro names the body and the excerpt differently, needs ishide and its
// publish button to publish rather than save a draft, and has fields of its own, sent
// empty. author and the publish button are sent only when the write form had them.
// The hidden draft has ishide=y and no publish button.
std::vector<FormField> PublishForm(const PostFields& fields, AdminKind kind,
                                   SaveStep step = SaveStep::Publish);

// Classic: "title=…&as_logid=-1&content=…&tag=…&sort=…&postdate=…&excerpt=…&alias=…"
// "&top=…&sortop=…&allow_remark=…&token=…&author=…"
std::string PostFieldsBody(const PostFields& fields, AdminKind kind = AdminKind::Classic,
                           SaveStep step = SaveStep::Publish);

// The page a publish is posted to: the write form's action as the login read it, else the
// default of the site's kind of admin.
std::string_view PublishPage(const SiteConfig& site);
// The page a hidden draft is saved through: the same script with "?action=autosave".
std::string DraftPage(const SiteConfig& site);

struct DraftSaved {
    StepVerdict verdict = StepVerdict::Unclear;
    std::int64_t id = 0;  // the draft's article id when Done
};

// The first step: the fields saved as a hidden draft, never public. A site with an API key
// saves both steps through emlog pro's REST API instead (rest_api.h). On 5.x and 6.x a
// second save with the same title and post date answers with the same id (emlog's repeat
// check), so resending it after a lost answer stores nothing new.
DraftSaved SaveHiddenDraft(SiteConfig& site, PostFields fields);

// The second step: the fields published as article `id` (as_logid). Sending it again can
// only update that article.
StepVerdict PublishDraft(SiteConfig& site, PostFields fields, std::int64_t id);

// Whether the answer to a publish confirms a stored, published article: the redirect to
// the article list with active_post=1 (5.x, 6.x, pro up to 2.6.12; "true" on 5.0) or, from
// pro 2.6.16, to the plain list; or the success notice. A refusal never counts: an error notice,
// the daily limit (error_post_per_day), a draft saved instead (draft=1, pid=draft), the licence
// page, a token error. The notice may be missing after a confirming redirect (emlog 6.1, themes, a
// lost list page): the redirect alone is enough.
bool JudgePublishAnswer(SiteConfig& site, const HttpResult& answer);

// Publishes one article to a logged-in site in its two steps; true when the site confirmed
// the publish. Never logs in again by itself.
bool Publish(SiteConfig& site, std::string_view title, std::string_view body);
