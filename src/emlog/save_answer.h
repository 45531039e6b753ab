#pragma once

#include <cstdint>
#include <string_view>

#include "emlog/http_client.h"
#include "settings/site_config.h"

// What the answer to one save step tells about it.
enum class StepVerdict {
    Done,     // the site confirmed the step
    Refused,  // one of the site's known refusals: nothing was stored by this step
    Unclear,  // anything else: no answer, a proxy's error page, a page printed after the
              // insert. The step may or may not have been stored.
    // Refused by a writer's daily limit (pro's posts_per_day): nothing was stored by this
    // step, and every further save today meets the same answer.
    DailyLimit,
    // Published, but held back for the owner's review (a writer's article on pro with
    // ischkarticle, a user with ischeck on 5.x and 6.x): stored, not yet on the blog.
    StoredForReview,
};

// Whether a save's redirects ended where emlog sends a refused or unpublished article: a
// parameter in the final URL that only those redirects carry (the daily limit, a draft
// saved instead).
bool RedirectedToRefusal(std::string_view finalUrl);

// The known refusals of a save: a redirect to the daily limit or to a draft saved instead,
// a token error, the sign-in page (a lost session), the licence page, pro's article list
// showing an error notice. A 5xx page is none of them: a proxy sends it whether or not the
// site stored the save behind it.
bool KnownRefusal(SiteConfig& site, const HttpResult& answer);

// Whether a save's answer is the daily limit of a writer: pro's redirect with
// error_post_per_day, or (from 2.6.16) the list with that notice.
bool DailyLimitAnswer(const HttpResult& answer);

// Whether an admin article list shows article `id` (a link to its edit page).
bool ListShowsArticle(std::string_view page, std::int64_t id);

// Whether the article list a publish ended at shows article `id` waiting for review (5.x
// and 6.x " - 待审", pro's 待审核 badge). False when the row is not on the page.
bool PendingReviewOnList(std::string_view page, std::int64_t id);

// The article id in an autosave answer ("autosave_gid:12_df:3_", pro "autosave_gid:12_"),
// 0 without one.
std::int64_t AutosaveId(std::string_view text);

// Pro's daily limit is DailyLimit, another known refusal Refused, anything else not `done`
// Unclear.
StepVerdict Verdict(bool done, SiteConfig& site, const HttpResult& answer);
