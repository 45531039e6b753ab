// The category pages read from sites (goal: a 5 MB page in under 100 ms): sort.php as 5.x
// and pro up to 2.6.16 write it (td.sortname) and as pro 2.6.17 on does (td.tree-name, names
// padded with white space), a page of nothing but cells with links and no names, and the
// write page's select.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_text.h"
#include "core/charset.h"
#include "emlog/categories.h"
#include "emlog/pro_categories.h"

namespace {

constexpr std::size_t kPageBytes = 5 * 1024 * 1024;

// Appends copies of row to head, with every "$ID" in a copy replaced by that copy's number
// counting from 1, until page and tail together reach kPageBytes. The test runs before each copy,
// so the result is at least kPageBytes long and overshoots by less than one numbered row.
std::string Fill(const std::string& head, const std::string& row, const std::string& tail) {
    std::string page = head;
    for (std::size_t n = 1; page.size() + tail.size() < kPageBytes; ++n) {
        std::string one = row;
        // The search restarts at the start of the copy, which works because a number never
        // contains "$ID"; a row with two placeholders and n = 12 gets 12 in both.
        for (std::size_t at; (at = one.find("$ID")) != std::string::npos;)
            one.replace(at, 3, std::to_string(n));
        page += one;
    }
    return page + tail;
}

// One benchmark case. main tests writePage before pro when it picks the parser, so pro matters
// only when writePage is false.
struct Page {
    const char* name;
    std::string html;
    bool pro;
    bool writePage;
};

}  // namespace

int main() {
    const std::string name = charset::Utf8ToGbk("分类名称");
    const std::string list =
        "<form method=\"post\" action=\"sort.php?action=taxis\"><table><tbody>\n";
    // The hostile cases give the parsers name cells that never hold a link, and one attribute left
    // open before more than 5 MiB of text with no closing quote.
    const std::vector<Page> pages = {
        {"5.x sort.php rows",
         Fill(list,
              "<tr><td><input class=\"num_input\" name=\"sort[$ID]\" value=\"0\" /></td>\n"
              "<td class=\"sortname\">---- <a href=\"sort.php?action=mod_sort&sid=$ID\">" +
                  name + "</a></td><td>x</td></tr>\n",
              "</tbody></table></form>"),
         false, false},
        {"pro 2.6.27 tree-name rows",
         Fill(list,
              "<tr class=\"tree-parent\" data-id=\"$ID\"><td class=\"tree-name\"><a href=\"#\" "
              "data-sid=\"$ID\" data-sortname=\"x\" data-pid=\"0\">\n" +
                  std::string(40, ' ') + name + "\n" + std::string(36, ' ') +
                  "</a></td><td>y</td></tr>\n",
              "</tbody></table></form>"),
         true, false},
        {"hostile: cells without links",
         Fill(list, "<td class=\"sortname\"><td class=\"tree-name\">", "</tbody></table></form>"),
         true, false},
        {"hostile: one unclosed tag",
         list + "<td class=\"sortname\"><a href=\"sid=1\"" + std::string(kPageBytes, 'x'), false,
         false},
        {"write page select",
         Fill("<select name=\"sort\" id=\"sort\">\n",
              "<option value=\"$ID\">&nbsp; &nbsp; &nbsp; " + name + "</option>\n", "</select>"),
         false, true},
    };
    bool allFast = true;
    for (const Page& page : pages) {
        std::vector<double> runs;
        std::size_t items = 0;
        // Five timed parses per page; items is overwritten on each run, so the printed count is
        // the last run's.
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const CategoryTree tree = page.writePage ? CategoriesFromWritePage(page.html)
                                      : page.pro     ? CategoriesFromProSortPage(page.html)
                                                     : CategoriesFromSortPage(page.html);
            runs.push_back(Ms(start));
            items = tree.items.size();
        }
        std::sort(runs.begin(), runs.end());
        // After sorting, index 5 / 2 = 2 is the third of five times, the median; runs.back() is
        // the slowest, printed as the worst.
        const double median = runs[runs.size() / 2];
        allFast = allFast && median < 100.0;
        std::printf(
            "%-30s %7.2f MB, %6zu categories: median %6.1f ms, worst %6.1f ms (goal < 100 ms)\n",
            page.name, page.html.size() / 1048576.0, items, median, runs.back());
    }
    // The exit code is 1 when any page's median reached 100 ms.
    return allFast ? 0 : 1;
}
