// qingluan-cli scan and preview, run as a user runs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "core/charset.h"
#include "core/platform/paths.h"
#include "settings/config_store.h"
#include "settings/site_records.h"

namespace {

// Splits captured output with getline on '\n', so a trailing newline adds no empty last element
// and a '\r' stays on its line: "a\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each test gets its own folder under the temp directory, named by process id and test name, so
// tests and parallel test processes never share articles or settings; TearDown deletes the folder.
class ArticleCli : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("qingluan-cli-c-" + std::to_string(test_env::ProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // create_directories also creates m_dir itself, so the articles folder exists before any
        // test writes into it.
        std::filesystem::create_directories(m_dir / "articles");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Articles() const { return (m_dir / "articles").string(); }
    // Writes the bytes exactly, in binary mode, so CRLF endings and GBK bytes reach the CLI
    // unchanged; the UTF-8 name becomes a path through test_env::Utf8Path.
    void WriteArticle(const std::string& utf8Name, const std::string& bytes) const {
        std::ofstream(m_dir / "articles" / test_env::Utf8Path(utf8Name), std::ios::binary) << bytes;
    }
    // Writes the settings file with the given sites (texts in UTF-8 are converted).
    void WriteSites(SiteList sites) const {
        ConfigStore store;
        // A failed ASSERT here only returns from this helper, not from the test, so later
        // expectations still run and report their own failures.
        ASSERT_TRUE(store.Bind(*platform::GbkPath(m_dir / "settings.ini")));
        ASSERT_TRUE(SaveSiteRecords(store, sites, -1));
    }
    SiteConfig Site(const std::string& filter) const {
        SiteConfig site;
        site.域名 = "127.0.0.1";
        site.文章目录 = *platform::GbkPath(Articles());
        site.文件过滤 = filter;
        return site;
    }

    // Every call names the fixture's settings.ini, so the CLI reads whatever WriteSites saved
    // last; no stdin is given.
    CliResult Run(const std::vector<std::string>& args) const {
        return RunCli(m_dir, m_dir / "settings.ini", args);
    }

    std::filesystem::path m_dir;
};

TEST_F(ArticleCli, ScanListsPathsInUtf8) {
    WriteArticle("\xE6\x98\xA5.txt", "a");  // 春.txt
    WriteArticle("b.htm", "b");
    WriteArticle("c.bak", "c");
    // Site 1 filters to .txt and .htm, so c.bak must not appear; site 2 has an empty filter.
    WriteSites({Site("*.txt|*.htm"), Site("")});
    const std::string sep(1, platform::kPathSeparator);

    auto result = Run({"scan", "--site", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 2u);
    // Expected paths join the folder and name with the platform separator, so the CLI must print
    // native separators.
    EXPECT_EQ(lines[0], Articles() + sep + "\xE6\x98\xA5.txt");  // .txt items before .htm
    EXPECT_EQ(lines[1], Articles() + sep + "b.htm");

    result = Run({"scan", "--site", "2", "--variant", "pattern"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    lines = Lines(result.out);
    // No order is claimed for this variant, so both sides are sorted. char_traits compares bytes
    // as unsigned, so the name starting with 0xE6 sorts after "b.htm" and "c.bak".
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{Articles() + sep + "b.htm", Articles() + sep + "c.bak",
                                        Articles() + sep + "\xE6\x98\xA5.txt"}));
}

// Only one site is saved, so "--site 2" is out of range, and "--site 0" shows that numbering
// starts at 1; each case must exit 2 with only stderr written.
TEST_F(ArticleCli, ScanRejectsBadArguments) {
    WriteSites({Site("*")});
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"scan"},
                                               {"scan", "--site", "0"},
                                               {"scan", "--site", "2"},
                                               {"scan", "--site", "x"},
                                               {"scan", "--site", "1", "--variant", "regex"},
                                               {"scan", "--site", "1", "extra"}}) {
        const auto result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_TRUE(result.out.empty()) << args.back();
        EXPECT_FALSE(result.err.empty()) << args.back();
    }
}

TEST_F(ArticleCli, ScanWithoutSettingsFile) {
    // No WriteSites call here, so settings.ini does not exist; that is reported as a usage error,
    // exit 2.
    const auto result = Run({"scan", "--site", "1"});
    EXPECT_EQ(result.exitCode, 2);
}

TEST_F(ArticleCli, PreviewShowsWhatWouldBePosted) {
    // The article is UTF-8 with CRLF endings; with 段落标签 set, each line comes back wrapped in
    // <p>…</p> and keeps its CRLF, as `body` shows.
    WriteArticle("note.txt", "\xE6\x98\xA5\xE5\xA4\xA9 = spring\r\nsecond line\r\n");
    SiteConfig site = Site("*.txt");
    site.文件编码 = 2;
    site.分类ID = "4";
    site.标签数据 = "alpha\r\nbeta";
    site.标签数1 = 2;
    site.标签数2 = 2;
    site.内容摘要数1 = 4;
    site.内容摘要数2 = 4;
    site.别名类型 = 6;
    site.别名起始值 = 900;
    site.段落标签 = true;
    WriteSites({site});

    const auto result = Run({"preview", Articles() + "/note.txt", "--site", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string body = "<p>\xE6\x98\xA5\xE5\xA4\xA9 = spring</p>\r\n<p>second line</p>\r\n";
    const auto lines = Lines(result.out);
    ASSERT_GE(lines.size(), 6u) << result.out;
    // The title is the file name without its extension.
    EXPECT_EQ(lines[0], "title: note");
    EXPECT_EQ(lines[1], "category: 4");
    // Both stored tags are expected, since the count bounds are both 2, but in either order.
    EXPECT_TRUE(lines[2] == "tags: alpha,beta" || lines[2] == "tags: beta,alpha") << lines[2];
    EXPECT_EQ(lines[3].rfind("excerpt: \xE6\x98\xA5\xE5\xA4\xA9", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "alias: 900");  // the site was just prepared
    EXPECT_EQ(lines[5], "body:");
    const std::string marker = "body:\n";
    // Everything after "body:\n" is compared whole, so the body's CRLFs and its final line ending
    // must match byte for byte.
    EXPECT_EQ(result.out.substr(result.out.find(marker) + marker.size()), body);
}

TEST_F(ArticleCli, PreviewRejectsBadInput) {
    WriteArticle("empty.txt", "");
    WriteSites({Site("*")});
    // In order: a missing file, an empty file, a site beyond the one saved, no --site, no FILE,
    // and a folder given as FILE.
    const std::vector<std::vector<std::string>> cases = {
        {"preview", Articles() + "/missing.txt", "--site", "1"},
        {"preview", Articles() + "/empty.txt", "--site", "1"},
        {"preview", Articles() + "/empty.txt", "--site", "9"},
        {"preview", Articles() + "/empty.txt"},
        {"preview", "--site", "1"},
        {"preview", Articles(), "--site", "1"},
    };
    for (const auto& args : cases) {
        const auto result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << args[1];
        EXPECT_TRUE(result.out.empty()) << args[1];
    }
}

// A run skips an article whose body comes out empty or blank, with the row "文章不存在：" and the
// path; preview must say so and why instead of showing it as postable.
TEST_F(ArticleCli, PreviewReportsWhatARunWouldSkip) {
    // Sites 1 and 2 take the first line as the title, sites 2 and 3 add paragraph tags, and site 4
    // has neither.
    SiteList sites(4, Site("*"));
    sites[0].首行标题 = true;
    sites[1].首行标题 = true;
    sites[1].段落标签 = true;
    sites[2].段落标签 = true;
    WriteSites(sites);
    struct Case {
        const char* name;
        const char* text;  // written as GBK
        int site;
        const char* reason;  // nullptr: posted
    };
    const std::vector<Case> cases = {
        {"title-only.txt", "只有标题\r\n", 1, "首行标题"},
        {"title-only-no-break.txt", "只有标题", 1, "首行标题"},
        {"title-then-blank.txt", "标题\r\n\r\n\r\n", 2, "首行标题"},
        {"blank-lines.txt", "\r\n\r\n", 3, "blank"},
        {"empty.txt", "", 4, "gives no text"},
        // blank is not only empty: spaces, empty paragraphs and no-break spaces
        {"title-then-blank.txt", "标题\r\n\r\n\r\n", 1, "首行标题"},
        {"blank-lines.txt", "\r\n\r\n", 4, "blank"},
        {"title-then-spaces.txt", "标题\r\n  \t\r\n　　\r\n", 1, "首行标题"},
        {"title-then-empty-markup.htm", "<p>标题</p>\r\n<p>&nbsp;</p><br />\r\n", 2, "首行标题"},
        // the same kind of files where they do give a body
        {"title-and-body.txt", "标题\r\n正文\r\n", 1, nullptr},
        {"title-then-image.htm", "<p>标题</p>\r\n<p><img src=\"a.png\"></p>\r\n", 2, nullptr},
        {"title-then-one-sign.txt", "标题\r\n\r\n。\r\n", 1, nullptr},
    };
    for (const auto& c : cases) {
        // Texts are written as GBK, so the CLI must decode them before it judges whether the body
        // is blank.
        WriteArticle(c.name, charset::Utf8ToGbk(c.text));
        const std::string path = Articles() + "/" + c.name;
        const auto result = Run({"preview", path, "--site", std::to_string(c.site)});
        const std::string what = std::string(c.name) + " on site " + std::to_string(c.site);
        // A postable case must exit 0 and print the "body:" line.
        if (!c.reason) {
            EXPECT_EQ(result.exitCode, 0) << what << ": " << result.err;
            EXPECT_NE(result.out.find("\nbody:\n"), std::string::npos) << what;
            continue;
        }
        EXPECT_EQ(result.exitCode, 2) << what;
        EXPECT_EQ(result.out, "") << what;
        EXPECT_NE(result.err.find("would skip"), std::string::npos) << what << ": " << result.err;
        // The path is built with '/', so the skip row must repeat the path exactly as it was
        // given.
        EXPECT_NE(result.err.find("文章不存在：" + path), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << what << ": " << result.err;
        // Stderr must be one line ending in its only newline. On an empty err, size() - 1 wraps to
        // npos and this check alone would pass; the finds above catch that case.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

}  // namespace
