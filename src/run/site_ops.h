#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "article/article_source.h"
#include "article/compose_article.h"
#include "emlog/article_search.h"
#include "emlog/article_state.h"
#include "emlog/login.h"
#include "emlog/publish.h"
#include "settings/site_config.h"

// The waits before a site's next try after exchanges that got no answer (refused, reset,
// timed out): firstMs, doubling with each such failure in a row, at most maxMs. Tests
// shorten them.
struct OutagePauses {
    std::int64_t firstMs = 1000;
    std::int64_t maxMs = 30000;
};

// What a site job asks of the article and emlog layers. The defaults are the real
// operations; tests wrap them to count or to break one step.
struct SiteOps {
    std::function<void(SiteConfig&)> resetSession;
    // askCaptcha: a person's answer to a login captcha, empty when the run is unattended.
    std::function<LoginResult(SiteConfig&, const CaptchaAsker& askCaptcha)> login;
    // The article paths, and the folder and filter they were listed by.
    std::function<std::vector<std::string>(const SiteConfig&, ScanVariant, ScanSource&)>
        listArticles;
    // Tag lines, category list and running alias number, from the site's settings.
    std::function<void(SiteConfig&)> resetPreparation;
    // The article from the bytes read of the file at `path`.
    std::function<std::optional<ArticleText>(std::string_view path, std::string_view bytes,
                                             SiteConfig&)>
        compose;
    // The two steps of a publish: the hidden draft, then the publish of that draft by its
    // id.
    std::function<DraftSaved(SiteConfig&, const PostFields&)> saveDraft;
    std::function<StepVerdict(SiteConfig&, const PostFields&, std::int64_t id)> publishDraft;
    // Article `id` as the site holds it now: settles a step whose answer was unclear.
    std::function<ArticleState(SiteConfig&, std::int64_t id)> readArticle;
    // Removes a hidden draft the program made and then gave up.
    std::function<bool(SiteConfig&, std::int64_t id)> deleteArticle;
    // Removes an article file when its folder entry is still the one read (device, inode).
    std::function<bool(std::string_view path, std::uint64_t device, std::uint64_t inode)>
        deleteFile;
    // One of the site's article lists searched for a title sent with a post date: finds a
    // draft whose save got no clear answer, or settles an attempt of an older journal.
    std::function<ArticleSearch(SiteConfig&, const std::string& title, const std::string& postDate,
                                ArticleList list, const TakenId& taken)>
        findArticle;
    // Drops the site's HTTP session once its job is over: an idle keep-alive connection
    // per finished site would use up the descriptors of a large group.
    std::function<void(SiteConfig&)> endSession;
    // Whether the site's last login or publish exchange got an answer of any kind.
    std::function<bool(SiteConfig&)> answered;
    OutagePauses outagePauses;
};

SiteOps DefaultSiteOps();
