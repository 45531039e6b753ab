// Every reading of a site's page on hostile pages of 1, 4, 16 and 64 MiB (64 MiB is the
// largest answer a site may send), in CPU time. Goal: linear (time per MiB within 2x across the
// sizes) and under 50 ms per MiB, so a stop never waits long for a parse.
// bench_site_page_parsers [--only TEXT] [SIZE…]: only the pages whose name holds TEXT;
// other sizes, such as 64K 256K 1M (K or M for KiB, MiB).

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "article/text_decoding.h"
#include "core/charset.h"
#include "emlog/admin_dialect.h"
#include "emlog/article_search.h"
#include "emlog/categories.h"
#include "emlog/login.h"
#include "emlog/pro_categories.h"

namespace {

constexpr double kGoalMsPerMiB = 50.0;
// A size that took longer than this is not followed by larger ones: the trend is clear.
constexpr double kGiveUpMs = 30'000.0;

std::string G(const char* utf8) {
    return charset::Utf8ToGbk(utf8);
}

// head + as many copies of row as fit in `bytes` (each "$ID" numbered) + tail.
std::string Fill(std::size_t bytes, const std::string& head, const std::string& row,
                 const std::string& tail) {
    std::string page = head;
    page.reserve(bytes + row.size() + tail.size());
    for (std::size_t n = 1; page.size() + tail.size() < bytes; ++n) {
        std::size_t from = page.size();
        page += row;
        for (std::size_t at; (at = page.find("$ID", from)) != std::string::npos;) {
            const std::string id = std::to_string(n);
            page.replace(at, 3, id);
            from = at + id.size();
        }
    }
    return page + tail;
}

std::string WritePage(std::size_t bytes, const std::string& button, const std::string& tail) {
    const std::string head =
        "<html><head><title>" + G("写文章") +
        "</title></head><body><form action=\"save_log.php?action=add\" method=\"post\" "
        "id=\"addlog\" name=\"addlog\"><input type=\"hidden\" name=\"author\" id=\"author\" "
        "value=1 />\n";
    return Fill(bytes, head, button,
                "<input type=\"submit\" name=\"pubPost\" value=\"" + G("发布") + "\" />" + tail +
                    "</form></body></html>");
}

std::string ClassicListRow(const std::string& title) {
    return "<tr><td><input type=\"checkbox\" name=\"blog[]\" value=\"$ID\" class=\"ids\" /></td>"
           "<td><a href=\"write_log.php?action=edit&gid=$ID\">" +
           title +
           "</a></td><td><a href=\"./admin_log.php?sid=2\">x</a></td><td>2026-01-02 03:04</td>"
           "</tr>\n";
}

const std::string& ListHead() {
    static const std::string head =
        "<form action=\"admin_log.php?action=operate_log\" method=\"post\" id=\"form_log\"><table>";
    return head;
}

struct Case {
    const char* name;
    std::function<std::string(std::size_t)> page;
    std::function<bool(const std::string&)> parse;  // true when the reading is right
};

std::vector<Case> Cases() {
    const std::string name = G("分类名称");
    const std::string title = G("第1篇文章");
    const std::string taxis = "<form method=\"post\" action=\"sort.php?action=taxis\"><table>\n";
    const std::string lastRow =
        "<a href=\"write_log.php?action=edit&gid=999999\">" + title + "</a><td>2026-05-06 07:08";
    return {
        {"write form: submit buttons",
         [](std::size_t bytes) {
             return WritePage(
                 bytes, "<input type=\"submit\" name=\"save$ID\" value=\"x\" class=\"btn\" />\n",
                 "");
         },
         [](const std::string& page) {
             const AdminDialect dialect = DialectFromWritePage(page);
             return dialect.publishButton == "pubPost" && dialect.author == "1" &&
                    dialect.publishPage == "/save_log.php?action=add";
         }},
        {"write form: buttons, </input> at end",
         [](std::size_t bytes) {
             return WritePage(bytes, "<input type = \"submit\" name=\"save$ID\">\n", "</input>");
         },
         [](const std::string& page) {
             return DialectFromWritePage(page).publishButton == "pubPost";
         }},
        {"login: token after the buttons",
         [](std::size_t bytes) {
             return WritePage(bytes, "<input type=\"submit\" name=\"b$ID\" />\n",
                              "<input type=\"hidden\" name=\"token\" value=\"tk1\" />");
         },
         [](const std::string& page) { return FindFormToken(page) == "tk1"; }},
        {"sort.php: nested links in a name cell",
         [=](std::size_t bytes) {
             return Fill(bytes, taxis + "<tr><td class=\"sortname\">", "<a href=\"#x$ID\">",
                         "<a href=\"sort.php?action=mod_sort&sid=7\">" + name +
                             "</a></td></tr></table></form>");
         },
         [=](const std::string& page) {
             const CategoryTree tree = CategoriesFromSortPage(page);
             return tree.items.size() == 1 && tree.items[0].text == name + "[7]";
         }},
        {"pro sort.php: nested links, tree-name",
         [=](std::size_t bytes) {
             return Fill(bytes, taxis + "<tr class=\"tree-child\"><td class=\"tree-name\">", "<a>",
                         "<a href=\"#\" data-sid=\"8\">" + name + "</a></td></tr></table></form>");
         },
         [=](const std::string& page) {
             const CategoryTree tree = CategoriesFromProSortPage(page);
             return tree.items.size() == 1 && tree.items[0].text == name + "[8]";
         }},
        {"write page: category select",
         [=](std::size_t bytes) {
             return Fill(bytes, "<select name=\"sort\" id=\"sort\">\n",
                         "<option value=\"$ID\">&nbsp; &nbsp; &nbsp; " + name + "</option>\n",
                         "</select>");
         },
         [](const std::string& page) { return !CategoriesFromWritePage(page).items.empty(); }},
        {"article list: result rows",
         [=](std::size_t bytes) {
             return Fill(bytes, ListHead(), ClassicListRow(G("第10篇文章")),
                         "<tr><td>" + lastRow + "</td></tr></table></form>");
         },
         [=](const std::string& page) {
             const ArticleSearch found =
                 FindInArticleList(page, AdminKind::Classic, title, "2026-05-06 07:08:30");
             return found.result == ArticleSearch::Result::Found && found.id == 999999;
         }},
        {"article list: edit links, no </a>",
         [=](std::size_t bytes) {
             return Fill(bytes, ListHead(), "<a href=\"write_log.php?action=edit&gid=$ID\">",
                         lastRow + "</table></form>");
         },
         [=](const std::string& page) {
             const ArticleSearch found =
                 FindInArticleList(page, AdminKind::Classic, title, "2026-05-06 07:08:30");
             return found.result == ArticleSearch::Result::Found && found.id == 999999;
         }},
        {"article list: edit links, no >",
         [=](std::size_t bytes) {
             return Fill(bytes, ListHead(), "action=edit&gid=$ID ", lastRow + "</table></form>");
         },
         [=](const std::string& page) {
             return FindInArticleList(page, AdminKind::Classic, title, "2026-05-06 07:08:30")
                        .result == ArticleSearch::Result::Found;
         }},
        {"answer charset: <meta> tags",
         [](std::size_t bytes) {
             return Fill(bytes, "<html><head>", "<meta name=\"k$ID\" content=\"x\">",
                         "<meta charset=\"big5\"></head>");
         },
         [](const std::string& page) { return DetectMetaCharset(page) == 2; }},
        {"answer charset: bare <meta",
         [](std::size_t bytes) { return Fill(bytes, "<head>", "<meta", "</head>"); },
         [](const std::string& page) { return DetectMetaCharset(page) == 0; }},
        {"dashboard: \"pro \" words",
         [](std::size_t bytes) { return Fill(bytes, "", "pro pro 2. pro 2.6 ", "pro 2.6.27"); },
         [](const std::string& page) { return ProReleaseOnPage(page) == 20627; }},
    };
}

// Writes over more memory than the caches hold, so every run reads its page from memory
// as the largest one must: a small page kept in the cache would look faster per MiB.
void EvictCaches() {
    static std::vector<char> sweep(128u << 20);
    for (std::size_t i = 0; i < sweep.size(); i += 64) ++sweep[i];
}

// The CPU time of this thread in ms: on a shared machine the time other programs take
// would otherwise count against the larger pages, which are held up more often.
double ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::size_t ParseSize(const char* text) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (end && (*end == 'K' || *end == 'k')) return n << 10;
    return n << 20;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
    // Freed memory stays with the program: a parser's copies then cost the same per MiB
    // at every size, where fresh pages from the kernel would make large pages look slower.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::vector<std::size_t> sizes;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--only" && i + 1 < argc) {
            only = argv[++i];
            continue;
        }
        sizes.push_back(ParseSize(argv[i]));
    }
    if (sizes.empty()) sizes = {1u << 20, 4u << 20, 16u << 20, 64u << 20};
    bool allOk = true;
    for (const Case& c : Cases()) {
        if (std::string(c.name).find(only) == std::string::npos) continue;
        std::printf("%s\n", c.name);
        std::vector<double> perMiB;
        bool right = true;
        bool gaveUp = false;
        for (const std::size_t size : sizes) {
            const double mib = static_cast<double>(size) / (1 << 20);
            if (gaveUp) {
                std::printf("  %8.2f MiB: not run, the smaller page took over %.0f s\n", mib,
                            kGiveUpMs / 1000);
                continue;
            }
            const std::string page = c.page(size);
            // The best of a few runs: the machine is shared, and a run that was held up
            // says nothing about the parser. Fewer for the large pages, which take long.
            const int runs = size <= (1u << 20)    ? 9
                             : size <= (4u << 20)  ? 5
                             : size <= (16u << 20) ? 3
                                                   : 2;
            std::vector<double> times;
            for (int r = 0; r < runs; ++r) {
                EvictCaches();
                const double start = ThreadMs();
                right = c.parse(page) && right;
                times.push_back(ThreadMs() - start);
                if (times.back() > kGiveUpMs) break;
            }
            std::sort(times.begin(), times.end());
            const double best = times.front();
            gaveUp = best > kGiveUpMs;
            perMiB.push_back(best / (static_cast<double>(page.size()) / (1 << 20)));
            std::printf("  %8.2f MiB: %9.1f ms, %7.2f ms per MiB\n", mib, best, perMiB.back());
        }
        const double low = *std::min_element(perMiB.begin(), perMiB.end());
        const double high = *std::max_element(perMiB.begin(), perMiB.end());
        // Pages parsed in well under a millisecond per MiB are noise-bound: not a trend.
        const bool linear = !gaveUp && (high <= 2 * low || high < 1.0);
        const bool fast = high < kGoalMsPerMiB;
        const bool ok = linear && fast && right;
        allOk = allOk && ok;
        std::printf("  %s: worst %.2f ms per MiB (goal < %.0f), spread %.2fx (goal <= 2x)%s\n",
                    ok ? "OK" : "WRONG", high, kGoalMsPerMiB, low > 0 ? high / low : 0.0,
                    right ? "" : ", the reading was WRONG");
    }
    std::printf("%s\n", allOk ? "all OK" : "WRONG: a parser is slow, not linear or wrong");
    return allOk ? 0 : 1;
}
