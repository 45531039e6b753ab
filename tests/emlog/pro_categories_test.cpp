// Categories and article deletion on emlog pro sites, behind the same operations as on
// 5.x.

#include "emlog/pro_categories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emlog/article_delete.h"
#include "emlog/categories.h"
#include "emlog/pro_test_sites.h"
#include "emlog/publish.h"

namespace {

// "text@level" per item, texts back in UTF-8, "+" for checked, "~" for a parent.
std::vector<std::string> Items(const CategoryTree& tree) {
    std::vector<std::string> out;
    for (const CategoryItem& item : tree.items) {
        // item.text holds GBK bytes, so it is converted back to compare with the UTF-8 literals;
        // the "[id]" in the expectations is part of that text, since Items adds only the level and
        // the marks.
        std::string entry = charset::GbkToUtf8(item.text) + "@" + std::to_string(item.level);
        // Only kChecked and kMixed are marked, so an item in any other state gets no suffix.
        if (item.state == CategoryTree::kChecked) entry += "+";
        if (item.state == CategoryTree::kMixed) entry += "~";
        out.push_back(entry);
    }
    return out;
}

// Builds one row of the pro sort page's category table. A pid of "0" gives a tree-parent row
// carrying data-id; any other pid gives a tree-child row tied to that parent. The name goes raw
// into both data-sortname and the link text, so callers pass it already HTML-escaped.
std::string Row(const char* sid, const char* pid, const char* name, const char* cellClass) {
    const bool child = std::string(pid) != "0";
    return std::string(child ? "<tr class=\"tree-child tree-child-of-" + std::string(pid) +
                                   "\" data-pid=\"" + pid + "\">"
                             : "<tr class=\"tree-parent\" data-id=\"" + std::string(sid) + "\">") +
           "<td class=\"" + cellClass + "\"><a href=\"#\" class=\"em-modal\" data-sid=\"" + sid +
           "\" data-sortname=\"" + name + "\" data-pid=\"" + pid + "\">" + name + "</a></td>" +
           "<td>x</td></tr>";
}

TEST(ProSortPageTest, RowsGiveTheTree) {
    // The parser needs both this token input and the sort_form list before it counts a page as an
    // answer; the last case has the token without the form.
    const std::string token = "<input name=\"token\" id=\"token\" value=\"ab\" type=\"hidden\" />";
    const std::string list =
        "<form method=\"post\" id=\"sort_form\" action=\"sort.php?action=taxis\">";
    struct Case {
        const char* name;
        std::string html;
        std::vector<std::string> expected;
        bool found;
    };
    // Worked example for the first case: row 1 has child 4, so it comes back at level 0 with "~"
    // and row 4 at level 1. Row 3's extra pl-3 cell class leaves it at level 0, and its escaped
    // name is read as A&B <x>.
    const Case cases[] = {
        {"parents with their children, names unescaped",
         list + "<table>" + Row("1", "0", "新闻", "tree-name") +
             Row("4", "1", "国内", "tree-name") +
             Row("3", "0", "A&amp;B &lt;x&gt;", "tree-name pl-3") + "</table>" + token,
         {"新闻[1]@0~", "国内[4]@1", "A&B <x>[3]@0"},
         true},
        {"a child before any parent goes to the top",
         list + "<table>" + Row("7", "2", "体育", "tree-name") + "</table>" + token,
         {"体育[7]@0"},
         true},
        {"no categories: the sort page is still an answer",
         list + "<table></table>" + token,
         {},
         true},
        {"the sign-in page is no answer", "<form><input name=\"user\"></form>", {}, false},
        // pro 2.5.26's list rows had another class: a page with the token but no list the
        // parser knows must not read as a site without categories.
        {"an admin page without the list is no answer",
         "<table>" + Row("1", "0", "新闻", "tree-name") + "</table>" + token,
         {},
         false},
    };
    for (const Case& c : cases) {
        // found starts as the opposite of the expected value, so the check fails unless the parser
        // actually writes it.
        bool found = !c.found;
        const CategoryTree tree = CategoriesFromProSortPage(Gbk(c.html.c_str()), &found);
        EXPECT_EQ(Items(tree), c.expected) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
}

TEST(ProRequestBodiesTest, FormsAreExactAndUtf8) {
    CategoryFields fields;
    fields.name = Gbk("中&");
    fields.alias = "zh";
    fields.pid = "3";
    fields.templateName = "log_list";
    fields.description = Gbk("说明 1");
    // The expected body fixes field order and escaping: UTF-8 percent-escapes for Chinese, "&" as
    // %26, space as %20, and empty fields such as sortimg, kw and sid still sent.
    EXPECT_EQ(ProCategoryFormBody(fields, "t0k"),
              "sortname=%E4%B8%AD%26&alias=zh&pid=3&sortimg=&title=&description=%E8%AF%B4%E6%98%8E"
              "%201&kw=&page_count=&template=log_list&sid=&token=t0k");
    // The id goes as a single blog[] entry, its brackets escaped as %5B%5D, with draft=0 and
    // operate=del.
    EXPECT_EQ(ProDeleteArticleBody(12, "t0k"),
              "draft=0&blog%5B%5D=12&token=t0k&operate=del&author=&sort=");
}

// Adds nothing to ProSitesTest; it only names this group of tests.
class ProCategoryOpsTest : public ProSitesTest {};

// A pro site's record may say GBK: the pages are read and written in UTF-8 all the same.
TEST_F(ProCategoryOpsTest, ReadCreateAndDeleteThroughTheCommonOperations) {
    // The charset setting is appended to the alias, so each pass creates a distinct one.
    for (const std::int32_t charsetSetting : {0, 1}) {
        SiteConfig site = Site(kProSite, charsetSetting);
        ASSERT_TRUE(Login(site, false));
        CategoryTree before;
        // before marks item "2" as checked, and ReadCategories carries that state into the new
        // tree, giving "PHP笔记[2]@1+" below.
        before.items = {{"", "2", 1, CategoryTree::kChecked}};
        CategoryRead read = ReadCategories(site, before);
        EXPECT_TRUE(read.answered);
        EXPECT_EQ(Items(read.tree), (std::vector<std::string>{"技术[1]@0~", "PHP笔记[2]@1+"}));

        CategoryFields fields;
        fields.name = Gbk("体育&健身");
        fields.alias = "tiyu" + std::to_string(charsetSetting);
        fields.pid = "1";
        fields.templateName = "log_list";
        fields.description = Gbk("描述 = 1");
        ASSERT_TRUE(CreateCategory(site, fields));
        const auto categories = Server().Categories(kProSite);
        // The site starts with two categories, so the new one is at index 2.
        ASSERT_EQ(categories.size(), 3u);
        EXPECT_EQ(categories[2].name, "体育&健身");
        EXPECT_EQ(categories[2].parent, 1);
        EXPECT_EQ(categories[2].templateName, "log_list");
        EXPECT_EQ(categories[2].description, "描述 = 1");
        const std::string id = std::to_string(categories[2].id);
        // Reading again shows the new category under parent 1 at level 1, with the server's id in
        // its text.
        EXPECT_EQ(
            Items(ReadCategories(site, before).tree),
            (std::vector<std::string>{"技术[1]@0~", "PHP笔记[2]@1+", "体育&健身[" + id + "]@1"}));

        // Failures come back to the same sort.php: only the notice tells them apart.
        EXPECT_FALSE(CreateCategory(site, fields)) << "the alias is taken";
        fields.name.clear();
        // The alias is cleared as well, so the missing name is the only reason left to refuse.
        fields.alias.clear();
        EXPECT_FALSE(CreateCategory(site, fields)) << "no name";

        EXPECT_TRUE(DeleteCategory(site, categories[2].id));
        EXPECT_TRUE(DeleteCategory(site, 999)) << "pro confirms any id";
        const std::string token = site.token;
        // With a wrong token, both create and delete must fail, and the server must still hold two
        // categories.
        site.token = "wrong";
        fields.name = Gbk("令牌");
        EXPECT_FALSE(CreateCategory(site, fields));
        EXPECT_FALSE(DeleteCategory(site, 1));
        EXPECT_EQ(Server().Categories(kProSite).size(), 2u);
    }
}

TEST_F(ProCategoryOpsTest, ArticleDeletionCountsOnlyDeletedIds) {
    SiteConfig site = Site(kProSite);
    ASSERT_TRUE(Login(site, false));
    for (const char* title : {"一", "二"}) ASSERT_TRUE(Publish(site, Gbk(title), Gbk("正文")));
    const auto posts = Server().Posts(kProSite);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_TRUE(DeleteArticle(site, posts[1].id));
    EXPECT_FALSE(DeleteArticle(site, posts[1].id)) << "gone: pro's 权限不足！ page";
    // Id 0 names no article and must not count as a deletion.
    EXPECT_FALSE(DeleteArticle(site, 0));
    site.token = "bad";
    // A bad token leaves posts[0] in place, so only the first title remains.
    EXPECT_FALSE(DeleteArticle(site, posts[0].id));
    ASSERT_EQ(Server().Posts(kProSite).size(), 1u);
    EXPECT_EQ(Server().Posts(kProSite)[0].title, "一");
}

}  // namespace
