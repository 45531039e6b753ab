#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "form_data.h"
#include "sandbox_server.h"

namespace sandbox {

// The article list's keyword search (admin_log.php?keyword=, pro article.php?keyword=):
// emlog keeps the articles whose title matches "title like '%kw%'" (TitleLike);
// without a keyword every article. The keyword comes in the site's charset. All of them:
// PageOfPosts picks the page.
std::vector<SandboxPost> PostsWithKeyword(const std::vector<SandboxPost>& posts,
                                          const NameValues& query, SiteCharset charset);

// The articles of one list: the drafts (admin_log.php?pid=draft, pro article.php?draft=1)
// or the published ones.
std::vector<SandboxPost> PostsInList(const std::vector<SandboxPost>& posts, bool drafts);

// MySQL's LIKE of "title like '%keyword%'": "%" stands for any run of characters, "_" for
// one, a backslash takes the next character as it is. Characters are UTF-8 code points.
bool TitleLike(std::string_view title, std::string_view keyword);

// A title as a MySQL column of `characters` characters keeps it when not strict.
std::string CutToColumn(std::string title, std::size_t characters);

// The list shows 15 articles a page, newest first; page=N of the query picks the page.
// Returns the articles of that page, oldest first as the list pages expect them.
std::vector<SandboxPost> PageOfPosts(const std::vector<SandboxPost>& posts,
                                     const NameValues& query);

// emlog's page links ("<a href=\"./admin_log.php?keyword=…&page=2\">2</a>"), put before the
// list's closing table tag when there is more than one page.
std::string WithPageLinks(std::string html, std::size_t postCount, std::string_view listPage,
                          const NameValues& query);

}  // namespace sandbox
