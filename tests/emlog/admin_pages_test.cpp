// What the client reads from the admin pages of each emlog release: category rows, the
// write form, the release on the dashboard, and whether a publish's answer confirms it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/charset.h"
#include "emlog/admin_dialect.h"
#include "emlog/category_rows.h"
#include "emlog/licence_detour.h"
#include "emlog/publish.h"
#include "settings/site_config.h"

namespace {

// Test markup is written as UTF-8 literals and turned into GBK here, so each parser below is run
// on the bytes a GBK site would serve.
std::string Gbk(const std::string& utf8) {
    return charset::Utf8ToGbk(utf8);
}

// "name[id]@level" per row, names back in UTF-8.
std::vector<std::string> Rows(const CategoryRows& read) {
    // Each row becomes one string, so a vector comparison shows name, id and level together when
    // it fails. For example, a child named 国内 with id 4 becomes "国内[4]@1".
    std::vector<std::string> rows;
    for (const CategoryRow& row : read.rows)
        rows.push_back(charset::GbkToUtf8(row.name) + "[" + std::to_string(row.id) + "]@" +
                       (row.child ? "1" : "0"));
    return rows;
}

// The opening tag of the ordering form marks the page as the category list. Cases that start with
// it expect listFound true even with no rows; the page with only a token input and another table
// has neither this form nor an item_list table, and expects false.
const std::string kTaxis =
    "<form method=\"post\" id=\"sort_form\" action=\"sort.php?action=taxis\">";

}  // namespace

// Each case is one release's markup for the category list, with the rows expected in page order
// and whether the list was recognised. The id comes from either a mod_sort link's sid or a
// data-sid attribute, and a leading "----" marks a child. In the 2.6.17 case the second link, to
// the front page, must not give a row: 新闻 keeps id 1 from data-sid, not the 9 in its href.
TEST(SortPageRowsTest, EveryReleasesRowsAndNothingOutsideTheList) {
    struct Case {
        const char* name;
        std::string html;
        std::vector<std::string> expected;
        bool found;
    };
    const Case cases[] = {
        {"pro 2.0: sortname cells, mod_sort links, dashes for a child",
         kTaxis +
             "<tr><td class=\"sortname\">\n  <a href=\"sort.php?action=mod_sort&sid=3\">新闻</a>\n"
             "</td><td>3</td></tr><tr><td class=\"sortname\">---- <a "
             "href=\"sort.php?action=mod_sort&amp;sid=4\">国内</a></td></tr></form>",
         {"新闻[3]@0", "国内[4]@1"},
         true},
        {"pro 2.3 to 2.6.16: sortname cells, data-sid links after hidden inputs",
         kTaxis +
             "<tr><td class=\"sortname\">\n<input type=\"hidden\" value=\"1\" class=\"sort_id\"/>"
             "\n<a href=\"#\" data-toggle=\"modal\" data-sid=\"1\" data-sortname=\"新闻\" "
             "data-pid=\"0\">新闻</a></td></tr><tr><td class=\"sortname\">---- <a href=\"#\" "
             "data-sid=\"4\" data-pid=\"1\">国内</a></td></tr></form>",
         {"新闻[1]@0", "国内[4]@1"},
         true},
        {"pro 2.6.17 on: tree-name cells, names padded, a second link to the front page",
         kTaxis +
             "<tbody><tr class=\"tree-parent\" data-id=\"1\"><td class=\"tree-name\">"
             "<span class=\"fold-btn\"><i></i></span><a href=\"#\" data-sid=\"1\" "
             "data-pid=\"0\">\n                                        新闻\n              "
             "</a>\n<a href=\"http://b.example/sort/9\" target=\"_blank\"><i></i></a></td></tr>"
             "<tr class=\"tree-child last-child\" data-pid=\"1\"><td class=\"tree-name\"><a "
             "href=\"#\" data-sid=\"4\" data-pid=\"1\">国内</a></td></tr></tbody></form>",
         {"新闻[1]@0", "国内[4]@1"},
         true},
        {"tabs, line breaks and full-width spaces around a name",
         kTaxis + "<td class=\"tree-name\"><a data-sid=\"2\">\t\r\n\u3000体育\u3000 \t</a></td>",
         {"体育[2]@0"},
         true},
        {"5.x: the item_list table without the ordering form",
         "<table class=\"item_list\"><tbody><td class=\"sortname\"><a "
         "href=\"sort.php?action=mod_sort&sid=7\">外</a></td></tbody></table>",
         {"外[7]@0"},
         true},
        {"an admin page with the token and rows of another table: no list",
         "<input name=\"token\" value=\"ab\"><table><td class=\"sortname\"><a "
         "data-sid=\"1\">新闻</a></td></table>",
         {},
         false},
        {"the list without categories",
         kTaxis + "<table><tbody>\n</tbody></table></form>",
         {},
         true},
        {"a cell whose link names no category",
         kTaxis + "<td class=\"sortname\"><a "
                  "href=\"article.php?gid=5\">文</a></td>",
         {},
         true},
    };
    for (const Case& c : cases) {
        const CategoryRows read = CategoryRowsFromSortPage(Gbk(c.html));
        EXPECT_EQ(Rows(read), c.expected) << c.name;
        // listFound tells "the list, but empty" apart from "not the list page". For example,
        // kTaxis with an empty tbody gives no rows but true, and a link naming no category gives
        // no row but still true.
        EXPECT_EQ(read.listFound, c.found) << c.name;
    }
}

// GBK is read character by character: 啊 ends in 0xA1, the first byte of a full-width space.
TEST(SortPageRowsTest, TrimmingKeepsGbkCharactersWhole) {
    EXPECT_EQ(TrimAllSpace(Gbk("\u3000啊\u3000")), Gbk("啊"));
    EXPECT_EQ(TrimAllSpace(Gbk(" 啊 啊\n")), Gbk("啊 啊"));
    // A string of nothing but spaces, tabs and full-width spaces trims to empty.
    EXPECT_EQ(TrimAllSpace(Gbk("\u3000 \t")), "");
    EXPECT_EQ(TrimAllSpace("\xB0"), "\xB0");  // a lone lead byte stays
    // Runs of line breaks inside the text fold into a single space, and trailing ones go, so
    // "新\r\n闻\n\n报" reads as three characters separated by single spaces.
    EXPECT_EQ(TrimAllSpace(Gbk("新\r\n闻\n\n报")), Gbk("新 闻 报"));
    EXPECT_EQ(TrimAllSpace("\xB0\n"), "\xB0");  // "\n" is no trail byte
}

// Each case is one release's write page. The expected publish page is the form action with a
// leading "/", the author is read whether quoted, unquoted or written against "/>", and the button
// is the submit's name. It stays empty when the submit has no name; in the 2.3 case the named
// pubPost is taken over the unnamed save-and-return button.
TEST(WriteFormTest, ActionAuthorAndButtonAsEachReleaseWritesThem) {
    struct Case {
        const char* name;
        const char* html;
        const char* page;
        const char* author;
        const char* button;
    };
    const Case cases[] = {
        {"5.3.1: unquoted author, an unnamed button",
         "<form action=\"save_log.php?action=add\" method=\"post\" id=\"addlog\" name=\"addlog\">"
         "<input name=\"token\" value=\"t\" type=\"hidden\" /><input type=\"hidden\" "
         "name=\"author\" id=\"author\" value=1 /><input type=\"submit\" value=\"发布文章\" "
         "/></form>",
         "/save_log.php?action=add", "1", ""},
        {"pro 2.0.3: the author against the tag's end",
         "<form action=\"article_save.php?action=add\" id=\"addlog\"><input type=\"hidden\" "
         "name=\"author\" id=\"author\" value=12/><input type=\"submit\" value=\"发布文章\" "
         "/></form>",
         "/article_save.php?action=add", "12", ""},
        {"pro 2.3 on: pubPost, the plain save page",
         "<form action=\"article_save.php\" id=\"addlog\"><input type=\"hidden\" name=\"author\" "
         "id=\"author\" value=\"3\"/><input type=\"submit\" name=\"pubPost\" id=\"pubPost\" "
         "value=\"立即发布\"/><input type=\"submit\" value=\"保存并返回\"/></form>",
         "/article_save.php", "3", "pubPost"},
        {"an action outside the admin folder is not followed",
         "<form action=\"http://evil.example/x.php\" id=\"addlog\"></form>", "", "", ""},
        {"nor one that climbs out of it", "<form action=\"../x.php\" id=\"addlog\"></form>", "", "",
         ""},
        {"the licence page: no form", "<h1>注册</h1>", "", "", ""},
    };
    for (const Case& c : cases) {
        // An absolute action URL on another host, or one starting with "../", is expected to leave
        // all three fields empty, the same as a page with no form.
        const AdminDialect dialect = DialectFromWritePage(Gbk(c.html));
        EXPECT_EQ(dialect.publishPage, c.page) << c.name;
        EXPECT_EQ(dialect.author, c.author) << c.name;
        EXPECT_EQ(dialect.publishButton, c.button) << c.name;
    }
    // These are the pages used when the write form cannot be read. The release number is packed as
    // in ProReleaseOnPage: 20109 is 2.1.9, which still gets ?action=add, while 20627 (2.6.27) gets
    // the bare save page.
    EXPECT_EQ(DefaultPublishPage(AdminKind::Classic, 0), "/save_log.php?action=add");
    EXPECT_EQ(DefaultPublishPage(AdminKind::Pro, 0), "/article_save.php?action=add");
    EXPECT_EQ(DefaultPublishPage(AdminKind::Pro, 20109), "/article_save.php?action=add");
    EXPECT_EQ(DefaultPublishPage(AdminKind::Pro, 20627), "/article_save.php");
}

// Pages a hacked or hostile site may send: what matters is still read, in one pass.
TEST(WriteFormTest, ThousandsOfButtonsStillGiveThePublishButton) {
    // There are 5000 named submit buttons, save0 to save4999, and none of them is expected as the
    // publish button in any case.
    std::string buttons;
    for (int i = 0; i < 5000; ++i)
        buttons += "<input type=\"submit\" name=\"save" + std::to_string(i) + "\" value=\"x\" />";
    // head carries the action and author that every case checks at the end, so the long run of
    // inputs must not disturb reading them.
    const std::string head =
        "<form action=\"article_save.php\" id=\"addlog\"><input type=\"hidden\" "
        "name=\"author\" value=\"3\"/>";
    struct Case {
        const char* name;
        std::string html;
        const char* button;
    };
    // The button must be found after all the others, even with spaces around "=" and with end
    // tags. A button after </form>, or a name="pubPost" that sits in a tag's content rather than
    // its attributes, must not count.
    const Case cases[] = {
        {"the publish button after them",
         head + buttons +
             "<input type=\"submit\" name=\"pubPost\">"
             "</form>",
         "pubPost"},
        {"an end tag for each",
         head + "<input type = \"submit\" name = \"pubX\"></input>" + buttons + "</input></form>",
         "pubX"},
        {"none of them publishes", head + buttons + "</form>", ""},
        {"the one after the form is not the form's",
         head + buttons + "</form><input type=\"submit\" name=\"pubPost\">", ""},
        {"a name in the content is not the button's",
         head + "<input type=\"submit\">name=\"pubPost\"</input>" + buttons + "</form>", ""},
    };
    for (const Case& c : cases) {
        // No GBK conversion here: this markup is all ASCII.
        const AdminDialect dialect = DialectFromWritePage(c.html);
        EXPECT_EQ(dialect.publishButton, c.button) << c.name;
        EXPECT_EQ(dialect.author, "3") << c.name;
        EXPECT_EQ(dialect.publishPage, "/article_save.php") << c.name;
    }
}

TEST(SortPageRowsTest, CellsFullOfLinksGiveTheirCategory) {
    std::string links;
    // 20000 anchor tags that never close come before the category's own link in most cases, and
    // the parse must still reach that link.
    for (int i = 0; i < 20000; ++i) links += "<a href=\"#\">";
    const std::string cell = kTaxis + "<table><tr><td class=\"sortname\">";
    struct Case {
        const char* name;
        std::string html;
        std::vector<std::string> expected;
    };
    // Only dashes right before the category's link, or before the whole run of links, mark a
    // child. "--<a>--" has an anchor splitting the dashes, so 体育[6] stays top level; links with no
    // sid or data-sid give no row.
    const Case cases[] = {
        {"nested links, then the category's",
         cell + links + "<a href=\"sort.php?action=mod_sort&sid=4\">新闻</a></td></tr>",
         {"新闻[4]@0"}},
        {"dashes after them mark a child",
         cell + links + "---- <a href=\"sort.php?sid=5\">体育</a></td></tr>",
         {"体育[5]@1"}},
        {"dashes split by a link do not",
         cell + links + "--<a>--<a href=\"sort.php?sid=6\">体育</a></td></tr>",
         {"体育[6]@0"}},
        {"dashes before them do",
         cell + "----" + links + "<a data-sid=\"7\">体育</a></td></tr>",
         {"体育[7]@1"}},
        {"links that never name one", cell + links + "</td></tr>", {}},
        {"closed links, then the category's",
         cell + links + std::string(20000 * 4, ' ') + "</a><a data-sid=\"8\">x</a>",
         {"x[8]@0"}},
    };
    for (const Case& c : cases) {
        const CategoryRows read = CategoryRowsFromSortPage(Gbk(c.html));
        EXPECT_EQ(Rows(read), c.expected) << c.name;
        // Every case sits inside kTaxis, so the list counts as found even when no row is read.
        EXPECT_TRUE(read.listFound) << c.name;
    }
}

// The release is "pro" with an optional "v" and three dotted numbers, packed as
// major*10000+minor*100+patch. For example, 2.5.26 gives 2*10000+5*100+26 = 20526. "Pro" in any
// case matches; "repro", two-part versions, "2.x" and pages with no badge give 0.
TEST(ProReleaseTest, FromTheDashboardBadge) {
    struct Case {
        const char* html;
        std::int32_t release;
    };
    for (const Case& c :
         {Case{"<span class=\"badge\">pro 2.0.3 已注册</span>", 20003},
          Case{"<span>Emlog Pro 2.6.27</span>", 20627}, Case{"EMLOG - Pro 2.5.26</small>", 20526},
          Case{"<span class=\"badge badge-danger\">pro v1.0.1 未注册, 点击去注册</span>", 10001},
          Case{"repro 1.2.3 and pro 2.x", 0}, Case{"pro v.1.2", 0},
          Case{"<title>管理中心</title>", 0}}) {
        EXPECT_EQ(ProReleaseOnPage(Gbk(c.html)), c.release) << c.html;
    }
}

// Each case is an admin kind, the page the publish ended on, and its text. On classic sites
// active_post in the URL confirms even with an empty body. On pro 2.6.16 and later the bare
// article.php confirms unless a danger alert or a draft notice is shown. Draft, licence, token and
// blank save pages never confirm.
TEST(PublishAnswerTest, ConfirmationsAndRefusalsOfEveryRelease) {
    struct Case {
        const char* name;
        AdminKind kind;
        const char* finalPage;  // below http://b.example/admin
        const char* text;
        bool confirmed;
    };
    const Case cases[] = {
        {"5.x list with notice", AdminKind::Classic, "/admin_log.php?active_post=1",
         "<span class=\"actived\">发布成功</span>", true},
        {"5.x list lost", AdminKind::Classic, "/admin_log.php?active_post=1", "", true},
        {"5.0 list with notice", AdminKind::Classic, "/admin_log.php?active_post=true",
         "<span class=\"actived\">发布日志成功</span>", true},
        {"5.0 list lost", AdminKind::Classic, "/admin_log.php?active_post=true", "", true},
        {"5.0 draft", AdminKind::Classic, "/admin_log.php?pid=draft&active_savedraft=true", "",
         false},
        {"5.x draft", AdminKind::Classic, "/admin_log.php?pid=draft&active_savedraft=1", "", false},
        {"5.x token error", AdminKind::Classic, "/save_log.php?action=add", "权限不足，token error",
         false},
        {"pro up to 2.6.12", AdminKind::Pro, "/article.php?active_post=1", "", true},
        {"pro 2.1.10 on without the button", AdminKind::Pro, "/article.php?active_savelog=1&page=1",
         "", true},
        {"pro 2.6.16 on, notice", AdminKind::Pro, "/article.php",
         "<div class=\"alert alert-success\">发布成功</div>", true},
        {"pro 2.6.16 on, list lost", AdminKind::Pro, "/article.php", "", true},
        {"pro 2.6.16 on, daily limit", AdminKind::Pro, "/article.php",
         "<div class=\"alert alert-danger\">超出每日发文数量</div>", false},
        {"pro daily limit up to 2.6.12", AdminKind::Pro, "/article.php?error_post_per_day=1", "",
         false},
        {"pro draft", AdminKind::Pro, "/article.php?draft=1&active_savedraft=1", "", false},
        {"pro 2.6.16 on draft", AdminKind::Pro, "/article.php?draft=1",
         "<div class=\"alert alert-success\">草稿保存成功</div>", false},
        {"pro up to 2.1.9 without ?action=add: stored, blank", AdminKind::Pro, "/article_save.php",
         "", false},
        {"pro licence page", AdminKind::Pro, "/auth.php", "", false},
        {"pro token error", AdminKind::Pro, "/article_save.php?action=add", "<p>Token校验失败</p>",
         false},
    };
    for (const Case& c : cases) {
        SiteConfig site;
        // 域名 and 后台 are set to the host and folder that finalUrl is built from, so each case's
        // finalPage sits below the site's admin folder.
        site.域名 = "b.example";
        site.后台 = "admin";
        site.adminKind = c.kind;
        HttpResult answer;
        answer.finalUrl = std::string("http://b.example/admin") + c.finalPage;
        answer.text = Gbk(c.text);
        // failed is false, so only the URL and the text decide each case.
        answer.failed = false;
        EXPECT_EQ(JudgePublishAnswer(site, answer), c.confirmed) << c.name;
    }
}

// Only the bare licence page is a detour to read again: with a query it is the free
// edition's real refusal.
TEST(LicenceDetourTest, TheBarePageOnly) {
    struct Case {
        const char* url;
        bool detour;
    };
    // register.php or auth.php counts only as the last path segment with no query, or an empty
    // "?", and in any admin folder, such as blog/houtai. myauth.php, a non-empty query, or
    // auth.php inside another page's query do not count.
    for (const Case& c : {Case{"http://b.example/admin/register.php", true},
                          Case{"http://b.example/admin/auth.php", true},
                          Case{"http://b.example/blog/houtai/auth.php?", true},
                          Case{"http://b.example/admin/auth.php?error_article=1", false},
                          Case{"http://b.example/admin/register.php?error_store=1", false},
                          Case{"http://b.example/admin/myauth.php", false},
                          Case{"http://b.example/admin/article.php?auth.php", false},
                          Case{"http://b.example/admin/article.php", false}}) {
        EXPECT_EQ(IsLicenceDetour(c.url), c.detour) << c.url;
    }
}
