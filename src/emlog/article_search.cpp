/*
 * Finds an article's id in the admin article list by its title and post date. FindArticleByTitle
 * searches the list with a keyword taken from the title and reads result pages in turn. It
 * collects the ids of rows MatchesInArticleList accepts: an edit link whose text, unescaped and
 * trimmed, equals the trimmed title, followed by a date within one minute of postDate. Judge turns
 * the ids into an answer: Found for exactly one id that taken does not reject, NotFound for none
 * on a real list page, and the default result in every other case.
 */
#include "emlog/article_search.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emlog/emlog_client.h"
#include "emlog/form_url_encode.h"

namespace {

// Each row's edit link; the digits right after it are the article id.
constexpr std::string_view kEditLink = "action=edit&gid=";
// Pages of search results read at most: 15 titles a page on emlog's default setting.
constexpr int kMaxPages = 20;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// True only when all count characters from at lie inside text and are ASCII digits.
bool Digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// No checks here: callers run Digits over the same range first.
int Number(std::string_view text, std::size_t at, std::size_t count) {
    int n = 0;
    for (std::size_t i = at; i < at + count; ++i) n = n * 10 + (text[i] - '0');
    return n;
}

// Days from 1970-01-01 of a civil date (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Counts years from March, so a leap day ends its year; January and February go to the year
    // before.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// "YYYY-MM-DD HH:MM" at `at` as minutes since 1970, without a time zone: both sides of
// the comparison are the site's local time.
std::optional<std::int64_t> MinutesAt(std::string_view text, std::size_t at) {
    // Digits at at proves four characters exist before the length check guards the other indexes;
    // anything but exactly "YYYY-MM-DD HH:MM" is refused.
    if (!Digits(text, at, 4) || at + 16 > text.size() || text[at + 4] != '-' ||
        !Digits(text, at + 5, 2) || text[at + 7] != '-' || !Digits(text, at + 8, 2) ||
        text[at + 10] != ' ' || !Digits(text, at + 11, 2) || text[at + 13] != ':' ||
        !Digits(text, at + 14, 2))
        return std::nullopt;
    const std::int64_t days =
        DaysFromCivil(Number(text, at, 4), Number(text, at + 5, 2), Number(text, at + 8, 2));
    // E.g. a day count of 2 at 01:05 gives 2 * 1440 + 65 = 2945.
    return days * 1440 + Number(text, at + 11, 2) * 60 + Number(text, at + 14, 2);
}

// The first date in [from, to) of the page.
std::optional<std::int64_t> FirstDate(std::string_view page, std::size_t from, std::size_t to) {
    // Tries every start; i + 16 <= to keeps a whole date inside the range.
    for (std::size_t i = from; i + 16 <= to; ++i)
        if (const auto minutes = MinutesAt(page, i)) return minutes;
    return std::nullopt;
}

}  // namespace

std::string UnescapeListedTitle(std::string_view shown) {
    // Only these named and numeric forms are undone; any other "&…;" is copied as written.
    static constexpr std::pair<std::string_view, char> kEscapes[] = {
        {"&amp;", '&'},   {"&lt;", '<'},   {"&gt;", '>'},    {"&quot;", '"'},
        {"&#039;", '\''}, {"&#39;", '\''}, {"&apos;", '\''},
    };
    std::string out;
    out.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        bool replaced = false;
        if (shown[i] == '&') {
            for (const auto& [entity, character] : kEscapes) {
                if (shown.substr(i, entity.size()) == entity) {
                    out += character;
                    // Jumps to the entity's last character; the loop's ++i then moves past it.
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += shown[i];
    }
    return out;
}

// Longest trimmed run of the title between "%", "_" and "\\", so the keyword holds none of them;
// e.g. "ab_cde" gives "cde", and a title without them gives the whole trimmed title.
std::string SearchKeyword(std::string_view title) {
    const std::string_view trimmed = Trim(title);
    std::string_view best;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= trimmed.size(); ++i) {
        const bool end = i == trimmed.size();
        // A GBK trail byte can be "_" or "\\": step over whole characters.
        if (!end && static_cast<unsigned char>(trimmed[i]) >= 0x81 && i + 1 < trimmed.size()) {
            ++i;
            continue;
        }
        if (end || trimmed[i] == '%' || trimmed[i] == '_' || trimmed[i] == '\\') {
            const std::string_view run = Trim(trimmed.substr(start, i - start));
            if (run.size() > best.size()) best = run;
            start = i + 1;
        }
    }
    return std::string(best);
}

ListMatches MatchesInArticleList(std::string_view page, AdminKind kind, std::string_view title,
                                 std::string_view postDate) {
    ListMatches matches;
    // The list's own form: a login page or an error page has none and tells nothing.
    const std::string_view form = kind == AdminKind::Pro ? "article.php?action=operate_log"
                                                         : "admin_log.php?action=operate_log";
    // Without the list's form the result stays listed = false, which every caller treats as
    // knowing nothing.
    if (page.find(form) == std::string_view::npos) return matches;
    matches.listed = true;
    const auto sent = MinutesAt(postDate, 0);
    // A postDate that does not parse leaves listed true with no ids, which Judge reads as
    // NotFound.
    if (!sent) return matches;
    const std::string wanted(Trim(title));
    std::size_t at = page.find(kEditLink);
    while (at != std::string_view::npos) {
        const std::size_t idStart = at + kEditLink.size();
        std::size_t idEnd = idStart;
        while (idEnd < page.size() && page[idEnd] >= '0' && page[idEnd] <= '9') ++idEnd;
        const std::size_t next = page.find(kEditLink, idEnd);
        const std::size_t rowEnd = next == std::string_view::npos ? page.size() : next;
        // Searched within the row only: links that never close must not send every search
        // to the end of the page.
        const std::string_view row = page.substr(0, rowEnd);
        const std::size_t textStart = row.find('>', idEnd);
        const std::size_t textEnd =
            textStart == std::string_view::npos ? textStart : row.find("</a>", textStart);
        // A link without id digits, or whose text does not close within the row, is skipped.
        if (idEnd > idStart && textEnd != std::string_view::npos && textEnd < rowEnd) {
            const std::string shown =
                UnescapeListedTitle(Trim(page.substr(textStart + 1, textEnd - textStart - 1)));
            const auto listed = FirstDate(page, textEnd, rowEnd);
            // Within one minute either way: sent 100 matches listed 99, 100 or 101, but not 102.
            if (Trim(shown) == wanted && listed && *listed - *sent <= 1 && *sent - *listed <= 1) {
                matches.ids.push_back(std::strtoll(
                    std::string(page.substr(idStart, idEnd - idStart)).c_str(), nullptr, 10));
            }
        }
        at = next;
    }
    return matches;
}

namespace {

ArticleSearch Judge(bool listed, const std::vector<std::int64_t>& ids, const TakenId& taken) {
    ArticleSearch search;
    // A page that is not the list, or two matching rows that cannot be told apart, leaves the
    // default result.
    if (!listed || ids.size() > 1) return search;
    if (ids.empty()) {
        search.result = ArticleSearch::Result::NotFound;
        return search;
    }
    // An id the caller reports as taken also leaves the default result, not NotFound.
    if (taken && taken(ids.front())) return search;
    search.result = ArticleSearch::Result::Found;
    search.id = ids.front();
    return search;
}

}  // namespace

ArticleSearch FindInArticleList(std::string_view page, AdminKind kind, std::string_view title,
                                std::string_view postDate) {
    const ListMatches matches = MatchesInArticleList(page, kind, title, postDate);
    // One page only, with no taken check.
    return Judge(matches.listed, matches.ids, {});
}

ArticleSearch FindArticleByTitle(SiteConfig& site, std::string_view title,
                                 std::string_view postDate, ArticleList list,
                                 const TakenId& taken) {
    const EmlogClient client(site);
    const bool drafts = list == ArticleList::Drafts;
    std::string url = client.AdminUrl(client.IsPro() ? "/article.php?" : "/admin_log.php?");
    // Drafts are a separate list, chosen by a parameter that differs between pro and the older
    // admin.
    if (drafts) url += client.IsPro() ? "draft=1&" : "pid=draft&";
    // The keyword is encoded in the site's own charset.
    url += "keyword=" + FormUrlEncode(SearchKeyword(title), client.IsUtf8());
    // The search matches any title containing the keyword ("第1篇" lists "第10篇" too) and
    // shows a page at a time: read on while the list links to a next page.
    std::vector<std::int64_t> ids;
    for (int page = 1; page <= kMaxPages; ++page) {
        const HttpResult answer = client.Http().Fetch(
            page == 1 ? url : url + "&page=" + std::to_string(page), "", client.PageEncoding());
        // A failed fetch, or a page that is not the list (such as a login page), gives the default
        // result.
        if (answer.failed) return {};
        const ListMatches matches =
            MatchesInArticleList(answer.text, site.adminKind, title, postDate);
        if (!matches.listed) return {};
        ids.insert(ids.end(), matches.ids.begin(), matches.ids.end());
        // Stops as soon as two ids are seen, since the answer can no longer be Found.
        if (ids.size() > 1) return {};
        // A page is the last when it never mentions the next one: page 3 looks for "page=4".
        if (answer.text.find("page=" + std::to_string(page + 1)) == std::string::npos)
            return Judge(true, ids, taken);
    }
    return {};  // more pages than are read: what they hold is not known
}
