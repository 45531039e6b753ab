/*
 * Reading the category tree from the sort page or from the write page's select is tested here,
 * along with building the category form and article-delete request bodies. Create, delete and read
 * are also run against a sandbox serving a UTF-8 site and a GBK site. The parser tests turn UTF-8
 * markup into GBK and flatten each tree with Items for one comparison. The CategoryOpsTest cases
 * log in through LoggedIn, call an operation, then inspect Server()'s categories, posts and
 * request counters. Failures injected with SetFaults on a site are cleared with ClearFaults before
 * the loop moves to the next site.
 */
#include "emlog/categories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/charset.h"
#include "emlog/article_delete.h"
#include "emlog/emlog_test_sites.h"
#include "emlog/login.h"
#include "emlog/publish.h"

namespace {

std::string Gbk(const char* utf8) {
    return charset::Utf8ToGbk(utf8);
}

// "text@level" per item, texts back in UTF-8, for one readable comparison.
std::vector<std::string> Items(const CategoryTree& tree) {
    // The expected strings show that item.text already carries the id in brackets, e.g. 体育[7]@0.
    // "+" marks a checked item and "~" a mixed one; in these trees a parent with children shows
    // "~" while none of its children is checked.
    std::vector<std::string> out;
    for (const CategoryItem& item : tree.items) {
        std::string entry = charset::GbkToUtf8(item.text) + "@" + std::to_string(item.level);
        if (item.state == CategoryTree::kChecked) entry += "+";
        if (item.state == CategoryTree::kMixed) entry += "~";
        out.push_back(entry);
    }
    return out;
}

TEST(CategoryPagesTest, BothSourcesGiveTheTreeAsTheSiteListsIt) {
    struct Case {
        const char* name;
        bool sortPage;
        const char* html;
        std::vector<std::string> expected;
        bool found;
    };
    // On the sort page a child listed before any top-level item drops to level 0, and A&amp;B
    // stays escaped. The write page decodes entities, skips the -1 placeholder, and gives id 0 for
    // a value that is not a number.
    const Case cases[] = {
        {"sort.php: a child before any top-level item goes to the top",
         true,
         "<table width=\"100%\" id=\"adm_sort_list\" class=\"item_list\"><tbody>"
         "<tr><td class=\"sortname\">---- <a href=\"sort.php?action=mod_sort&sid=7\">体育</a></td>"
         "<tr><td class=\"sortname\">\n<a href=\"sort.php?action=mod_sort&sid=1\">新闻</a>\n</td>"
         "<tr><td class=\"sortname\">---- <a href=\"sort.php?action=mod_sort&sid=4\">国内</a></td>"
         "<tr><td class=\"sortname\">\n<a href=\"sort.php?action=mod_sort&sid=3\">A&amp;B</a>\n"
         "</td><td class=\"alias\">x</td></tbody></table>",
         {"体育[7]@0", "新闻[1]@0~", "国内[4]@1", "A&amp;B[3]@0"},
         true},
        {"sort.php: cells outside the item_list table do not count",
         true,
         "<table class=\"other\"><tbody><td class=\"sortname\"><a href=\"x?sid=9\">外</a></td>"
         "</tbody></table>",
         {},
         false},
        {"sort.php: a fresh install's empty table is an answer",
         true,
         "<table class=\"item_list\">\n<thead></thead>\n<tbody>\n</tbody>\n</table>",
         {},
         true},
        {"write page: -1 skipped, entities decoded, a non-number is id 0",
         false,
         "<select name=\"sort\" id=\"sort\" style=\"width:130px;\">\n"
         "<option value=\"-1\">选择分类...</option>\n<option value=\"1\">新闻</option>\n"
         "<option value=\"4\">&nbsp; &nbsp; &nbsp; 国内</option>\n"
         "<option value=\"3\">A&amp;B</option>\n<option value=\"x\">坏</option>\n</select>",
         {"新闻[1]@0~", "国内[4]@1", "A&B[3]@0", "坏[0]@0"},
         true},
        {"write page: options of another select do not count",
         false,
         "<select id=\"tags\"><option value=\"2\">标签</option></select>",
         {},
         false},
    };
    for (const Case& c : cases) {
        // found starts as the opposite of the expected value, so the test proves that each reader
        // writes it.
        bool found = !c.found;
        const std::string page = Gbk(c.html);
        const CategoryTree tree = c.sortPage ? CategoriesFromSortPage(page, &found)
                                             : CategoriesFromWritePage(page, &found);
        EXPECT_EQ(Items(tree), c.expected) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
}

TEST(CategoryRequestBodiesTest, FormsAreExactAndEncodedInTheSiteCharset) {
    CategoryFields fields;
    fields.name = Gbk("体育&健身");
    fields.alias = "ti yu";
    fields.pid = "12";
    fields.templateName = "log_list";
    fields.description = Gbk("中");
    // The fields go out in a fixed order: taxis, sortname, alias, pid, template, description,
    // token. The last argument chooses which bytes are percent-encoded: false for the GBK bytes
    // given, true for UTF-8. Spaces become %20, the "&" in the name is escaped, and an empty token
    // still ends the body with "token=".
    EXPECT_EQ(CategoryFormBody(fields, "abc123", false),
              "taxis=&sortname=%CC%E5%D3%FD%26%BD%A1%C9%ED&alias=ti%20yu&pid=12"
              "&template=log_list&description=%D6%D0&token=abc123");
    EXPECT_EQ(CategoryFormBody(fields, "", true),
              "taxis=&sortname=%E4%BD%93%E8%82%B2%26%E5%81%A5%E8%BA%AB&alias=ti%20yu&pid=12"
              "&template=log_list&description=%E4%B8%AD&token=");
    // The id is written as given, even when negative, and "blog[]" is sent with its brackets
    // percent-encoded.
    EXPECT_EQ(DeleteArticleBody(42, "t0k"), "pid=&blog%5B%5D=42&token=t0k&operate=del&top=&sort=0");
    EXPECT_EQ(DeleteArticleBody(-3, ""), "pid=&blog%5B%5D=-3&token=&operate=del&top=&sort=0");
}

class CategoryOpsTest : public EmlogSitesTest {
protected:
    SiteConfig LoggedIn(std::size_t index) {
        SiteConfig site = Site(index);
        // EXPECT rather than ASSERT: a failed login still returns the site, and the later checks
        // then fail on their own.
        EXPECT_TRUE(Login(site, false));
        return site;
    }
};

TEST_F(CategoryOpsTest, ReadsFromSortPageOrElseTheWritePageInBothCharsets) {
    for (const std::size_t index : {kUtf8Site, kGbkSite}) {
        SiteConfig site = LoggedIn(index);
        // The request counter shows that a healthy sort.php answers in exactly one request,
        // without falling back to the write page.
        const auto before = Server().Counters(index).requests;
        CategoryRead read = ReadCategories(site, {});
        EXPECT_TRUE(read.answered);
        EXPECT_EQ(Items(read.tree), (std::vector<std::string>{"技术[1]@0~", "PHP笔记[2]@1"}))
            << index;
        EXPECT_EQ(Server().Counters(index).requests - before, 1);  // sort.php sufficed

        // sort.php broken: the write page's select gives the same tree.
        sandbox::Faults faults;
        faults.page = "sort.php";
        // Only sort.php returns 500, so ReadCategories falls back to the write page's select.
        faults.httpStatus = 500;
        Server().SetFaults(index, faults);
        read = ReadCategories(site, {});
        EXPECT_TRUE(read.answered);
        EXPECT_EQ(Items(read.tree), (std::vector<std::string>{"技术[1]@0~", "PHP笔记[2]@1"}))
            << index;
        // Neither page: no answer, as opposed to an empty list.
        faults.page.clear();
        Server().SetFaults(index, faults);
        read = ReadCategories(site, {});
        EXPECT_FALSE(read.answered);
        // answered false with an empty tree marks a failed read, as opposed to an empty list that
        // answered.
        EXPECT_TRUE(read.tree.items.empty());
        Server().ClearFaults(index);
    }
}

TEST_F(CategoryOpsTest, ReReadKeepsChecksByIdAndDropsVanishedOnes) {
    SiteConfig site = LoggedIn(kUtf8Site);
    CategoryFields fields;
    fields.name = Gbk("体育");
    fields.alias = "sports";
    ASSERT_TRUE(CreateCategory(site, fields));  // id 3
    // Reading with an empty tree gives the sandbox's two categories plus the new one with id 3.
    CategoryTree before = ReadCategories(site, {}).tree;
    ASSERT_EQ(before.items.size(), 3u);
    before.items[1].state = CategoryTree::kChecked;  // PHP笔记[2]
    before.items[2].state = CategoryTree::kChecked;  // 体育[3]
    ASSERT_TRUE(DeleteCategory(site, 3));
    fields.name = Gbk("新闻");
    fields.alias = "";
    // Its parent, 2, is itself a child, so the new category is read back at level 0.
    fields.pid = "2";                           // not a top-level one: emlog puts it at the top
    ASSERT_TRUE(CreateCategory(site, fields));  // id 4
    // Passing the earlier tree carries checks over by id: 2 stays checked, 3 has vanished, and the
    // new 4 starts unchecked, so CheckedValues gives "2".
    const CategoryTree after = ReadCategories(site, before).tree;
    EXPECT_EQ(Items(after), (std::vector<std::string>{"技术[1]@0~", "PHP笔记[2]@1+", "新闻[4]@0"}));
    EXPECT_EQ(after.CheckedValues(), "2");
}

TEST_F(CategoryOpsTest, CreateAndDeleteAreJudgedByTheirNotices) {
    for (const std::size_t index : {kUtf8Site, kGbkSite}) {
        SiteConfig site = LoggedIn(index);
        CategoryFields fields;
        fields.name = Gbk("体育&健身");
        fields.alias = "tiyu";
        fields.pid = "1";
        fields.templateName = "log_list";
        fields.description = Gbk("描述 = 1");
        EXPECT_TRUE(CreateCategory(site, fields)) << index;
        const auto categories = Server().Categories(index);
        ASSERT_EQ(categories.size(), 3u);
        // Server().Categories holds the stored name in UTF-8 on both sites, so the GBK site's
        // bytes must have been decoded as GBK.
        EXPECT_EQ(categories[2].name, "体育&健身");
        EXPECT_EQ(categories[2].parent, 1);
        // A taken alias and an all-digit alias are both refused, and neither adds a category.
        EXPECT_FALSE(CreateCategory(site, fields)) << "the alias is taken";
        fields.alias = "123";
        EXPECT_FALSE(CreateCategory(site, fields)) << "an all-digit alias";

        EXPECT_TRUE(DeleteCategory(site, 3));
        EXPECT_TRUE(DeleteCategory(site, 999)) << "emlog confirms any id";
        site.token = "wrong";
        // A wrong token refuses the delete, leaving the sandbox's two original categories.
        EXPECT_FALSE(DeleteCategory(site, 1));
        EXPECT_EQ(Server().Categories(index).size(), 2u);
    }
}

TEST_F(CategoryOpsTest, MarkersMustBeExact) {
    SiteConfig site = LoggedIn(kUtf8Site);
    sandbox::Faults faults;
    // With WrongCase the notices still count, since their ASCII case is ignored.
    faults.markers = sandbox::MarkerFault::WrongCase;  // "</SPAN>": ASCII case is ignored
    Server().SetFaults(kUtf8Site, faults);
    CategoryFields fields;
    fields.name = Gbk("大小写");
    EXPECT_TRUE(CreateCategory(site, fields));
    EXPECT_TRUE(DeleteCategory(site, 3));
    // With Missing there is no notice at all: the redirect target decides, active_del or
    // active_add confirming and error_d refusing without adding a category.
    faults.markers = sandbox::MarkerFault::Missing;
    Server().SetFaults(kUtf8Site, faults);
    fields.name = Gbk("无提示");
    EXPECT_TRUE(DeleteCategory(site, 4)) << "the redirect to sort.php?active_del=1";
    fields.alias = "wu";
    EXPECT_TRUE(CreateCategory(site, fields)) << "the redirect to sort.php?active_add=1";
    EXPECT_EQ(Server().Categories(kUtf8Site).size(), 3u);
    EXPECT_FALSE(CreateCategory(site, fields)) << "sort.php?error_d=1: the alias is taken";
    EXPECT_EQ(Server().Categories(kUtf8Site).size(), 3u);
}

// emlog sends the browser to admin_log.php?active_del=1 only after deleting: that counts
// when the list shows no notice.
TEST_F(CategoryOpsTest, ArticleDeletionIsConfirmedByItsRedirect) {
    SiteConfig site = LoggedIn(kUtf8Site);
    for (const char* title : {"一", "二"}) ASSERT_TRUE(Publish(site, Gbk(title), Gbk("正文")));
    sandbox::Faults faults;
    faults.page = "admin_log.php";
    faults.markers = sandbox::MarkerFault::Missing;
    Server().SetFaults(kUtf8Site, faults);
    // With the list's notice removed, the redirect to admin_log.php?active_del=1 alone confirms
    // the deletion; a second delete of the same id is refused.
    EXPECT_TRUE(DeleteArticle(site, 2));
    EXPECT_FALSE(DeleteArticle(site, 2)) << "gone: emlog's 权限不足！ page";
    EXPECT_EQ(Server().Posts(kUtf8Site).size(), 1u);
}

TEST_F(CategoryOpsTest, DefaultTemplateComesFromTheAddForm) {
    SiteConfig site = LoggedIn(kUtf8Site);
    EXPECT_EQ(DefaultCategoryTemplate(site), "log_list");
    sandbox::Faults faults;
    faults.httpStatus = 500;
    Server().SetFaults(kUtf8Site, faults);
    // With every page answering 500, the same template is still expected.
    EXPECT_EQ(DefaultCategoryTemplate(site), "log_list");
}

TEST_F(CategoryOpsTest, ArticleDeletionCountsOnlyConfirmedIds) {
    SiteConfig site = LoggedIn(kGbkSite);
    for (const char* title : {"一", "二"}) ASSERT_TRUE(Publish(site, Gbk(title), Gbk("正文")));
    ASSERT_EQ(Server().Posts(kGbkSite).size(), 2u);
    EXPECT_TRUE(DeleteArticle(site, 2));
    EXPECT_FALSE(DeleteArticle(site, 2)) << "gone: emlog's 权限不足！ page";
    // Id 0 and a bad token are both refused; only the first deletion of id 2 removed a post.
    EXPECT_FALSE(DeleteArticle(site, 0));
    site.token = "bad";
    EXPECT_FALSE(DeleteArticle(site, 1));
    EXPECT_EQ(Server().Posts(kGbkSite).size(), 1u);
}

}  // namespace
