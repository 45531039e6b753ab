#include "emlog/article_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/charset.h"
#include "core/format_now.h"
#include "emlog/emlog_test_sites.h"
#include "emlog/login.h"
#include "emlog/publish.h"

namespace {

using Result = ArticleSearch::Result;

std::string Gbk(const std::string& utf8) {
    return charset::Utf8ToGbk(utf8);
}

// One row of emlog 5.3.1's admin_log.php list (views/admin_log.php), dates to the minute.
std::string ClassicRow(int gid, const std::string& title, const std::string& date) {
    const std::string id = std::to_string(gid);
    return "<tr>\n<td width=\"21\"><input type=\"checkbox\" name=\"blog[]\" value=\"" + id +
           "\" class=\"ids\" /></td>\n<td width=\"490\"><a href=\"write_log.php?action=edit&gid=" +
           id + "\">" + title +
           "</a>\n<img src=\"./views/images/top.png\" align=\"top\" title=\"首页置顶\" />\n"
           "<span style=\"display:none; margin-left:8px;\"><a href=\"./?post=" +
           id +
           "\" target=\"_blank\" title=\"在新窗口查看\">\n</span></td>\n<td><a href=\"./"
           "admin_log.php?uid=1\">admin</a></td>\n<td><a href=\"./admin_log.php?sid=2\">未分类"
           "</a></td>\n<td>" +
           date + "</td>\n<td class=\"tdcenter\"><a href=\"comment.php?gid=" + id +
           "\">0</a></td>\n</tr>\n";
}

std::string ClassicPage(const std::string& rows) {
    return "<div class=containertitle><b>文章管理</b></div><form action=\"admin_log.php?action="
           "operate_log\" method=\"post\" name=\"form_log\" id=\"form_log\"><table>" +
           rows + "</table></form>";
}

// One row of emlog pro's article.php list (admin/views/article.php).
std::string ProRow(int gid, const std::string& title, const std::string& date) {
    const std::string id = std::to_string(gid);
    return "<tr><td style=\"width: 20px;\"><input type=\"checkbox\" name=\"blog[]\" value=\"" + id +
           "\" class=\"ids\" /></td><td><a href=\"article.php?action=edit&gid=" + id + "\">" +
           title + "</a><a href=\"../?post=" + id +
           "\" target=\"_blank\" class=\"text-muted ml-2\"><i class=\"icofont-external-link\">"
           "</i></a><span class=\"small\"> ID:" +
           id + "</span></td><td><a href=\"comment.php?gid=" + id +
           "\" class=\"badge\">0</a></td><td class=\"small\">" + date + "</td></tr>";
}

std::string ProPage(const std::string& rows) {
    return "<form action=\"article.php?action=operate_log\" method=\"post\" name=\"form_log\" "
           "id=\"form_log\"><table>" +
           rows + "</table></form>";
}

// How one list page answers for a title sent at a date: matches need the whole title and
// the date within a minute; a page that is not the list tells nothing.
TEST(FindInArticleList, ReadsBothKindsOfList) {
    const std::string sent = "2026-03-04 10:20:59";
    struct Case {
        const char* name;
        AdminKind kind;
        std::string page;
        std::string title;  // UTF-8
        Result result;
        std::int64_t id;
    };
    const std::vector<Case> cases = {
        {"classic match", AdminKind::Classic,
         ClassicPage(ClassicRow(9, "别的文章", "2026-03-04 10:20") +
                     ClassicRow(7, "站点文章", "2026-03-04 10:20")),
         "站点文章", Result::Found, 7},
        {"a minute later", AdminKind::Classic,
         ClassicPage(ClassicRow(7, "站点文章", "2026-03-04 10:21")), "站点文章", Result::Found, 7},
        {"two minutes off", AdminKind::Classic,
         ClassicPage(ClassicRow(7, "站点文章", "2026-03-04 10:22")), "站点文章", Result::NotFound,
         0},
        {"same title another day", AdminKind::Classic,
         ClassicPage(ClassicRow(3, "站点文章", "2026-03-03 10:20")), "站点文章", Result::NotFound,
         0},
        {"longer title containing it", AdminKind::Classic,
         ClassicPage(ClassicRow(8, "站点文章续篇", "2026-03-04 10:20")), "站点文章",
         Result::NotFound, 0},
        {"escaped title", AdminKind::Classic,
         ClassicPage(ClassicRow(5, "C&amp;C &lt;1&gt;", "2026-03-04 10:20")), "C&C <1>",
         Result::Found, 5},
        // A title that holds entity text is escaped once by the list: undone once.
        {"entity text in the title", AdminKind::Classic,
         ClassicPage(ClassicRow(5, "A &amp;lt;1&amp;gt; B", "2026-03-04 10:20")), "A &lt;1&gt; B",
         Result::Found, 5},
        {"entity text is not its characters", AdminKind::Classic,
         ClassicPage(ClassicRow(5, "A &amp;lt;1&amp;gt; B", "2026-03-04 10:20")), "A <1> B",
         Result::NotFound, 0},
        // Two articles of that title and minute: which one is ours cannot be told.
        {"two matching rows", AdminKind::Classic,
         ClassicPage(ClassicRow(9, "未命名标题", "2026-03-04 10:20") +
                     ClassicRow(7, "未命名标题", "2026-03-04 10:21")),
         "未命名标题", Result::CouldNotTell, 0},
        {"empty list", AdminKind::Classic, ClassicPage(""), "站点文章", Result::NotFound, 0},
        {"login page", AdminKind::Classic,
         "<title>登录</title><form action=\"./index.php?action=login\">", "站点文章",
         Result::CouldNotTell, 0},
        {"pro list read as classic", AdminKind::Classic,
         ProPage(ProRow(7, "站点文章", "2026-03-04 10:20")), "站点文章", Result::CouldNotTell, 0},
        {"pro match", AdminKind::Pro,
         ProPage(ProRow(12, "站点文章", "2026-03-04 10:20") +
                 ProRow(11, "站点文章", "2026-03-01 10:20")),
         "站点文章", Result::Found, 12},
        {"pro older one only", AdminKind::Pro, ProPage(ProRow(11, "站点文章", "2026-03-01 10:20")),
         "站点文章", Result::NotFound, 0},
    };
    for (const Case& c : cases) {
        const ArticleSearch found = FindInArticleList(Gbk(c.page), c.kind, Gbk(c.title), sent);
        EXPECT_EQ(found.result, c.result) << c.name;
        EXPECT_EQ(found.id, c.id) << c.name;
    }
    // The minute either way holds across a day's and a month's end.
    EXPECT_EQ(FindInArticleList(Gbk(ClassicPage(ClassicRow(4, "晚安", "2026-03-01 00:00"))),
                                AdminKind::Classic, Gbk("晚安"), "2026-02-28 23:59:40")
                  .result,
              Result::Found);
}

// A hostile list: thousands of edit links that never close, or whose tag never ends,
// before the real row. The row is still read; the links are no articles.
TEST(FindInArticleList, LinksThatNeverCloseAreNoRows) {
    const std::string sent = "2026-03-04 10:20:59";
    std::string open;
    std::string unended;
    for (int i = 1; i <= 20000; ++i) {
        open += "<a href=\"write_log.php?action=edit&gid=" + std::to_string(i) + "\">";
        unended += "write_log.php?action=edit&gid=" + std::to_string(i) + " ";
    }
    struct Case {
        const char* name;
        std::string page;
        Result result;
        std::int64_t id;
    };
    const std::vector<Case> cases = {
        {"open links, then the row",
         ClassicPage(open + ClassicRow(77, "站点文章", "2026-03-04 10:20")), Result::Found, 77},
        {"unended links, then the row",
         ClassicPage(unended + ClassicRow(78, "站点文章", "2026-03-04 10:20")), Result::Found, 78},
        {"open links only", ClassicPage(open + "站点文章</a> 2026-03-04 10:20"), Result::Found,
         20000},
        {"unended links only", ClassicPage(unended + "> 站点文章</a> 2026-03-04 10:20"),
         Result::Found, 20000},
        {"open links, the title in none", ClassicPage(open), Result::NotFound, 0},
    };
    for (const Case& c : cases) {
        const ArticleSearch found =
            FindInArticleList(Gbk(c.page), AdminKind::Classic, Gbk("站点文章"), sent);
        EXPECT_EQ(found.result, c.result) << c.name;
        EXPECT_EQ(found.id, c.id) << c.name;
    }
}

// The keyword leaves out what emlog's LIKE would read as patterns; the rows are still
// compared with the whole title.
TEST(SearchKeyword, LongestPartWithoutPatternCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"普通标题", "普通标题"},
        {"  前后空格  ", "前后空格"},
        {"50% 折扣_限时", "折扣"},
        {"C:\\temp\\很长的文件夹名", "很长的文件夹名"},
        {"%_\\", ""},
    };
    for (const auto& [title, keyword] : cases)
        EXPECT_EQ(SearchKeyword(Gbk(title)), Gbk(keyword)) << title;
    // A GBK character whose second byte is "\\" is not split (81 5C).
    const std::string withTrail = std::string("\x81\x5c") + Gbk("文");
    EXPECT_EQ(SearchKeyword(withTrail), withTrail);
}

class ArticleSearchTest : public EmlogSitesTest {};

// Against the sandbox on both charsets: the article just published is found with its id,
// a title never sent is not, and a lost session or a dropped connection tell nothing.
TEST_F(ArticleSearchTest, SearchesTheSitesList) {
    for (const std::size_t index : {kUtf8Site, kGbkSite}) {
        SiteConfig site = Site(index);
        site.prep.chosenCategory = 1;
        ASSERT_TRUE(Login(site, false));
        const std::string title = Gbk("找到我 & 100%");
        const std::string date = FormatNow(TimeFormat::DateTime);
        ASSERT_TRUE(Publish(site, title, Gbk("正文")));
        ASSERT_TRUE(Publish(site, Gbk("另一篇"), Gbk("正文")));

        const ArticleSearch found = FindArticleByTitle(site, title, date);
        EXPECT_EQ(found.result, Result::Found) << index;
        EXPECT_EQ(found.id, Server().Posts(index).at(0).id) << index;
        EXPECT_EQ(FindArticleByTitle(site, Gbk("从未发布"), date).result, Result::NotFound);

        sandbox::Faults drop;
        drop.page = "admin_log.php";
        drop.dropConnection = true;
        Server().SetFaults(index, drop);
        EXPECT_EQ(FindArticleByTitle(site, title, date).result, Result::CouldNotTell) << index;
        Server().ClearFaults(index);

        Server().ExpireSessions(index);
        EXPECT_EQ(FindArticleByTitle(site, title, date).result, Result::CouldNotTell) << index;
    }
}

// The search lists every title that contains the one asked for, 15 a page: an older
// article on a later page is still found; one on no page is not.
TEST_F(ArticleSearchTest, ReadsOnToLaterPages) {
    SiteConfig site = Site(kUtf8Site);
    site.prep.chosenCategory = 1;
    ASSERT_TRUE(Login(site, false));
    const std::string date = FormatNow(TimeFormat::DateTime);
    ASSERT_TRUE(Publish(site, Gbk("标题"), Gbk("正文")));
    for (int k = 1; k <= 30; ++k)
        ASSERT_TRUE(Publish(site, Gbk("标题续" + std::to_string(k)), Gbk("正文")));
    const auto requests = Server().Counters(kUtf8Site).requests;
    // 31 titles contain "标题": the oldest, the one asked for, is alone on page 3.
    const ArticleSearch found = FindArticleByTitle(site, Gbk("标题"), date);
    EXPECT_EQ(found.result, Result::Found);
    EXPECT_EQ(found.id, Server().Posts(kUtf8Site).at(0).id);
    EXPECT_EQ(Server().Counters(kUtf8Site).requests - requests, 3);
    // 30 contain "标题续", none is it: both pages read, then not found.
    EXPECT_EQ(FindArticleByTitle(site, Gbk("标题续"), date).result, Result::NotFound);
    EXPECT_EQ(Server().Counters(kUtf8Site).requests - requests, 3 + 2);
}

// Titles the list's LIKE search reads as patterns, and one longer than the title column:
// each is found after its publish, on both kinds of site.
TEST_F(ArticleSearchTest, FindsTitlesWithPatternCharactersAndLongTitles) {
    for (const std::size_t index : {kUtf8Site, kGbkSite}) {
        SiteConfig site = Site(index);
        site.prep.chosenCategory = 1;
        ASSERT_TRUE(Login(site, false));
        std::string longTitle;
        for (int i = 0; i < 300; ++i) longTitle += Gbk("长");
        for (const std::string& title : {Gbk("路径 C:\\站点\\文章"), Gbk("100%_真的"), longTitle}) {
            const std::string date = FormatNow(TimeFormat::DateTime);
            ASSERT_TRUE(Publish(site, title, Gbk("正文")));
            const ArticleSearch found = FindArticleByTitle(site, TitleForColumn(site, title), date);
            EXPECT_EQ(found.result, Result::Found) << index << " " << title.size();
        }
    }
}

}  // namespace
