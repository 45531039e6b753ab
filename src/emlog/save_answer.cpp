#include "emlog/save_answer.h"

#include <optional>
#include <string>

#include "article/html_tag_finder.h"
#include "core/charset.h"
#include "emlog/admin_redirect.h"
#include "emlog/emlog_client.h"

namespace {

bool TokenRefused(std::string_view page) {
    // 5.x and early pro: "权限不足，token error"; later pro: "Token校验失败…".
    static const std::string pro = charset::Utf8ToGbk("Token校验失败");
    return page.find("token error") != std::string_view::npos ||
           page.find(pro) != std::string_view::npos;
}

bool SignInPage(std::string_view page) {
    HtmlTagFinder finder;
    return !finder.FindElement(page, "input", {"type"}, {"password"}).empty() ||
           !finder.FindElement(page, "input", {"name"}, {"pw"}).empty();
}

bool LicencePage(std::string_view finalUrl) {
    return finalUrl.find("/register.php") != std::string_view::npos ||
           finalUrl.find("/auth.php") != std::string_view::npos;
}

}  // namespace

bool RedirectedToRefusal(std::string_view finalUrl) {
    const std::size_t query = finalUrl.find('?');
    if (query == std::string_view::npos) return false;
    const std::string_view parameters = finalUrl.substr(query);
    for (const std::string_view refusal :
         {"error_post_per_day", "active_savedraft", "draft=1", "pid=draft"}) {
        if (parameters.find(refusal) != std::string_view::npos) return true;
    }
    return false;
}

bool KnownRefusal(SiteConfig& site, const HttpResult& answer) {
    if (answer.failed) return false;
    if (RedirectedToRefusal(answer.finalUrl) || LicencePage(answer.finalUrl)) return true;
    if (TokenRefused(answer.text) || SignInPage(answer.text)) return true;
    // Pro from 2.6.16 sends a refused save (the daily limit) to the plain list with its
    // error notice.
    const EmlogClient client(site);
    return client.IsPro() && EndedAtAdminPage(client, answer.finalUrl, pro_page::kArticles) &&
           answer.text.find("alert-danger") != std::string::npos;
}

bool DailyLimitAnswer(const HttpResult& answer) {
    if (answer.failed) return false;
    const std::size_t query = answer.finalUrl.find('?');
    if (query != std::string::npos &&
        answer.finalUrl.find("error_post_per_day", query) != std::string::npos)
        return true;
    // From 2.6.16 the notice is a flash message on the plain list, in the admin's language.
    static const std::string chinese = charset::Utf8ToGbk("超出每日发文数量");
    return answer.text.find("alert-danger") != std::string::npos &&
           (answer.text.find(chinese) != std::string::npos ||
            answer.text.find("Daily post limit exceeded") != std::string::npos);
}

namespace {

// The part of article `id`'s row after its title link (whose title may hold any words), up
// to the row's end; null when the list does not show it.
std::optional<std::string_view> RowAfterTitle(std::string_view page, std::int64_t id) {
    if (id <= 0) return std::nullopt;
    // The title links to the edit page by id.
    const std::string link = "action=edit&gid=" + std::to_string(id);
    for (std::size_t at = page.find(link); at != std::string_view::npos;
         at = page.find(link, at + link.size())) {
        const std::size_t end = at + link.size();
        if (end < page.size() && page[end] >= '0' && page[end] <= '9') continue;
        const std::size_t from = page.find("</a>", end);
        if (from == std::string_view::npos) return std::nullopt;
        const std::size_t rowEnd = page.find("</tr>", from);
        return page.substr(
            from, rowEnd == std::string_view::npos ? std::string_view::npos : rowEnd - from);
    }
    return std::nullopt;
}

}  // namespace

bool ListShowsArticle(std::string_view page, std::int64_t id) {
    return RowAfterTitle(page, id).has_value();
}

bool PendingReviewOnList(std::string_view page, std::int64_t id) {
    const auto row = RowAfterTitle(page, id);
    if (!row) return false;
    static const std::string pending = charset::Utf8ToGbk("待审");
    return row->find(pending) != std::string_view::npos ||
           row->find("Pending Review") != std::string_view::npos;
}

std::int64_t AutosaveId(std::string_view text) {
    constexpr std::string_view kMark = "autosave_gid:";
    const std::size_t at = text.find(kMark);
    if (at == std::string_view::npos) return 0;
    std::int64_t id = 0;
    std::size_t i = at + kMark.size();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && id < (INT64_MAX - 9) / 10; ++i)
        id = id * 10 + (text[i] - '0');
    // The answer closes the number with "_": a cut-off answer is no id.
    return i < text.size() && text[i] == '_' ? id : 0;
}

StepVerdict Verdict(bool done, SiteConfig& site, const HttpResult& answer) {
    if (done) return StepVerdict::Done;
    // Only pro limits a day's articles; on 5.x the same words are just a refusal.
    if (site.adminKind == AdminKind::Pro && DailyLimitAnswer(answer))
        return StepVerdict::DailyLimit;
    return KnownRefusal(site, answer) ? StepVerdict::Refused : StepVerdict::Unclear;
}
