#pragma once

#include <string_view>
#include <vector>

#include "form_data.h"
#include "sandbox_server.h"

namespace sandbox {

// The article list's keyword search (admin_log.php?keyword=, pro article.php?keyword=):
// emlog keeps the articles whose title contains the keyword (SQL "title like '%kw%'");
// without a keyword every article. The keyword comes in the site's charset.
std::vector<SandboxPost> PostsWithKeyword(const std::vector<SandboxPost>& posts,
                                          const NameValues& query, SiteCharset charset);

}  // namespace sandbox
