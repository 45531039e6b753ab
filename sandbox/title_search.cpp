#include "title_search.h"

#include <string>

namespace sandbox {

std::vector<SandboxPost> PostsWithKeyword(const std::vector<SandboxPost>& posts,
                                          const NameValues& query, SiteCharset charset) {
    const std::string keyword = SiteTextToUtf8(FindValue(query, "keyword"), charset);
    if (keyword.empty()) return posts;
    std::vector<SandboxPost> kept;
    for (const SandboxPost& post : posts)
        if (post.title.find(keyword) != std::string::npos) kept.push_back(post);
    return kept;
}

}  // namespace sandbox
