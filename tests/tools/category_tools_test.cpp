/*
 * Tests the category batch tools. It covers building a session record from the site box, splitting
 * category lines and CRLF text, and the CategoryTools read, check and page actions against the
 * sandbox server of BatchToolsTest. Read tests pick a site row, show it through
 * editor->ShowSelectedSite, and then build CategoryTools on the fixture's view and state before
 * calling ReadCategoriesForShownSite. Each read returns a CategoryReadOutcome, and the tests check
 * that outcome together with the tree, messages and button caption it leaves in the view. A third
 * constructor argument takes a callback that receives the URL of the category page.
 */
#include "tools/category_tools.h"

#include <gtest/gtest.h>

#include "batch_tools_fixture.h"
#include "tools/category_lines.h"

namespace {

TEST(SessionFromControlsTest, BuildsTheRecordFromTheSiteBox) {
    struct Case {
        const char* domain;
        bool alternate;
        const char* expected;
    };
    const Case cases[] = {
        {" http://www.blog.cn/ ", false, "www.blog.cn"},
        {"www.blog.cn", true, "blog.cn"},
        {"www.blog.www.cn", true, "blog.cn"},  // every "www." goes
        {"blog.cn", true, "www.blog.cn"},
        {"WWW.blog.cn", true, "www.WWW.blog.cn"},  // only the lower-case form counts
        {"https://www.blog.cn", true, "https://blog.cn"},
        {"https://blog.cn", true, "https://www.blog.cn"},
    };
    for (const Case& c : cases) {
        MemorySiteView view;
        view.SetText(G("编辑框域名"), c.domain);
        // Unlike the domain, the user and password are kept exactly as typed: the spaces in " u "
        // and the "&" in "p&w" survive.
        view.SetText(G("编辑框用户"), " u ");
        view.SetText(G("编辑框密码"), "p&w");
        view.SetIndex(G("组合框编码"), 1);
        view.SetText(G("编辑框后台登录码"), "Ab12cd34");
        const SiteConfig site = SessionFromControls(view, c.alternate);
        EXPECT_EQ(site.域名, c.expected) << c.domain;
        EXPECT_EQ(site.用户, " u ");
        EXPECT_EQ(site.密码, "p&w");
        EXPECT_EQ(site.编码, 1);
        // No control sets 后台, so "admin" comes from SessionFromControls itself.
        EXPECT_EQ(site.后台, "admin");
        EXPECT_EQ(site.后台登录码, "Ab12cd34");  // the batch tools log in as the run does
        // No login has happened yet, so the record carries no token.
        EXPECT_TRUE(site.token.empty());
    }
}

// Fields are split on "|" in the order name, alias, template, description, and none of them is
// trimmed. An empty field stays empty, and fields after the fourth are not checked. The second
// argument becomes pid unchanged.
TEST(CategoryLinesTest, SplitsFieldsAndLinesAsEntered) {
    const CategoryFields two = ParseCategoryLine(G("体育|sports"), "3");
    EXPECT_EQ(two.name, G("体育"));
    EXPECT_EQ(two.alias, "sports");
    EXPECT_EQ(two.templateName, "");
    EXPECT_EQ(two.pid, "3");
    const CategoryFields many = ParseCategoryLine(G(" a |b||d|e|f"), "0");
    EXPECT_EQ(many.name, " a ");
    EXPECT_EQ(many.templateName, "");
    EXPECT_EQ(many.description, "d");
    // 乗 is 81 7C in GBK: its trail byte is "|" and must not split the name.
    const CategoryFields trail = ParseCategoryLine("\x81\x7C|x", "0");
    EXPECT_EQ(trail.name, "\x81\x7C");
    EXPECT_EQ(trail.alias, "x");

    using Lines = std::vector<std::string>;
    // Only "\r\n" splits. A trailing pair adds no empty last line, an empty line in the middle is
    // kept, a lone "\n" stays inside its line, and empty input gives no lines.
    EXPECT_EQ(SplitCrLfLines("a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitCrLfLines("a\nb"), (Lines{"a\nb"}));
    EXPECT_EQ(SplitCrLfLines(""), Lines{});
}

using CategoryToolsTest = BatchToolsTest;

// The first read shows one item with its value in brackets. Checking and selecting it before a
// second read shows that a re-read keeps the check and the selection, restores the button caption
// and posts no message.
TEST_F(CategoryToolsTest, ReadShowsTheTreeAndKeepsChecksAndSelection) {
    view.SelectRow(0);
    editor->ShowSelectedSite();
    CategoryTools categories(view, state);
    ASSERT_EQ(categories.ReadCategoriesForShownSite(true), CategoryReadOutcome::Read);
    ASSERT_EQ(view.tree.items.size(), 1u);
    EXPECT_EQ(U(view.tree.items[0].text), "父类[12]");
    view.tree.items[0].state = CategoryTree::kChecked;
    view.SelectTreeItem(0);
    ASSERT_EQ(categories.ReadCategoriesForShownSite(true), CategoryReadOutcome::Read);
    EXPECT_EQ(view.tree.CheckedValues(), "12");
    EXPECT_EQ(view.treeSelected, 0);
    EXPECT_EQ(U(view.Caption(G("按钮读取分类列表"))), "读取分类列表");
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(CategoryToolsTest, FailedLoginTriesTheOtherHostAndKeepsTheFormThatWorked) {
    // "www." goes from host and path alike: only the second form names the sandbox site.
    const std::string port = std::to_string(Server().port());
    view.SetText(G("编辑框域名"), "www.localhost:" + port + "/www.s1");
    view.SetText(G("编辑框用户"), "admin");
    view.SetText(G("编辑框密码"), "admin888");
    CategoryTools categories(view, state);
    EXPECT_EQ(categories.ReadCategoriesForShownSite(true), CategoryReadOutcome::Read);
    EXPECT_EQ(view.Text(G("编辑框域名")), "localhost:" + port + "/s1");
    EXPECT_EQ(view.tree.items.size(), 1u);

    // A wrong password makes both forms fail. Unlike the NoList case, the tree is cleared, even
    // though its item was checked.
    view.SetText(G("编辑框密码"), "wrong");
    view.tree.items[0].state = CategoryTree::kChecked;
    EXPECT_EQ(categories.ReadCategoriesForShownSite(false), CategoryReadOutcome::LoginFailed);
    EXPECT_TRUE(view.tree.items.empty());
    ASSERT_EQ(view.messages.size(), 1u);
    // U converts to UTF-8, where the four characters of 登录失败 take 12 bytes.
    EXPECT_EQ(U(view.messages[0]).substr(0, 12), "登录失败");
    EXPECT_EQ(Server().Counters(0).failedLogins, 2);  // both host forms were tried
}

// Same fixture with thirdSitePro set; the test below works on row 2.
class ProCategoryToolsTest : public BatchToolsTest {
protected:
    ProCategoryToolsTest() { thirdSitePro = true; }
};

// Logged in, but the answer holds no list (a writer's 权限不足, an error page): the stored
// tree stays, and the user is told why instead of seeing an empty tree.
TEST_F(ProCategoryToolsTest, AReadWithoutAListKeepsTheTreeAndSaysSo) {
    view.SelectRow(2);
    editor->ShowSelectedSite();
    CategoryTools categories(view, state);
    ASSERT_EQ(categories.ReadCategoriesForShownSite(true), CategoryReadOutcome::Read);
    ASSERT_EQ(view.tree.items.size(), 1u);
    view.tree.items[0].state = CategoryTree::kChecked;
    // The fault answers sort.php with HTTP 500 on server site 2, so the login still succeeds but
    // the list page fails.
    sandbox::Faults broken;
    broken.page = "sort.php";
    broken.httpStatus = 500;
    Server().SetFaults(2, broken);
    EXPECT_EQ(categories.ReadCategoriesForShownSite(false), CategoryReadOutcome::NoList);
    ASSERT_EQ(view.tree.items.size(), 1u);
    EXPECT_EQ(view.tree.CheckedValues(), "12");
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(U(view.messages[0]).find("原有分类已保留"), std::string::npos);
}

// The hook fires only on the first pump, so the second press happens exactly once, nested inside
// the first read. The outer read then reports Stopped, leaves the tree empty and restores the idle
// caption.
TEST_F(CategoryToolsTest, ReadPressedAgainStopsTheRunningRead) {
    view.SelectRow(0);
    editor->ShowSelectedSite();
    CategoryTools categories(view, state);
    // The second press arrives while the first one waits for its first page.
    int pumps = 0;
    SetPumpEventsHook([&] {
        if (++pumps == 1) categories.ReadCategoriesForShownSite(false);
    });
    EXPECT_EQ(categories.ReadCategoriesForShownSite(true), CategoryReadOutcome::Stopped);
    // The hook is cleared so that later pumps do not press again.
    SetPumpEventsHook({});
    EXPECT_TRUE(view.tree.items.empty()) << "every read after the press did nothing";
    EXPECT_EQ(U(view.Caption(G("按钮读取分类列表"))), "读取分类列表");
}

// Only item 2 starts checked. An argument of 0 inverts every check: "2" becomes "3,4", and
// inverting again gives back "2". An argument of 1 checks the items, and -1 clears them.
TEST_F(CategoryToolsTest, CheckButtonsAndCategoryPage) {
    view.tree = CategoryTree::Parse(
        "QLTREE1\r\n0\t0\t1\tA[1]\r\n1\t1\t2\tB[2]\r\n1\t0\t3\tC[3]\r\n0\t0\t4\tD[4]\r\n");
    // The callback stands in for opening a URL and is not reached by the check calls.
    CategoryTools categories(view, state, [](const std::string&) { return true; });
    categories.SetAllCategoryChecks(0);
    EXPECT_EQ(view.tree.CheckedValues(), "3,4");
    categories.SetAllCategoryChecks(0);
    EXPECT_EQ(view.tree.CheckedValues(), "2");
    categories.SetAllCategoryChecks(1);
    EXPECT_EQ(view.tree.CheckedValues(), "2,3,4");
    EXPECT_EQ(view.tree.items[0].state, CategoryTree::kMixed);
    categories.SetAllCategoryChecks(-1);
    EXPECT_EQ(view.tree.CheckedValues(), "");

    std::string opened;
    CategoryTools page(view, state, [&](const std::string& url) {
        opened = url;
        return true;
    });
    view.SetText(G("编辑框域名"), " http://blog.cn/ ");
    view.SelectTreeItem(-1);
    // With no selected item, nothing is opened and the result is empty.
    EXPECT_EQ(page.OpenCategoryPage(), "");
    EXPECT_EQ(opened, "");
    view.SelectTreeItem(2);
    // The domain is trimmed and loses its trailing slash but keeps its scheme, and the selected
    // item's value (3 for C[3]) is appended as "?sort=3".
    EXPECT_EQ(page.OpenCategoryPage(), "http://blog.cn?sort=3");
    EXPECT_EQ(opened, "http://blog.cn?sort=3");
    view.SetText(G("编辑框域名"), "https://blog.cn");
    EXPECT_EQ(page.OpenCategoryPage(), "https://blog.cn?sort=3");
}

}  // namespace
