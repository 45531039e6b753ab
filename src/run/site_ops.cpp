#include "run/site_ops.h"

#include "article/alias.h"
#include "article/post_metadata.h"
#include "core/platform/files.h"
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
    ops.resetPreparation = [](SiteConfig& site) {
        PrepareTagList(site);
        PrepareCategoryList(site);
        ResetAliasCounter(site);
    };
    ops.compose = [](std::string_view path, SiteConfig& site) {
        return ComposeArticle(path, site);
    };
    ops.publish = [](SiteConfig& site, const std::string& title, const std::string& body) {
        return Publish(site, title, body);
    };
    ops.deleteFile = [](std::string_view path) { return platform::DeleteFileAt(path); };
    ops.findArticle = [](SiteConfig& site, const std::string& title, const std::string& postDate) {
        return FindArticleByTitle(site, title, postDate);
    };
    ops.endSession = [](SiteConfig& site) { site.http.client.reset(); };
    ops.answered = [](SiteConfig& site) { return !SiteHttp(site).LastExchangeFailed(); };
    return ops;
}
