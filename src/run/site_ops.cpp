/*
 * Builds the SiteOps table that a site job calls, binding each slot to the article, emlog or
 * platform operation it stands for. Most slots pass their arguments on to a single call, so a test
 * can replace one slot and keep the rest. All slots act on the SiteConfig they are given, whose
 * HTTP sessions and preparation lists they share.
 */
#include "run/site_ops.h"

#include "article/alias.h"
#include "article/post_metadata.h"
#include "core/platform/regular_file.h"
#include "emlog/article_delete.h"
#include "emlog/article_search.h"
#include "emlog/login.h"
#include "emlog/publish.h"
#include "emlog/site_http.h"

SiteOps DefaultSiteOps() {
    SiteOps ops;
    ops.resetSession = [](SiteConfig& site) { SiteHttp(site).Reset(); };
    ops.login = [](SiteConfig& site, const CaptchaAsker& askCaptcha) {
        return TryLogin(site, false, askCaptcha);
    };
    ops.listArticles = [](const SiteConfig& site, ScanVariant variant, ScanSource& used) {
        return ScanArticles(site, variant, &used);
    };
    // Tag lines, category list and alias counter are reset together. Prepare calls this after each
    // new article list, before the first article is drawn.
    ops.resetPreparation = [](SiteConfig& site) {
        PrepareTagList(site);
        PrepareCategoryList(site);
        ResetAliasCounter(site);
    };
    ops.compose = [](std::string_view path, std::string_view bytes, SiteConfig& site) {
        return ComposeArticle(path, bytes, site);
    };
    ops.saveDraft = [](SiteConfig& site, const PostFields& fields) {
        return SaveHiddenDraft(site, fields);
    };
    ops.publishDraft = [](SiteConfig& site, const PostFields& fields, std::int64_t id) {
        return PublishDraft(site, fields, id);
    };
    ops.readArticle = [](SiteConfig& site, std::int64_t id) { return ReadArticleState(site, id); };
    ops.deleteArticle = [](SiteConfig& site, std::int64_t id) { return DeleteArticle(site, id); };
    ops.deleteFile = [](std::string_view path, std::uint64_t device, std::uint64_t inode) {
        return platform::DeleteIfSameEntry(path, device, inode);
    };
    ops.findArticle = [](SiteConfig& site, const std::string& title, const std::string& postDate,
                         ArticleList list, const TakenId& taken) {
        return FindArticleByTitle(site, title, postDate, list, taken);
    };
    // Both the classic session's client and the API session's client are dropped. FinishSite calls
    // this once per site, after marking the site finished.
    ops.endSession = [](SiteConfig& site) {
        site.http.client.reset();
        site.apiHttp.client.reset();
    };
    // A silent API counts as a silent site, whichever session spoke last.
    ops.answered = [](SiteConfig& site) {
        // The API session only counts when its client exists, so a site without one is judged by
        // the classic session alone.
        return !SiteHttp(site).LastExchangeFailed() &&
               !(site.apiHttp.client && site.apiHttp.client->LastExchangeFailed());
    };
    return ops;
}
