/*
 * Checks the article-composing helpers and ComposeArticle on files written to a temporary folder.
 * The helper tests cover file-name titles, tag stripping, first-line titles, paragraph wrapping
 * and the category list with its picker. The ComposeArticle tests change the fixture's SiteConfig,
 * write a file in GBK or UTF-8, and check the returned title, category and body. They also check
 * the nullopt cases: a missing file, an empty file, and a file that starts with a zero byte.
 */
#include "article/compose_article.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/charset.h"
#include "core/platform/paths.h"
#include "temp_folder.h"

namespace {

// Converts UTF-8 literals to GBK, because the code under test reads and returns GBK bytes.
std::string G(std::string_view utf8) {
    return charset::Utf8ToGbk(utf8);
}

// Paths are built with the platform's separator so that the title cases hold on every platform.
std::string Sep() {
    return std::string(1, platform::kPathSeparator);
}

TEST(ComposeHelpers, TitleFromFileName) {
    const std::string s = Sep();
    struct Case {
        std::string path;
        std::string title;
    };
    // The title is the last path component without its last extension. So ".txt" gives an empty
    // title, a dot in a directory name is ignored, and a [#n#] marker is kept here.
    const Case cases[] = {
        {"a" + s + "b" + s + "note.txt", "note"},
        {"a" + s + "two.dots.htm", "two.dots"},
        {"a" + s + "nodot", "nodot"},
        {"a" + s + ".txt", ""},
        {"plain.txt", "plain"},
        {"dir.d" + s + "name", "name"},
        {G("目录") + s + G("[#12#]春天.txt"), G("[#12#]春天")},
    };
    for (const auto& c : cases) EXPECT_EQ(TitleFromFileName(c.path), c.title) << c.path;
}

TEST(ComposeHelpers, StripTags) {
    struct Case {
        const char* text;
        const char* stripped;
    };
    // Each "<" is removed together with the text up to the next ">". A "<" with no later ">"
    // stays, and so does a ">" that comes before any "<".
    const Case cases[] = {
        {"<p>a</p>b", "ab"},   {"<a<b>>", "<a>"},  // a span formed only by the removal stays
        {"1 < 2 > 0", "1  0"}, {"x <unclosed", "x <unclosed"},
        {"><>", ">"},          {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StripTags(c.text), c.stripped) << c.text;
}

TEST(ComposeHelpers, TakeFirstLineTitle) {
    struct Case {
        std::string body;
        std::string title;
        std::string rest;
    };
    // These two bytes around the title are trimmed away, as ASCII spaces are.
    const std::string wide = "\xA1\xA1";
    // Blank lines and lines that show nothing after tag stripping are skipped. The first visible
    // line, stripped and trimmed, becomes the title. The body keeps what follows that line's line
    // end.
    const Case cases[] = {
        {"First\r\nsecond\r\n", "First", "second\r\n"},
        {"\r\n  \r\n<p></p>\r\n<h1> Head </h1>\nbody", "Head", "body"},
        {wide + G("标题") + wide + "\nx", G("标题"), "x"},
        {"only line", "only line", ""},
        {"\r\n \r\n<br>\r\n", "old", ""},  // nothing visible: title stays, body empties
        {"", "old", ""},
    };
    for (const auto& c : cases) {
        // The title starts as "old", so the cases can show when it is left unchanged.
        std::string title = "old";
        std::string body = c.body;
        TakeFirstLineTitle(title, body);
        EXPECT_EQ(title, c.title) << c.body;
        EXPECT_EQ(body, c.rest) << c.body;
    }
}

TEST(ComposeHelpers, WrapParagraphs) {
    struct Case {
        const char* body;
        const char* wrapped;
    };
    // Paragraphs are split on blank lines, whether CRLF or LF. Each paragraph is wrapped in
    // <p></p> and ended with CRLF, and a spaces-only paragraph is still wrapped. A body of only
    // line ends comes out empty, and a lone CR does not break a line.
    const Case cases[] = {
        {"a\r\n\r\nb", "<p>a</p>\r\n<p>b</p>\r\n"},
        {"a\n\nb\n", "<p>a</p>\r\n<p>b</p>\r\n"},
        {"  \r\n", "<p>  </p>\r\n"},
        {"\r\n\n", ""},
        {"x\ry", "<p>x\ry</p>\r\n"},
    };
    for (const auto& c : cases) {
        std::string body = c.body;
        WrapParagraphs(body);
        EXPECT_EQ(body, c.wrapped) << c.body;
    }
}

TEST(ComposeHelpers, CategoryListAndPicker) {
    SiteConfig site;
    // The empty entry between the commas is kept as 0.
    site.分类ID = "5,,7";
    PrepareCategoryList(site);
    EXPECT_EQ(site.prep.categoryIds, (std::vector<std::int32_t>{5, 0, 7}));
    std::multiset<std::int32_t> drawn;
    // Three draws over three ids give each id once: the picker does not repeat an id until all
    // have been drawn.
    for (int i = 0; i < 3; ++i) drawn.insert(ChooseCategory(site));
    EXPECT_EQ(drawn, (std::multiset<std::int32_t>{0, 5, 7}));  // each once before repeats

    // Leading spaces are allowed and the minus sign is kept. "x" becomes 0, and "4.9" is cut to 4.
    site.分类ID = " 12, -3,x,4.9";
    PrepareCategoryList(site);
    EXPECT_EQ(site.prep.categoryIds, (std::vector<std::int32_t>{12, -3, 0, 4}));
    // Right after preparing, the picker holds nothing until the first draw.
    EXPECT_EQ(site.prep.categoryPicker.Remaining(), 0u);

    site.分类ID = "";
    PrepareCategoryList(site);
    EXPECT_TRUE(site.prep.categoryIds.empty());
    // With no ids at all, the category is 0.
    EXPECT_EQ(ChooseCategory(site), 0);
}

// Each test writes its file into a fresh TempFolder and composes it with m_site, which the test
// changes before calling.
class ComposeArticleTest : public ::testing::Test {
protected:
    std::optional<ArticleText> Compose(const std::string& gbkName, const std::string& bytes) {
        // Write returns the path of the file it made, and ComposeArticle reads the article from
        // that path.
        return ComposeArticle(m_folder.Write(gbkName, bytes), m_site);
    }
    TempFolder m_folder;
    SiteConfig m_site;
};

TEST_F(ComposeArticleTest, TitleBodyAndMarkerFromFileName) {
    // With 文件编码 set to 1, the GBK bytes of the name and the text come back unchanged.
    m_site.文件编码 = 1;
    const auto article = Compose(G("[#12#]春天笔记.txt"), G("正文\r\n第二行"));
    ASSERT_TRUE(article);
    // The [#12#] marker is taken out of the title. Its number becomes the article's category and
    // is also kept in prep.chosenCategory.
    EXPECT_EQ(article->title, G("春天笔记"));
    EXPECT_EQ(article->category, 12);
    EXPECT_EQ(article->body, G("正文\r\n第二行"));
    EXPECT_EQ(m_site.prep.chosenCategory, 12);
}

TEST_F(ComposeArticleTest, MarkerCases) {
    struct Case {
        std::string name;
        std::string title;
        std::int32_t category;
    };
    // Only the first marker counts. Text before it is dropped, and a second marker stays in the
    // title. A marker without a number still goes but gives category 0.
    const Case cases[] = {
        {"x[#7#].txt", "", 7},
        {"[#3#][#4#]y.txt", "[#4#]y", 3},
        {"[#abc#]t.txt", "t", 0},
        {"pre[#2#]post.txt", "post", 2},
    };
    for (const auto& c : cases) {
        const auto article = Compose(c.name, "body");
        ASSERT_TRUE(article) << c.name;
        EXPECT_EQ(article->title, c.title) << c.name;
        EXPECT_EQ(article->category, c.category) << c.name;
    }
}

TEST_F(ComposeArticleTest, FallbackCategoryAndUntitled) {
    m_site.分类ID = "9";
    PrepareCategoryList(m_site);
    // The empty title is replaced by the default GBK title. With no marker, the category is drawn
    // from the prepared list "9".
    const auto article = Compose(".txt", "text");
    ASSERT_TRUE(article);
    EXPECT_EQ(article->title, G("未命名标题"));
    EXPECT_EQ(article->category, 9);

    m_site.分类ID = "";
    PrepareCategoryList(m_site);
    // With an empty list and no marker, the category is 0.
    EXPECT_EQ(Compose("n.txt", "text")->category, 0);
}

TEST_F(ComposeArticleTest, BlankFileWithFirstLineTitle) {
    m_site.首行标题 = true;
    // No line shows anything, so the title stays the one from the file name and the body empties,
    // yet an article is still returned.
    const auto article = Compose("blank.txt", "\r\n\r\n   \r\n");
    ASSERT_TRUE(article);  // still posted
    EXPECT_EQ(article->title, "blank");
    EXPECT_EQ(article->body, "");
}

// What is left after the first line became the title may show nothing; such a body
// comes out empty, which the site job skips as it skips an empty file.
TEST_F(ComposeArticleTest, BlankBodiesComeOutEmpty) {
    struct Case {
        const char* name;
        const char* text;
        bool firstLineTitle, paragraphs;
        bool blank;
    };
    // Spaces, tabs, the full-width space, &nbsp;, &#160;, U+00A0, empty tags and <br/> count as
    // blank. An image tag, a dash, an emoji, or an entity such as &amp; counts as content.
    const Case cases[] = {
        {"a.txt", "标题\r\n \t\r\n　\r\n", true, false, true},
        {"b.txt", "标题\r\n \r\n  \r\n", true, true, true},  // no "<p> </p>" made of it
        {"c.htm", "<h1>标题</h1>\r\n<p>&nbsp;</p>\r\n<div><br/></div>", true, false, true},
        {"d.htm", "<h1>标题</h1>\r\n<p>&#160;\u00A0</p>", true, false, true},
        {"e.txt", "  \r\n\r\n", false, false, true},
        {"f.htm", "<h1>标题</h1>\r\n<p><IMG src='a.png'></p>", true, false, false},
        {"g.txt", "标题\r\n-\r\n", true, false, false},
        {"h.txt", "标题\r\n😀", true, false, false},
        {"i.txt", "&amp;", false, false, false},
    };
    for (const auto& c : cases) {
        m_site.首行标题 = c.firstLineTitle;
        m_site.段落标签 = c.paragraphs;
        // These leading bytes mark the file as UTF-8, as in Utf8FileIsDecoded, so the literals are
        // decoded.
        const auto article = Compose(c.name, "\xEF\xBB\xBF" + std::string(c.text));
        ASSERT_TRUE(article) << c.name;
        EXPECT_EQ(article->body.empty(), c.blank) << c.name << ": " << article->body;
    }
}

TEST_F(ComposeArticleTest, HtmlBody) {
    m_site.首行标题 = true;
    m_site.段落标签 = true;
    // Only the inner text of body is used. Its h1 line gives the title and the category 5, spaces
    // around each "=" are tightened, and the rest is wrapped into two paragraphs. In "1 + 1 = 2"
    // only the "=" loses its spaces.
    const std::string html =
        "<html><head><title>t</title></head><body class = \"x\">\r\n<h1>[#5#]Big news</h1>\r\n"
        "<a href = \"u\">1 + 1 = 2</a>\r\n\r\nend</body></html>";
    const auto article = Compose("page.htm", html);
    ASSERT_TRUE(article);
    EXPECT_EQ(article->title, "Big news");
    EXPECT_EQ(article->category, 5);
    EXPECT_EQ(article->body, "<p><a href=\"u\">1 + 1=2</a></p>\r\n<p>end</p>\r\n");
}

TEST_F(ComposeArticleTest, HtmlWithoutBodyEndStaysWhole) {
    // Without </body> the whole file is kept, and the spaces around "=" stay.
    const std::string html = "<html><body>a = b";
    const auto article = Compose("open.htm", html);
    ASSERT_TRUE(article);
    EXPECT_EQ(article->body, html);  // untightened
}

TEST_F(ComposeArticleTest, Utf8FileIsDecoded) {
    // The leading three bytes mark the text as UTF-8, and the body comes out converted to GBK.
    const auto article = Compose("u.txt",
                                 "\xEF\xBB\xBF"
                                 "\xE4\xB8\xAD\xE6\x96\x87");
    ASSERT_TRUE(article);
    EXPECT_EQ(article->body, G("中文"));
}

TEST_F(ComposeArticleTest, MissingEmptyAndBinaryFiles) {
    // A missing file, an empty file, and a file whose text ends at once all give nullopt.
    EXPECT_FALSE(ComposeArticle(platform::JoinPath(m_folder.Gbk(), "missing.txt"), m_site));
    EXPECT_FALSE(Compose("empty.txt", ""));
    EXPECT_FALSE(Compose("zero.txt", std::string("\0abc", 4)));  // text ends at the zero
    std::string binary;
    // Taking the value modulo 255 and adding 1 keeps each byte in 1..255, so no zero byte cuts the
    // text short.
    for (int i = 0; i < 200000; ++i) binary.push_back(static_cast<char>((i * 7919 + 13) % 255 + 1));
    const auto article = Compose("binary.bin", binary);  // no crash; some text comes out
    ASSERT_TRUE(article);
    // The title comes from the file name without its extension.
    EXPECT_EQ(article->title, "binary");
}

}  // namespace
