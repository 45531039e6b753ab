#include "emlog/publish.h"

#include "article/post_metadata.h"
#include "core/charset.h"
#include "core/format_now.h"
#include "core/gbk_text.h"
#include "emlog/admin_dialect.h"
#include "emlog/admin_redirect.h"
#include "emlog/emlog_client.h"
#include "emlog/form_url_encode.h"
#include "emlog/rest_api.h"

namespace {

const std::string& PublishedMarker(AdminKind kind) {
    static const std::string classic = charset::Utf8ToGbk(">发布成功</span>");
    static const std::string pro = charset::Utf8ToGbk(">发布成功</div>");
    return kind == AdminKind::Pro ? pro : classic;
}

// emlog 5.0 still calls articles 日志.
const std::string& OldPublishedMarker() {
    static const std::string marker = charset::Utf8ToGbk(">发布日志成功</span>");
    return marker;
}

std::string YesNo(bool value) {
    return value ? "y" : "n";
}

}  // namespace

std::string TitleForColumn(const SiteConfig& site, std::string_view title) {
    const bool wide = site.adminKind == AdminKind::Pro && site.dialect.proRelease >= 20600;
    return std::string(gbk::Left(title, wide ? 512 : 255));
}

PostFields BuildPostFields(SiteConfig& site, std::string_view title, std::string_view body,
                           std::string_view postDate) {
    const EmlogClient client(site);
    const bool utf8 = client.IsUtf8();
    const std::string sentTitle = TitleForColumn(site, title);
    const PostMetadata metadata = BuildPostMetadata(site, sentTitle, body);
    PostFields fields;
    fields.title = FormUrlEncode(sentTitle, utf8);
    fields.content = FormUrlEncode(body, utf8);
    // Tags and alias are user text too: unencoded, a "&" or "=" in them would split the
    // form, and Chinese would arrive in the wrong charset on one kind of site.
    fields.tag = FormUrlEncode(metadata.tags, utf8);
    fields.sort = site.prep.chosenCategory > 0 ? std::to_string(site.prep.chosenCategory) : "-1";
    fields.postdate = FormUrlEncode(
        postDate.empty() ? FormatNow(TimeFormat::DateTime) : std::string(postDate), false);
    fields.excerpt = FormUrlEncode(metadata.excerpt, utf8);
    fields.alias = FormUrlEncode(metadata.alias, utf8);
    fields.top = YesNo(site.首页置顶);
    fields.sortop = YesNo(site.分类置顶);
    fields.allowRemark = YesNo(site.允许评论);
    // emlog's token is hex, which encoding leaves as it is; any other token still arrives
    // whole.
    fields.token = FormUrlEncode(site.token, utf8);
    fields.author = site.dialect.author;
    fields.publishButton = site.dialect.publishButton;
    return fields;
}

std::vector<FormField> PublishForm(const PostFields& fields, AdminKind kind, SaveStep step) {
    const bool draft = step == SaveStep::HiddenDraft;
    // A draft has no publish button: with one, pro would make it public at once.
    const std::string_view button = draft ? std::string_view() : fields.publishButton;
    std::vector<FormField> form;
    if (kind == AdminKind::Pro) {
        form = {
            {"title", fields.title},
            {"logcontent", fields.content},
            {"logexcerpt", fields.excerpt},
            {"ishide", draft ? "y" : "n"},
            {"as_logid", fields.asLogId},
            {"gid", "-1"},
            {"author", fields.author},
            {button, "1"},
            {"cover", ""},
            {"upload_img", ""},
            {"sort", fields.sort},
            {"tag", fields.tag},
            {"allow_remark", fields.allowRemark},
            {"top", fields.top},
            {"sortop", fields.sortop},
            {"postdate", fields.postdate},
            {"alias", fields.alias},
            {"link", ""},
            {"password", ""},
            {"token", fields.token},
        };
    } else {
        form = {
            {"title", fields.title},
            {"as_logid", fields.asLogId},
            {"content", fields.content},
            {"tag", fields.tag},
            {"sort", fields.sort},
            {"postdate", fields.postdate},
            {"excerpt", fields.excerpt},
            {"alias", fields.alias},
            {"top", fields.top},
            {"sortop", fields.sortop},
            {"allow_remark", fields.allowRemark},
            {"token", fields.token},
            {"author", fields.author},
            {button, "1"},
            // Only the draft says it: the publish form of 5.x has no ishide, which
            // publishes.
            {draft ? "ishide" : "", "y"},
        };
    }
    // A browser sends only the inputs its form has: no author input, no named button.
    std::erase_if(form, [&](const FormField& field) {
        return field.name.empty() || (field.name == "author" && field.value.empty());
    });
    return form;
}

std::string PostFieldsBody(const PostFields& fields, AdminKind kind, SaveStep step) {
    const std::vector<FormField> form = PublishForm(fields, kind, step);
    std::size_t size = 0;
    for (const FormField& field : form) size += field.name.size() + field.value.size() + 2;
    std::string body;
    body.reserve(size);
    for (const FormField& field : form) {
        if (!body.empty()) body += '&';
        body += field.name;
        body += '=';
        body += field.value;
    }
    return body;
}

std::string_view PublishPage(const SiteConfig& site) {
    if (!site.dialect.publishPage.empty()) return site.dialect.publishPage;
    return DefaultPublishPage(site.adminKind, site.dialect.proRelease);
}

bool JudgePublishAnswer(SiteConfig& site, const HttpResult& answer) {
    const EmlogClient client(site);
    const AdminKind kind = site.adminKind;
    if (RedirectedToRefusal(answer.finalUrl)) return false;
    // The redirects count even when the list page after them did not arrive: the article
    // is stored by then, and a second attempt would post it twice.
    if (kind == AdminKind::Classic &&
        (EndedAtAdminPage(client, answer.finalUrl, "/admin_log.php?active_post=1") ||
         // 5.0 says "true".
         EndedAtAdminPage(client, answer.finalUrl, "/admin_log.php?active_post=true") ||
         answer.text.find(OldPublishedMarker()) != std::string::npos))
        return true;
    if (kind == AdminKind::Pro) {
        if (EndedAtAdminPage(client, answer.finalUrl, "/article.php?active_post=1")) return true;
        // Pro 2.1.10 to 2.6.12 without the publish button: stored with ishide=n all the
        // same, so public; posting again would double it.
        if (EndedAtAdminPage(client, answer.finalUrl, "/article.php?active_savelog=1")) return true;
        // From pro 2.6.16 the daily limit ends at the plain list too, with its error
        // notice in place of the success notice.
        if (EndedAtAdminPage(client, answer.finalUrl, pro_page::kArticles))
            return answer.text.find("alert-danger") == std::string::npos;
    }
    return answer.text.find(PublishedMarker(kind)) != std::string::npos;
}

std::string DraftPage(const SiteConfig& site) {
    const std::string_view page = PublishPage(site);
    return std::string(page.substr(0, page.find('?'))) + "?action=autosave";
}

DraftSaved SaveHiddenDraft(SiteConfig& site, PostFields fields) {
    if (UsesRestApi(site)) return SaveApiDraft(site, fields);
    const EmlogClient client(site);
    fields.asLogId = "-1";
    // 5.x turns a second save of the same title and date back to the first draft, so it
    // may go out twice; pro would store a second hidden draft.
    const HttpResult answer =
        client.Http().Fetch(client.AdminUrl(DraftPage(site)),
                            PostFieldsBody(fields, site.adminKind, SaveStep::HiddenDraft),
                            FileEncoding::Auto, !client.IsPro());
    const std::int64_t id = answer.failed ? 0 : AutosaveId(answer.text);
    return {Verdict(id > 0, site, answer), id};
}

StepVerdict PublishDraft(SiteConfig& site, PostFields fields, std::int64_t id) {
    if (UsesRestApi(site)) return PublishApiDraft(site, fields, id);
    const EmlogClient client(site);
    fields.asLogId = std::to_string(id);
    // Named by its id, the publish can only update that article: it may go out twice.
    const HttpResult answer =
        client.Http().Fetch(client.AdminUrl(PublishPage(site)),
                            PostFieldsBody(fields, site.adminKind), FileEncoding::Auto, true);
    const StepVerdict verdict = Verdict(JudgePublishAnswer(site, answer), site, answer);
    // The answer is the same redirect as a public post: only the list it leads to tells.
    if (verdict == StepVerdict::Done && PendingReviewOnList(answer.text, id))
        return StepVerdict::StoredForReview;
    return verdict;
}

bool Publish(SiteConfig& site, std::string_view title, std::string_view body) {
    const PostFields fields = BuildPostFields(site, title, body);
    const DraftSaved draft = SaveHiddenDraft(site, fields);
    if (draft.verdict != StepVerdict::Done) return false;
    const StepVerdict published = PublishDraft(site, fields, draft.id);
    return published == StepVerdict::Done || published == StepVerdict::StoredForReview;
}
