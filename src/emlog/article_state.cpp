#include "emlog/article_state.h"

#include <string>

#include "article/html_tag_finder.h"
#include "core/charset.h"
#include "emlog/emlog_client.h"
#include "emlog/save_answer.h"

namespace {

// emMsg() for an id the admin has not (or not for this user): getOneLogForAdmin().
const std::string& MissingMessage() {
    static const std::string text = charset::Utf8ToGbk("权限不足！");
    return text;
}

// Pro's checkEditable(): a writer's article that review let through and may no longer be
// edited. Published on its own page; ReadArticleState asks the draft list as well, since a
// hidden draft gets the same page when review is off.
const std::string& ReviewedMessage() {
    static const std::string text = charset::Utf8ToGbk("审核通过的文章不可编辑");
    return text;
}

}  // namespace

ArticleState ArticleStateOnPage(std::string_view page) {
    HtmlTagFinder finder;
    const std::string input =
        finder.FindElement(page, "input", {"id", "name"}, {"ishide", "ishide"});
    if (!input.empty()) {
        const std::string hide = finder.AttributeValue(input, "value");
        if (hide == "y") return ArticleState::Draft;
        if (hide == "n") return ArticleState::Published;
        return ArticleState::Unclear;
    }
    // A sign-in page never tells: the session is gone, not the article.
    if (!finder.FindElement(page, "input", {"type"}, {"password"}).empty())
        return ArticleState::Unclear;
    if (page.find(ReviewedMessage()) != std::string_view::npos) return ArticleState::Published;
    if (page.find(MissingMessage()) != std::string_view::npos) return ArticleState::Gone;
    return ArticleState::Unclear;
}

ArticleState ReadArticleState(SiteConfig& site, std::int64_t id) {
    if (id <= 0) return ArticleState::Unclear;
    const EmlogClient client(site);
    const std::string_view page =
        client.IsPro() ? "/article.php?action=edit&gid=" : "/write_log.php?action=edit&gid=";
    const HttpResult answer =
        client.Http().Fetch(client.AdminUrl(page) + std::to_string(id), "", client.PageEncoding());
    if (answer.failed) return ArticleState::Unclear;
    const ArticleState state = ArticleStateOnPage(answer.text);
    if (state != ArticleState::Published) return state;
    if (answer.text.find(ReviewedMessage()) != std::string::npos) {
        // Pro shows it for any article of a writer that review let through, a hidden draft
        // too (review off, article_uneditable on): the draft list tells them apart.
        const HttpResult drafts =
            client.Http().Fetch(client.AdminUrl("/article.php?draft=1"), "", client.PageEncoding());
        if (drafts.failed) return ArticleState::Unclear;
        return ListShowsArticle(drafts.text, id) ? ArticleState::Draft : ArticleState::Published;
    }
    // Any other public-looking article may still be waiting for review, which only the
    // list filtered by review shows.
    const HttpResult list = client.Http().Fetch(
        client.AdminUrl(client.IsPro() ? "/article.php?checked=n" : "/admin_log.php?checked=n"), "",
        client.PageEncoding());
    if (!list.failed && PendingReviewOnList(list.text, id)) return ArticleState::PendingReview;
    return state;
}
