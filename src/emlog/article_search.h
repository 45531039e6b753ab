#pragma once

#include <cstdint>
#include <string_view>

#include "settings/site_config.h"

// Whether the site holds an article, asked of its admin article list searched by title
// (5.x and 6.x admin_log.php?keyword=, pro article.php?keyword=). Used to settle a
// publish whose answer never came before the article is sent again.
struct ArticleSearch {
    enum class Result {
        Found,        // an article with the title and the post date is listed
        NotFound,     // the list came and shows none
        CouldNotTell  // no answer, or not the article list (a lost session, an error page)
    };
    Result result = Result::CouldNotTell;
    std::int64_t id = 0;  // the found article's gid
};

// Searches the logged-in site for `title` (GBK, as sent) with the post date `postDate`
// ("YYYY-MM-DD HH:MM:SS", as sent). The list shows dates to the minute; one minute either
// way still matches, as a save may be stamped when the clock turns. One request per page
// of results, at most 20 pages (a page past those counts as not found).
ArticleSearch FindArticleByTitle(SiteConfig& site, std::string_view title,
                                 std::string_view postDate);

// The reading of an article list page, apart from the request: for the tests.
ArticleSearch FindInArticleList(std::string_view page, AdminKind kind, std::string_view title,
                                std::string_view postDate);
