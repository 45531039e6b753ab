#include "title_search.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace sandbox {

namespace {

constexpr std::size_t kPerPage = 15;

std::size_t PageNumber(const NameValues& query) {
    const long page = std::strtol(std::string(FindValue(query, "page")).c_str(), nullptr, 10);
    return page < 1 ? 1 : static_cast<std::size_t>(page);
}

}  // namespace

std::vector<SandboxPost> PostsWithKeyword(const std::vector<SandboxPost>& posts,
                                          const NameValues& query, SiteCharset charset) {
    const std::string keyword = SiteTextToUtf8(FindValue(query, "keyword"), charset);
    if (keyword.empty()) return posts;
    std::vector<SandboxPost> kept;
    for (const SandboxPost& post : posts)
        if (post.title.find(keyword) != std::string::npos) kept.push_back(post);
    return kept;
}

std::vector<SandboxPost> PageOfPosts(const std::vector<SandboxPost>& posts,
                                     const NameValues& query) {
    const std::size_t skip = (PageNumber(query) - 1) * kPerPage;
    if (skip >= posts.size()) return {};
    // Newest first: page 1 is the tail of the vector.
    const std::size_t end = posts.size() - skip;
    const std::size_t begin = end > kPerPage ? end - kPerPage : 0;
    return {posts.begin() + static_cast<std::ptrdiff_t>(begin),
            posts.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::string WithPageLinks(std::string html, std::size_t postCount, std::string_view listPage,
                          const NameValues& query) {
    const std::size_t pages = (postCount + kPerPage - 1) / kPerPage;
    const std::size_t at = html.find("</table>");
    if (pages <= 1 || at == std::string::npos) return html;
    std::string keyword;
    for (const auto& [name, value] : query)
        if (name == "keyword") keyword = value;
    std::string encoded;
    for (const unsigned char c : keyword) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        if (std::isalnum(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    std::string links = "<div class=\"page\">";
    for (std::size_t p = 1; p <= pages; ++p) {
        const std::string n = std::to_string(p);
        links += p == PageNumber(query)
                     ? "<span>" + n + "</span> "
                     : "<a href=\"./" + std::string(listPage) + "?keyword=" + encoded +
                           "&page=" + n + "\">" + n + "</a> ";
    }
    links += "</div>";
    html.insert(at, links);
    return html;
}

}  // namespace sandbox
