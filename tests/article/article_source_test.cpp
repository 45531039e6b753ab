/*
 * Tests of article-file scanning against a TempFolder filled with named files. The fixture writes
 * the files and points m_site's 文章目录 and 文件过滤 at the folder and a filter. Names then runs a scan,
 * strips the folder prefix and sorts, so file-system order never matters. The tables pin how the
 * two scan variants differ. PatternScan is case-insensitive and its "?" matches zero or one
 * character. FindFileScan lists matches item by item across "|", repeats files matched by
 * duplicate items, and its "?" is exactly one character.
 */
#include "article/article_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/charset.h"
#include "core/platform/paths.h"
#include "temp_folder.h"

namespace {

std::string G(std::string_view utf8) {
    return charset::Utf8ToGbk(utf8);
}

class ArticleSourceTest : public ::testing::Test {
protected:
    // Every file gets the same one-byte content; only the names matter to the scans.
    void Files(std::initializer_list<std::string> names) {
        for (const auto& name : names) m_folder.Write(name, "x");
    }
    // The file names a scan listed, sorted (enumeration order is the file system's).
    std::vector<std::string> Names(ScanVariant variant, const std::string& filter) {
        // Names writes into the shared m_site, so each call overwrites the folder and filter left
        // by the previous one.
        m_site.文章目录 = m_folder.Gbk();
        m_site.文件过滤 = filter;
        std::vector<std::string> names;
        for (const auto& path : ScanArticles(m_site, variant)) {
            // Every listed path must be the folder plus exactly one separator; what follows is the
            // bare name.
            EXPECT_EQ(path.substr(0, m_folder.Gbk().size() + 1),
                      m_folder.Gbk() + platform::kPathSeparator);
            names.push_back(path.substr(m_folder.Gbk().size() + 1));
        }
        // Byte order puts ".txt", "README" and "Y.Txt" before lower-case names, which is how the
        // expected lists are written.
        std::sort(names.begin(), names.end());
        return names;
    }
    using V = std::vector<std::string>;
    TempFolder m_folder;
    SiteConfig m_site;
};

TEST_F(ArticleSourceTest, PatternScanModes) {
    Files({"x.txt", "Y.Txt", ".txt", "x.txt.bak", "a.txt", "ab.txt", "abc.txt", "xa.txt", "p.htm",
           "p.html", "README"});
    struct Case {
        const char* filter;
        V names;
    };
    // "a?.txt" lists a.txt as well as ab.txt, while an empty filter lists everything. A filter
    // such as "(" or "*[x]*" lists nothing.
    const Case cases[] = {
        {"*.TXT", {".txt", "Y.Txt", "a.txt", "ab.txt", "abc.txt", "x.txt", "xa.txt"}},
        {"a?.txt", {"a.txt", "ab.txt"}},
        {"*.htm", {"p.htm"}},
        {"*.txt|*.htm",
         {".txt", "Y.Txt", "a.txt", "ab.txt", "abc.txt", "p.htm", "x.txt", "xa.txt"}},
        {"readme", {"README"}},
        {"*.*",
         {".txt", "README", "Y.Txt", "a.txt", "ab.txt", "abc.txt", "p.htm", "p.html", "x.txt",
          "x.txt.bak", "xa.txt"}},
        {"",
         {".txt", "README", "Y.Txt", "a.txt", "ab.txt", "abc.txt", "p.htm", "p.html", "x.txt",
          "x.txt.bak", "xa.txt"}},
        {"(", {}},
        {"*[x]*", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(ScanVariant::PatternScan, c.filter), c.names) << c.filter;
}

TEST_F(ArticleSourceTest, FindFileScanItems) {
    Files({"x.txt", "Y.TXT", "a.htm", "a.html", "ab.txt", "a.txt", "README"});
    struct Case {
        const char* filter;
        V names;
    };
    // "*.*" also lists README, which has no dot, and empty items between bars are skipped.
    const Case cases[] = {
        {"*.txt|*.htm", {"Y.TXT", "a.htm", "a.txt", "ab.txt", "x.txt"}},
        {"*.txt|*.txt", {"Y.TXT", "Y.TXT", "a.txt", "a.txt", "ab.txt", "ab.txt", "x.txt", "x.txt"}},
        {"a?.txt", {"ab.txt"}},  // "?" is exactly one character here
        {"*.*", {"README", "Y.TXT", "a.htm", "a.html", "a.txt", "ab.txt", "x.txt"}},
        {"", {"README", "Y.TXT", "a.htm", "a.html", "a.txt", "ab.txt", "x.txt"}},
        {"readme||x.txt|", {"README", "x.txt"}},
        {"*.htm", {"a.htm"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(ScanVariant::FindFileScan, c.filter), c.names) << c.filter;
}

TEST_F(ArticleSourceTest, ListOrderPerItem) {
    Files({"1.txt", "2.htm", "3.txt", "4.htm"});
    m_site.文章目录 = m_folder.Gbk();
    m_site.文件过滤 = "*.txt|*.htm";
    // Only the suffixes are checked: the .txt item's matches come first, and their order within
    // the item is the file system's.
    const auto list = FindFileScan(m_site);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].substr(list[0].size() - 4), ".txt");
    EXPECT_EQ(list[1].substr(list[1].size() - 4), ".txt");
    EXPECT_EQ(list[2].substr(list[2].size() - 4), ".htm");
}

// A site job scans on its worker while the window's thread may read the same record:
// the completed folder and the defaulted filter come back beside the list, the record
// keeps what the user typed.
TEST_F(ArticleSourceTest, ScansReportTheirFolderAndFilterAndLeaveTheSiteAlone) {
    Files({"a.txt"});
    const std::string folder = m_folder.Gbk();
    const std::string completed = folder + platform::kPathSeparator;
    const std::string expected = completed + "a.txt";
    struct Case {
        ScanVariant variant;
        const char* filter;
        bool folderCompleted;
        const char* usedFilter;
    };
    // With an empty filter, PatternScan reports "*" and keeps the folder as given; FindFileScan
    // reports "*.*" and a folder ending in one separator.
    const Case cases[] = {
        {ScanVariant::PatternScan, "", false, "*"},
        {ScanVariant::FindFileScan, "", true, "*.*"},
        {ScanVariant::FindFileScan, "*.txt", true, "*.txt"},
    };
    for (const Case& c : cases) {
        // Run with and without a trailing separator; the completed folder never gets a second one.
        for (const std::string& given : {folder, completed}) {
            m_site.文章目录 = given;
            m_site.文件过滤 = c.filter;
            // The copy is kept to prove the record is unchanged after the scan.
            const SiteConfig before = m_site;
            ScanSource used;
            EXPECT_EQ(ScanArticles(m_site, c.variant, &used), V{expected}) << c.filter;
            EXPECT_EQ(m_site.文章目录, before.文章目录);
            EXPECT_EQ(m_site.文件过滤, before.文件过滤);
            EXPECT_EQ(used.folder, c.folderCompleted ? completed : given) << c.filter;
            EXPECT_EQ(used.filter, c.usedFilter);
        }
    }
}

TEST_F(ArticleSourceTest, SubFoldersAndMissingFolders) {
    Files({"a.txt"});
    // A folder named sub.txt matches the filter but is not listed, and neither is the file inside
    // it: scans do not recurse.
    std::filesystem::create_directories(m_folder.Native() / "sub.txt");
    std::ofstream(m_folder.Native() / "sub.txt" / "inner.txt") << "x";
    EXPECT_EQ(Names(ScanVariant::PatternScan, "*"), V{"a.txt"});
    EXPECT_EQ(Names(ScanVariant::FindFileScan, "*.txt"), V{"a.txt"});

    for (const std::string& folder : {m_folder.Gbk() + "/nope", std::string()}) {
        m_site.文章目录 = folder;
        m_site.文件过滤 = "*";
        EXPECT_TRUE(PatternScan(m_site).empty()) << folder;
        EXPECT_TRUE(FindFileScan(m_site).empty()) << folder;
    }
    // The last assignment was the empty string, and no scan replaced it.
    EXPECT_EQ(m_site.文章目录, "");  // an empty folder never becomes the root
}

TEST_F(ArticleSourceTest, GbkNamesAndNamesOutsideGbk) {
    const std::string chinese = G("春天的笔记.txt");
    Files({chinese});
    // A name GBK cannot represent (Hangul and an emoji) is left out rather than mangled.
    std::ofstream(m_folder.Native() / "\xED\x95\x9C\xEA\xB8\x80.txt") << "x";
    std::ofstream(m_folder.Native() / "\xF0\x9F\x98\x80.txt") << "x";
    EXPECT_EQ(Names(ScanVariant::PatternScan, "*.txt"), V{chinese});
    // Patterns match GBK bytes of the name, so a GBK prefix selects the file.
    EXPECT_EQ(Names(ScanVariant::PatternScan, G("春*")), V{chinese});
    EXPECT_EQ(Names(ScanVariant::FindFileScan, G("春?的*")), V{chinese});
    // Each "?" consumes one whole GBK character, so two of them need two characters before 的.
    EXPECT_EQ(Names(ScanVariant::FindFileScan, G("春??的*")), V{});
    EXPECT_EQ(Names(ScanVariant::FindFileScan, "*"), V{chinese});
}

TEST_F(ArticleSourceTest, HostileFilters) {
    Files({"a.txt", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.txt", "(x)[y]{z}.txt"});
    std::string longFilter;
    for (int i = 0; i < 2000; ++i) longFilter += "*a?";  // 6,000 characters
    longFilter += std::string(4000, '*');
    for (const auto variant : {ScanVariant::PatternScan, ScanVariant::FindFileScan}) {
        // The long filter needs more than 4,000 characters, so nothing matches, and both variants
        // must still return.
        EXPECT_TRUE(Names(variant, longFilter).empty());
        // Bracket and brace characters in a filter match literally.
        EXPECT_EQ(Names(variant, "(x)[y]{z}.txt"), V{"(x)[y]{z}.txt"});
        Names(variant, "\\^$+.{}[]=()-\"|?*");  // returns, whatever it lists
    }
    // Many stars that can never match (no name ends in b) must still finish.
    EXPECT_EQ(Names(ScanVariant::PatternScan, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"), V{});
}

TEST(WildcardMatches, Cases) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*", "", true},
        {"*.*", "README", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"", "a", false},
        {"**a**", "xay", true},
    };
    // A leading or repeated "*" also matches the empty string, and an empty pattern matches
    // nothing but, presumably, the empty name.
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    EXPECT_TRUE(WildcardMatches(G("?文"), G("中文")));  // "?" is one GBK character
    EXPECT_TRUE(WildcardMatches("?", G("中")));
    EXPECT_FALSE(WildcardMatches("??", G("中")));
}

// Odd i gives .txt and even i gives .htm, 5,000 each. "f1*.txt" takes odd numbers starting with 1:
// 1 + 5 + 50 + 500 = 556, and "*.htm" takes 5,000. No file matches both items, so FindFileScan
// repeats none.
TEST(ArticleSourceLarge, TenThousandFiles) {
    TempFolder folder;
    for (int i = 0; i < 10000; ++i) {
        std::string name = std::to_string(i);
        name.insert(0, 1, 'f');
        name.append(i % 2 ? ".txt" : ".htm");
        std::ofstream(folder.Native() / name);
    }
    SiteConfig site;
    site.文章目录 = folder.Gbk();
    site.文件过滤 = "f1*.txt|*.htm";
    EXPECT_EQ(PatternScan(site).size(), 5000u + 556u);
    EXPECT_EQ(FindFileScan(site).size(), 5000u + 556u);
    site.文件过滤 = "*.TXT";
    EXPECT_EQ(PatternScan(site).size(), 5000u);
}

}  // namespace
