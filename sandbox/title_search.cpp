/*
 * Filters, cuts and pages the article list of the sandbox's admin pages. PostsInList splits drafts
 * from published articles, PostsWithKeyword keeps the titles that TitleLike matches against the
 * search keyword, PageOfPosts takes one page of 15 from that result, and WithPageLinks adds the
 * links to the other pages. TitleLike wraps the keyword as "%keyword%", turns it into LikeToken
 * parts over UTF-8 code points and hands them to Matches.
 */
#include "title_search.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace sandbox {

namespace {

constexpr std::size_t kPerPage = 15;

std::size_t PageNumber(const NameValues& query) {
    // A missing, non-numeric, zero or negative page value gives 1.
    const long page = std::strtol(std::string(FindValue(query, "page")).c_str(), nullptr, 10);
    return page < 1 ? 1 : static_cast<std::size_t>(page);
}

// The code points of UTF-8 text, each as its bytes.
std::vector<std::string_view> CodePoints(std::string_view text) {
    // Invalid UTF-8 is never rejected: any byte starts a unit and takes the continuation bytes
    // (10xxxxxx) that follow it.
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

struct LikeToken {
    enum Kind { Literal, One, Any } kind;
    std::string_view text;
};

// Code points are compared byte for byte. On a mismatch after a "%", the "%" takes one more title
// code point and matching resumes just after it.
bool Matches(const std::vector<std::string_view>& title, std::size_t t,
             const std::vector<LikeToken>& pattern, std::size_t p) {
    // Iterative with one backtrack point per "%", as LIKE engines do: linear enough for
    // titles.
    std::size_t starP = std::string::npos, starT = 0;
    while (t < title.size()) {
        if (p < pattern.size() && pattern[p].kind == LikeToken::Any) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() &&
                   (pattern[p].kind == LikeToken::One || pattern[p].text == title[t])) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p].kind == LikeToken::Any) ++p;
    return p == pattern.size();
}

}  // namespace

bool TitleLike(std::string_view title, std::string_view keyword) {
    // The leading and trailing Any parts make the keyword match anywhere in the title.
    std::vector<LikeToken> pattern{{LikeToken::Any, {}}};
    const auto points = CodePoints(keyword);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A backslash makes the next code point literal, so "50\%" finds "50%"; a backslash at the
        // very end falls through and is matched as itself.
        if (points[i] == "\\" && i + 1 < points.size()) {
            pattern.push_back({LikeToken::Literal, points[++i]});
        } else if (points[i] == "%") {
            pattern.push_back({LikeToken::Any, {}});
        } else if (points[i] == "_") {
            // Example: keyword "a_c" gives %, a, one, c, % and matches "xabcx".
            pattern.push_back({LikeToken::One, {}});
        } else {
            pattern.push_back({LikeToken::Literal, points[i]});
        }
    }
    pattern.push_back({LikeToken::Any, {}});
    return Matches(CodePoints(title), 0, pattern, 0);
}

// Keeps the bytes of the first `characters` code points: "日本語" cut to 2 gives the 6 bytes of "日本".
std::string CutToColumn(std::string title, std::size_t characters) {
    const auto points = CodePoints(title);
    if (points.size() <= characters) return title;
    return std::string(title.data(),
                       static_cast<std::size_t>(points[characters].data() - title.data()));
}

std::vector<SandboxPost> PostsInList(const std::vector<SandboxPost>& posts, bool drafts) {
    std::vector<SandboxPost> kept;
    for (const SandboxPost& post : posts)
        if (post.draft == drafts) kept.push_back(post);
    return kept;
}

std::vector<SandboxPost> PostsWithKeyword(const std::vector<SandboxPost>& posts,
                                          const NameValues& query, SiteCharset charset) {
    const std::string keyword = SiteTextToUtf8(FindValue(query, "keyword"), charset);
    // An empty keyword keeps every article.
    if (keyword.empty()) return posts;
    std::vector<SandboxPost> kept;
    for (const SandboxPost& post : posts)
        if (TitleLike(post.title, keyword)) kept.push_back(post);
    return kept;
}

std::vector<SandboxPost> PageOfPosts(const std::vector<SandboxPost>& posts,
                                     const NameValues& query) {
    // Example with 40 posts: page 2 skips 15, so end is 25 and begin 10, giving posts[10, 25);
    // page 3 gives posts[0, 10).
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
    // Rounds up, so 16 posts make 2 pages; a single page gets no links.
    const std::size_t pages = (postCount + kPerPage - 1) / kPerPage;
    const std::size_t at = html.find("</table>");
    if (pages <= 1 || at == std::string::npos) return html;
    std::string keyword;
    // The last keyword pair of the query wins.
    for (const auto& [name, value] : query)
        if (name == "keyword") keyword = value;
    std::string encoded;
    // Every byte that is not a letter or digit is percent-encoded, so a space becomes %20.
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
        // The current page is shown as plain text in a span, every other page as a link.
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
