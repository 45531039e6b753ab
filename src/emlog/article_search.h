#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/site_config.h"

// Whether the site holds an article, asked of its admin article list searched by title
// (5.x and 6.x admin_log.php?keyword=, pro article.php?keyword=). Used to settle a
// publish whose answer never came before the article is sent again.
struct ArticleSearch {
    enum class Result {
        Found,     // exactly one article with the title and the post date is listed
        NotFound,  // every page of the list came and shows none
        // no answer, not the article list (a lost session, an error page), more pages than
        // are read, two or more matching articles, or the one found is another attempt's
        CouldNotTell
    };
    Result result = Result::CouldNotTell;
    std::int64_t id = 0;  // the found article's gid
};

// Which of the admin's article lists is searched.
enum class ArticleList { Published, Drafts };

// An article id that another attempt of the journal already owns: a match with it is no
// proof of this attempt.
using TakenId = std::function<bool(std::int64_t id)>;

// Searches the logged-in site's list for `title` (GBK, as sent) with the post date
// `postDate` ("YYYY-MM-DD HH:MM:SS", as sent). The list shows dates to the minute; one
// minute either way still matches, as a save may be stamped when the clock turns. The
// keyword sent is the longest part of the title without "%", "_" or "\", which emlog's
// "title like '%…%'" would read as patterns; the rows are compared with the whole title.
// One request per page of results, at most 20 pages (more: cannot tell).
ArticleSearch FindArticleByTitle(SiteConfig& site, std::string_view title,
                                 std::string_view postDate,
                                 ArticleList list = ArticleList::Published,
                                 const TakenId& taken = {});

// The matching rows of one article list page, apart from the request: for the tests.
// `listed` is false when the page is not an article list.
struct ListMatches {
    bool listed = false;
    std::vector<std::int64_t> ids;
};
ListMatches MatchesInArticleList(std::string_view page, AdminKind kind, std::string_view title,
                                 std::string_view postDate);

// One page read as the whole list.
ArticleSearch FindInArticleList(std::string_view page, AdminKind kind, std::string_view title,
                                std::string_view postDate);

// The keyword sent for a title (see FindArticleByTitle).
std::string SearchKeyword(std::string_view title);

// emlog's htmlspecialchars() undone once, as the list shows a title: "&amp;lt;" is "&lt;".
std::string UnescapeListedTitle(std::string_view shown);
