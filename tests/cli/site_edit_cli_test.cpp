// settings init and set, sites add, set, remove, move, enable and disable, and the JSON
// of sites list and show, run as a user runs them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#endif

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "core/charset.h"
#include "core/platform/paths.h"
#include "settings/config_store.h"
#include "settings/settings_file.h"
#include "settings/site_records.h"

namespace {

// UTF-8 to GBK, the encoding the store reads and writes; used for 用户 values, section names and
// search strings.
std::string G(const std::string& utf8) {
    return charset::Utf8ToGbk(utf8);
}

// Joins the arguments with single spaces, for example {"sites","move","1","up"} gives "sites move
// 1 up"; used only in failure messages.
std::string Joined(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& arg : args) out += (out.empty() ? "" : " ") + arg;
    return out;
}

class SiteEditCli : public ::testing::Test {
protected:
    // Deletes any leftover folder first, so WriteTwoSites and the missing-file tests start from
    // nothing.
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("qingluan-cli-e-" + std::to_string(test_env::ProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_file = m_dir / "settings.ini";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs qingluan-cli with --settings m_file from the test's folder, with no standard input.
    CliResult Run(const std::vector<std::string>& args) const {
        return RunCli(m_dir, m_file, args);
    }

    // The converted path is dereferenced without a check, so m_file must be expressible in GBK.
    static std::string Gbk(const std::filesystem::path& path) { return *platform::GbkPath(path); }

    // Two sites as the program saves them, the second selected and unchecked.
    void WriteTwoSites(std::int32_t selected = 1) const {
        // Site 1 is enabled and site 2 keeps the default 启用, which the tests read as 假. Site 2
        // holds non-default 后台, 别名类型 and 间隔秒1, so a site copied from it can be told apart.
        SiteList sites(2);
        sites[0].启用 = true;
        sites[0].域名 = "a.example";
        sites[0].用户 = "admin";
        sites[0].密码 = "pw1";
        sites[0].后台 = "admin";
        sites[0].文章目录 = "/articles/a";
        sites[0].标签数1 = 2;
        sites[1].域名 = "b.example";
        // 用户 is stored as GBK bytes, so the UTF-8 literal is converted first.
        sites[1].用户 = G("甲");
        sites[1].密码 = "pw2";
        sites[1].后台 = "manage";
        sites[1].文章目录 = "/articles/b";
        sites[1].别名类型 = 3;
        sites[1].间隔秒1 = 0.25f;
        ConfigStore store;
        ASSERT_TRUE(store.Bind(Gbk(m_file)));
        // Saves default basic settings with the two sites, and makes `selected`, a zero-based row,
        // the saved 现行项; the default of 1 selects site 2.
        ASSERT_TRUE(SaveAllSettings(store, BasicSettings{}, sites, selected));
    }

    // Binds read-only and ignores the result of Bind. Reports the saved selected row, zero-based,
    // through `selected` when that is non-null.
    SiteList Load(std::int32_t* selected = nullptr) const {
        ConfigStore store;
        store.Bind(Gbk(m_file), ConfigStore::BindMode::ReadOnly);
        SiteList sites;
        const std::int32_t row = LoadSiteRecords(store, sites);
        if (selected) *selected = row;
        return sites;
    }

    // Site n's saved keys, UTF-8, as sites show prints them.
    std::map<std::string, std::string> Keys(std::size_t n) const {
        const SiteList sites = Load();
        std::map<std::string, std::string> out;
        if (n < 1 || n > sites.size()) return out;
        // Keys and values go from GBK to UTF-8 so they compare with the UTF-8 literals in the
        // cases.
        for (const auto& [key, value] : SiteKeyValues(sites[n - 1]))
            out[charset::GbkToUtf8(key)] = charset::GbkToUtf8(value);
        return out;
    }

    BasicSettings Basic() const {
        ConfigStore store;
        store.Bind(Gbk(m_file), ConfigStore::BindMode::ReadOnly);
        BasicSettings settings;
        LoadBasicSettings(store, settings);
        return settings;
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_file;
};

// The file the program leaves after its first start and exit on a missing file.
std::string FirstStartBytes(const std::filesystem::path& dir) {
    const auto path = dir / "first-start.ini";
    {
        ConfigStore store;
        EXPECT_TRUE(store.Bind(*platform::GbkPath(path)));
        BasicSettings settings;
        LoadBasicSettings(store, settings);
        SiteList sites;
        const std::int32_t row = LoadSiteRecords(store, sites);
        EXPECT_TRUE(
            SaveAllSettings(store, settings, sites,
                            row >= 0 && static_cast<std::size_t>(row) < sites.size() ? row : -1));
        EXPECT_TRUE(PruneSiteSections(store, sites.size()));
    }
    const std::string bytes = ReadAll(path);
    std::filesystem::remove(path);
    return bytes;
}

// Keeps only the permission bits, so file-type and other bits do not affect comparisons with
// kOwnerOnly.
std::filesystem::perms ModeOf(const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

constexpr auto kOwnerOnly =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

TEST_F(SiteEditCli, InitWritesWhatAFirstStartAndExitWriteAndNeverOverwrites) {
    // The reference bytes; the assertion confirms that no row is selected when there are no sites.
    const std::string expected = FirstStartBytes(m_dir);
    ASSERT_NE(expected.find(G("现行项=-1")), std::string::npos);
    // Even a umask that would leave the owner without write access gives 0600.
    const mode_t old = ::umask(0277);
    const auto result = Run({"settings", "init"});
    ::umask(old);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadAll(m_file), expected);
    // Only checked where the platform has permission bits.
    if (test_env::kFileModes) {
        EXPECT_EQ(ModeOf(m_file), kOwnerOnly);
    }

    // A second init refuses with exit code 1 and an "exists" message, and leaves the first file's
    // bytes as they were.
    const auto again = Run({"settings", "init"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("exists"), std::string::npos) << again.err;
    EXPECT_EQ(ReadAll(m_file), expected);

    // The commands that only read still refuse a missing file and create none.
    std::filesystem::remove(m_file);
    // Commands that read or change an existing file; each must say "not found" and leave no file
    // behind.
    for (const auto& args : std::vector<std::vector<std::string>>{{"sites", "list"},
                                                                  {"sites", "set", "1", "密码=x"},
                                                                  {"sites", "remove", "1"},
                                                                  {"sites", "move", "1", "up"},
                                                                  {"sites", "enable", "1"},
                                                                  {"run"}}) {
        const auto refused = Run(args);
        EXPECT_NE(refused.exitCode, 0) << Joined(args);
        EXPECT_NE(refused.err.find("not found"), std::string::npos) << Joined(args) << refused.err;
        EXPECT_FALSE(std::filesystem::exists(m_file)) << Joined(args);
    }
}

// sites add and settings set on a missing file: the file init writes, then the change.
TEST_F(SiteEditCli, ChangesToAMissingFileStartFromTheFirstStartFile) {
    const auto initialised = m_dir / "initialised.ini";
    // For each change, the reference is init on another file followed by the same change there.
    // Running the change on the missing m_file must give the same bytes, report "created" on
    // stderr and give owner-only permissions.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"sites", "add", "a.example", "admin", "pw", "文章目录=/x"},
             {"settings", "set", "同时站点数=9"}}) {
        std::filesystem::remove(m_file);
        std::filesystem::remove(initialised);
        ASSERT_EQ(RunCli(m_dir, initialised, {"settings", "init"}).exitCode, 0);
        ASSERT_EQ(RunCli(m_dir, initialised, args).exitCode, 0);
        const auto result = Run(args);
        EXPECT_EQ(result.exitCode, 0) << Joined(args) << ": " << result.err;
        EXPECT_NE(result.err.find("created"), std::string::npos) << result.err;
        EXPECT_EQ(ReadAll(m_file), ReadAll(initialised)) << Joined(args);
        if (test_env::kFileModes) {
            EXPECT_EQ(ModeOf(m_file), kOwnerOnly);
        }
    }
    // A refused change creates nothing.
    std::filesystem::remove(m_file);
    // Each of these fails validation (empty domain, bad encoding name, non-numeric count) before
    // anything is written, so m_file must still not exist.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"sites", "add", "", "admin", "pw"},
             {"sites", "add", "a.example", "admin", "pw", "编码=Big5"},
             {"settings", "set", "同时站点数=many"}}) {
        EXPECT_NE(Run(args).exitCode, 0) << Joined(args);
        EXPECT_FALSE(std::filesystem::exists(m_file)) << Joined(args);
    }
}

// One command against the two-site file: the expected exit code, and either an error fragment or
// the site whose listed keys must read back with these values.
struct EditCase {
    std::vector<std::string> args;
    int exitCode;
    std::string err;                          // part of the error line, for a failure
    std::size_t site = 0;                     // for a success: the site whose keys are checked
    std::map<std::string, std::string> keys;  // as sites show prints them
};

TEST_F(SiteEditCli, AddAndSetStoreOnlyWhatTheWindowWouldStore) {
    // Prefix of the duplicate error; the cases append the clashing 域名(用户) after it, for example
    // "a.example(admin)".
    const std::string dup = "网站列表中已存在相同的‘域名(用户名)’：";
    const std::vector<EditCase> cases = {
        // the domain box's cleaning, and the duplicate check on the cleaned text
        {{"sites", "add", " HTTP://New.Example/blog/ ", "admin", "pw"},
         0,
         "",
         3,
         {{"域名", "New.Example/blog"}, {"启用", "真"}}},
        {{"sites", "add", "https://secure.example/", "admin", "pw"},
         0,
         "",
         3,
         {{"域名", "https://secure.example"}}},
        {{"sites", "add", "http://a.example/", "admin", "pw"}, 1, dup + "a.example(admin)"},
        {{"sites", "add", "a.example", "admin", "other", "后台=x"}, 1, dup + "a.example(admin)"},
        {{"sites", "add", "a.example", "甲", "pw"}, 0, "", 3, {{"用户", "甲"}}},
        {{"sites", "add", "/", "admin", "pw"}, 1, "域名不能为空！"},
        {{"sites", "add", "c.example", "", "pw"}, 1, "用户不能为空！"},
        {{"sites", "add", "c.example", "admin", ""}, 1, "密码不能为空！"},
        // the new site starts from the shown site (现行项 = site 2) …
        {{"sites", "add", "c.example", "admin", "pw"},
         0,
         "",
         3,
         {{"文章目录", "/articles/b"}, {"后台", "manage"}, {"别名类型", "3"}}},
        // … and each value type
        {{"sites", "add", "c.example", "admin", "pw", "编码=GBK", "别名类型=标题全拼",
          "拼音间隔符=下划", "文件编码=Unicode BE"},
         0,
         "",
         3,
         {{"编码", "1"}, {"别名类型", "2"}, {"拼音间隔符", "2"}, {"文件编码", "4"}}},
        {{"sites", "add", "c.example", "admin", "pw", "编码=gbk", "文件编码=3", "别名类型=0"},
         0,
         "",
         3,
         {{"编码", "1"}, {"文件编码", "3"}, {"别名类型", "0"}}},
        {{"sites", "add", "c.example", "admin", "pw", "首行标题=真", "段落标签=TRUE",
          "允许评论=false", "删除已更新文章=假"},
         0,
         "",
         3,
         {{"首行标题", "真"}, {"段落标签", "真"}, {"允许评论", "假"}, {"删除已更新文章", "假"}}},
        {{"sites", "add", "c.example", "admin", "pw", "标签数1=-3", "更新数量=+12",
          "别名起始值=2147483647"},
         0,
         "",
         3,
         {{"标签数1", "-3"}, {"更新数量", "12"}, {"别名起始值", "2147483647"}}},
        {{"sites", "add", "c.example", "admin", "pw", "后台登录码=Ab12cd34", "API密钥=5e02d6"},
         0,
         "",
         3,
         {{"后台登录码", "Ab12cd34"}, {"API密钥", "5e02d6"}}},
        {{"sites", "add", "c.example", "admin", "pw", "间隔秒1=0.01", "后台="},
         0,
         "",
         3,
         {{"间隔秒1", "0.009999999776483"}, {"后台", "admin"}}},
        {{"sites", "add", "c.example", "admin", "pw", "标签数据=甲\\n乙|丙\n丁"},
         0,
         "",
         3,
         {{"标签数据", "甲┊*┊乙┊*┊丙┊*┊丁"}}},
        {{"sites", "add", "c.example", "admin", "pw", "文章目录=/文章 目录/x=y", "文件过滤=*.txt"},
         0,
         "",
         3,
         {{"文章目录", "/文章 目录/x=y"}, {"文件过滤", "*.txt"}}},
        // a KEY=VALUE after the positionals replaces them
        {{"sites", "add", "c.example", "admin", "pw", "用户=乙"}, 0, "", 3, {{"用户", "乙"}}},
        // bad keys and values
        {{"sites", "add", "c.example", "admin", "pw", "颜色=红"}, 2, "unknown key \"颜色\""},
        {{"sites", "add", "c.example", "admin", "pw", "分类ID=3"}, 2, "category tree"},
        {{"sites", "add", "c.example", "admin", "pw", "分类数据=00"}, 2, "category tree"},
        {{"sites", "add", "c.example", "admin", "pw", "启用=假"}, 2, "sites disable"},
        {{"sites", "add", "c.example", "admin", "pw", "首行标题"}, 2, "not KEY=VALUE"},
        {{"sites", "add", "c.example", "admin", "pw", "=1"}, 2, "not KEY=VALUE"},
        {{"sites", "add", "c.example", "admin", "pw", "编码=Big5"}, 2, "0 UTF-8, 1 GBK"},
        {{"sites", "add", "c.example", "admin", "pw", "编码=2"}, 2, "编码 takes"},
        {{"sites", "add", "c.example", "admin", "pw", "别名类型=7"}, 2, "6 递增数字"},
        {{"sites", "add", "c.example", "admin", "pw", "别名类型=-1"}, 2, "别名类型 takes"},
        {{"sites", "add", "c.example", "admin", "pw", "首行标题=yes"}, 2, "真/假 or true/false"},
        {{"sites", "add", "c.example", "admin", "pw", "标签数1=3.5"}, 2, "whole number"},
        {{"sites", "add", "c.example", "admin", "pw", "标签数1=2147483648"}, 2, "whole number"},
        {{"sites", "add", "c.example", "admin", "pw", "标签数1=+-3"}, 2, "whole number"},
        {{"sites", "add", "c.example", "admin", "pw", "标签数1= 3"}, 2, "whole number"},
        {{"sites", "add", "c.example", "admin", "pw", "更新数量="}, 2, "whole number"},
        {{"sites", "add", "c.example", "admin", "pw", "间隔秒1=fast"}, 2, "间隔秒1 takes"},
        {{"sites", "add", "c.example", "admin", "pw", "间隔秒1=inf"}, 2, "间隔秒1 takes"},
        {{"sites", "add", "c.example", "admin", "pw", "间隔秒1=1e39"}, 2, "间隔秒1 takes"},
        {{"sites", "add", "c.example", "admin", "pw", "文章目录=a\nb"}, 2, "one line"},
        {{"sites", "add", "c.example", "admin", "pw", "密码=😀"}, 2, "outside GBK"},
        // modify: its own row is not compared, another row is
        {{"sites", "set", "2", "密码=new"},
         0,
         "",
         2,
         {{"密码", "new"},
          {"用户", "甲"},
          {"启用", "假"},
          {"后台", "manage"},
          {"间隔秒1", "0.25"}}},
        {{"sites", "set", "1", "域名=HTTP://z.example/", "标签数2=9"},
         0,
         "",
         1,
         {{"域名", "z.example"}, {"标签数2", "9"}, {"标签数1", "2"}, {"文章目录", "/articles/a"}}},
        {{"sites", "set", "1", "域名=b.example", "用户=甲"}, 1, dup + "b.example(甲)"},
        {{"sites", "set", "2", "域名= "}, 1, "域名不能为空！"},
        {{"sites", "set", "3", "密码=x"}, 2, "no site 3"},
        {{"sites", "set", "0", "密码=x"}, 2, "site number"},
        {{"sites", "set", "x", "密码=x"}, 2, "site number"},
        {{"sites", "set", "1", "别名类型=全拼"}, 2, "别名类型 takes"},
    };
    // Each case starts from a fresh two-site file, so the cases do not depend on one another.
    for (const auto& c : cases) {
        std::filesystem::remove(m_file);
        WriteTwoSites();
        const std::string before = ReadAll(m_file);
        const auto result = Run(c.args);
        const std::string what = Joined(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << what << ": " << result.err;
        // A refused command must leave the file byte for byte, print nothing on stdout, and give
        // one error line containing the fragment.
        if (c.exitCode != 0) {
            EXPECT_EQ(ReadAll(m_file), before) << what;
            EXPECT_EQ(result.out, "") << what;
            EXPECT_NE(result.err.find(c.err), std::string::npos) << what << ": " << result.err;
            // The only line feed must be the last byte; for example "e\n" has it at index 1, which
            // equals size 2 minus 1.
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << what << ": " << result.err;
            continue;
        }
        // Only the listed keys are checked; keys.at throws for a missing key, and gtest reports
        // that as a failure.
        const auto keys = Keys(c.site);
        ASSERT_FALSE(keys.empty()) << what;
        for (const auto& [key, value] : c.keys)
            EXPECT_EQ(keys.at(key), value) << what << " " << key;
        // On success the command prints the site's list row from the saved values, for example "3
        // 真 c.example(admin)\n".
        EXPECT_EQ(result.out, std::to_string(c.site) + " " + keys.at("启用") + " " +
                                  keys.at("域名") + "(" + keys.at("用户") + ")\n")
            << what;
    }
}

// With nothing selected (现行项 -1) a new site starts from the design values; the site it
// adds becomes the selected row.
TEST_F(SiteEditCli, AddWithoutASelectedSiteStartsFromTheDesignValues) {
    // Saved with no row selected, so the new site cannot copy site 2's values.
    WriteTwoSites(-1);
    const auto result = Run({"sites", "add", "c.example", "admin", "pw"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto keys = Keys(3);
    // The values a site gets with nothing to copy from; 间隔秒1 is the float 0.01 printed with more
    // digits.
    const std::map<std::string, std::string> design = {
        {"后台", "admin"},
        {"标签数据", "标签1┊*┊标签2┊*┊标签3┊*┊标签4┊*┊标签5┊*┊标签6"},
        {"标签数1", "3"},
        {"标签数2", "5"},
        {"内容摘要数1", "85"},
        {"内容摘要数2", "127"},
        {"字母数1", "3"},
        {"字母数2", "7"},
        {"别名左边", "tb_"},
        {"别名右边", "_soft"},
        {"别名起始值", "900"},
        {"别名递增值", "1"},
        {"文章目录", "C:\\用于更新的文章所在目录"},
        {"文件过滤", "*.*"},
        {"更新数量", "0"},
        {"间隔秒1", "0.009999999776483"},
        {"别名类型", "0"},
        {"编码", "0"},
        {"首行标题", "假"},
        {"分类ID", ""},
    };
    // Each key is checked separately, so one failure names the key that differs.
    for (const auto& [key, value] : design) EXPECT_EQ(keys.at(key), value) << key;
    std::int32_t selected = 0;
    EXPECT_EQ(Load(&selected).size(), 3u);
    // The added site, the third row, zero-based 2, becomes the selected row.
    EXPECT_EQ(selected, 2);
}

TEST_F(SiteEditCli, RemoveMoveEnableAndDisable) {
    // `rows` is the expected list output; an empty `rows` means the command must leave the file's
    // bytes unchanged and print something on stderr.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string rows;  // sites list afterwards; empty: the file is unchanged
        std::int32_t selected = -1;
    };
    const std::vector<Case> cases = {
        {{"sites", "remove", "1"}, 0, "1 假 b.example(甲)\n", 0},
        {{"sites", "remove", "2"}, 0, "1 真 a.example(admin)\n", 0},
        {{"sites", "move", "2", "up"}, 0, "1 假 b.example(甲)\n2 真 a.example(admin)\n", 0},
        {{"sites", "move", "1", "down"}, 0, "1 假 b.example(甲)\n2 真 a.example(admin)\n", 1},
        {{"sites", "disable", "1", "2"}, 0, "1 假 a.example(admin)\n2 假 b.example(甲)\n", 1},
        {{"sites", "enable", "2"}, 0, "1 真 a.example(admin)\n2 真 b.example(甲)\n", 1},
        // nothing to do on the first and last rows, as the buttons
        {{"sites", "move", "1", "up"}, 0, ""},
        {{"sites", "move", "2", "down"}, 0, ""},
        {{"sites", "move", "1", "left"}, 2, ""},
        {{"sites", "remove", "3"}, 2, ""},
        {{"sites", "enable", "1", "3"}, 2, ""},
        {{"sites", "disable", "1", "x"}, 2, ""},
    };
    // Each case starts from the same two-site file with site 2, zero-based row 1, selected.
    for (const auto& c : cases) {
        std::filesystem::remove(m_file);
        WriteTwoSites();
        const std::string before = ReadAll(m_file);
        const auto result = Run(c.args);
        const std::string what = Joined(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << what << ": " << result.err;
        if (c.rows.empty()) {
            EXPECT_EQ(ReadAll(m_file), before) << what;
            EXPECT_NE(result.err, "") << what;
            continue;
        }
        EXPECT_EQ(Run({"sites", "list"}).out, c.rows) << what;
        // -2 is a value LoadSiteRecords is not expected to return, so an unset row cannot pass for
        // an expected -1.
        std::int32_t selected = -2;
        const std::size_t count = Load(&selected).size();
        EXPECT_EQ(selected, c.selected) << what;
        // Sections past the list are gone, as after the program's exit.
        EXPECT_EQ(ReadAll(m_file).find(SiteSectionName(count + 1)), std::string::npos) << what;
    }

    // A check box writes 启用 and nothing else.
    std::filesystem::remove(m_file);
    WriteTwoSites();
    std::string expected = ReadAll(m_file);
    ASSERT_EQ(Run({"sites", "enable", "2"}).exitCode, 0);
    // Site 1 is saved with 启用=真 and site 2 with 启用=假, so the first 启用=假 in the file belongs to
    // site 2. Enabling site 2 must change only those bytes.
    const std::string off = G("启用=假"), on = G("启用=真");
    expected.replace(expected.find(off), off.size(), on);
    EXPECT_EQ(ReadAll(m_file), expected);
}

TEST_F(SiteEditCli, SettingsSetChangesTheRunSettingsOnly) {
    // Run-setting changes: each success must leave every site's keys as they were, and each
    // failure must leave the whole file as it was.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"settings", "set", "同步循环=真", "循环间隔秒=2.5", "同时站点数=12"}, 0, ""},
        {{"settings", "set", "先后独立=false", "启用全局更新数量=true", "全局更新数量=3"}, 0, ""},
        {{"settings", "set", "同步循环=真", "先后独立=假", "选择框完成关机=真",
          "选择框失败时重复尝试=假", "自动开启计划任务=真"},
         0,
         ""},
        {{"settings", "set", "同步循环=真", "先后独立=真"}, 2, "contradict"},
        {{"settings", "set", "同时站点数=5.5"}, 2, "同时站点数 takes a whole number"},
        {{"settings", "set", "循环间隔秒=soon"}, 2, "循环间隔秒 takes"},
        {{"settings", "set", "选择框完成关机=1"}, 2, "真/假"},
        {{"settings", "set", "导入路径=/x"}, 2, "unknown key \"导入路径\"; the keys are 同步循环"},
        {{"settings", "set", "域名=x"}, 2, "unknown key"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(m_file);
        WriteTwoSites();
        const std::string before = ReadAll(m_file);
        // Every site's key/value list before the command, compared one by one with the list
        // afterwards.
        const SiteList sitesBefore = Load();
        const auto result = Run(c.args);
        const std::string what = Joined(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << what << ": " << result.err;
        if (c.exitCode != 0) {
            EXPECT_EQ(ReadAll(m_file), before) << what;
            EXPECT_NE(result.err.find(c.err), std::string::npos) << what << ": " << result.err;
            continue;
        }
        const SiteList sitesAfter = Load();
        ASSERT_EQ(sitesAfter.size(), sitesBefore.size());
        for (std::size_t i = 0; i < sitesAfter.size(); ++i)
            EXPECT_EQ(SiteKeyValues(sitesAfter[i]), SiteKeyValues(sitesBefore[i])) << what;
    }
    // Every key at once, read back as start-up reads them.
    std::filesystem::remove(m_file);
    WriteTwoSites();
    // All the run keys but 同步循环 in one command; it is then read back through LoadBasicSettings, as
    // the program does at start.
    ASSERT_EQ(Run({"settings", "set", "循环间隔秒=2.5", "同时站点数=12", "先后独立=false",
                   "启用全局更新数量=true", "全局更新数量=3", "选择框完成关机=真",
                   "选择框失败时重复尝试=假", "自动开启计划任务=真"})
                  .exitCode,
              0);
    const BasicSettings s = Basic();
    EXPECT_TRUE(s.同步循环);
    EXPECT_FALSE(s.先后独立);
    EXPECT_EQ(s.循环间隔秒, "2.5");
    EXPECT_EQ(s.同时站点数, "12");
    EXPECT_TRUE(s.启用全局更新数量);
    EXPECT_EQ(s.全局更新数量, "3");
    EXPECT_TRUE(s.选择框完成关机);
    EXPECT_FALSE(s.选择框失败时重复尝试);
    ConfigStore store;
    store.Bind(Gbk(m_file), ConfigStore::BindMode::ReadOnly);
    // Checked by reading the raw value under 基本配置 rather than through Basic().
    EXPECT_EQ(store.ReadValue(G("基本配置"), G("自动开启计划任务")), G("真"));
    // Setting one mode true sets the other false.
    ASSERT_EQ(Run({"settings", "set", "先后独立=真"}).exitCode, 0);
    EXPECT_FALSE(Basic().同步循环);
    EXPECT_TRUE(Basic().先后独立);
}

// The JSON, read by a real parser and turned back into sites show's KEY=VALUE lines,
// gives those lines.
TEST_F(SiteEditCli, JsonReadsBackAsTheSavedKeys) {
#ifdef _WIN32
    GTEST_SKIP() << "the JSON is read back by the Linux python3";
#endif
    // Values that JSON must escape or carry: quotes, backslash, a tab, control bytes, CR LF in
    // 标签数据, a trailing backslash, the bytes 0x00 and 0xFF, a negative count and two floats.
    SiteList sites(2);
    sites[0].启用 = true;
    sites[0].域名 = "a.example";
    sites[0].用户 = G("用户\"甲\"");
    sites[0].密码 = "p\\w\t\x01\x1f";
    sites[0].标签数据 = G("甲\r\n乙");
    sites[0].文章目录 = G("C:\\文章\\");
    sites[0].分类数据 = std::string("\x00\xff", 2);
    sites[0].间隔秒1 = 0.01f;
    sites[0].标签数1 = -7;
    sites[1].域名 = "b.example";
    sites[1].别名类型 = 6;
    sites[1].间隔秒1 = 120.0f;
    {
        ConfigStore store;
        ASSERT_TRUE(store.Bind(Gbk(m_file)));
        // Row 0 selected; site 2 keeps the defaults apart from 别名类型 and 间隔秒1.
        ASSERT_TRUE(SaveAllSettings(store, BasicSettings{}, sites, 0));
    }
    // The script accepts one object or an array. It prints each site as KEY=VALUE lines followed
    // by "--", turning booleans into 真/假, CR LF in strings into the ┊*┊ separator, and other
    // values into their repr.
    const char* script =
        "import json, sys\n"
        "data = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "for site in (data if isinstance(data, list) else [data]):\n"
        "    for key, value in site.items():\n"
        "        if isinstance(value, bool): value = '真' if value else '假'\n"
        "        elif isinstance(value, str): value = value.replace('\\r\\n', '┊*┊')\n"
        "        else: value = repr(value)\n"
        "        sys.stdout.buffer.write((key + '=' + value + '\\n').encode('utf-8'))\n"
        "    print('--')\n";
    const auto scriptPath = m_dir / "lines.py";
    std::ofstream(scriptPath) << script;
    // Runs the command, saves its JSON, and feeds it to the script through the shell with quoted
    // paths; stderr goes into the same file, so a parse error shows in the failure message.
    auto Lines = [&](const std::vector<std::string>& args) {
        const auto json = Run(args);
        EXPECT_EQ(json.exitCode, 0) << json.err;
        std::ofstream(m_dir / "out.json", std::ios::binary) << json.out;
        const std::string command = "python3 " + ShellQuote(scriptPath.string()) + " " +
                                    ShellQuote((m_dir / "out.json").string()) + " >" +
                                    ShellQuote((m_dir / "lines").string()) + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadAll(m_dir / "lines") << json.out;
        return ReadAll(m_dir / "lines");
    };
    std::string expected;
    // The reference is the text output of show for each site, with "--" after each one, as the
    // script writes it.
    for (const char* n : {"1", "2"}) {
        const auto show = Run({"sites", "show", n, "--show-passwords"});
        ASSERT_EQ(show.exitCode, 0);
        expected += show.out + "--\n";
    }
    EXPECT_EQ(Lines({"sites", "list", "--format", "json", "--show-passwords"}), expected);
    // show 2 alone must match the part after the first separator, the second site's lines.
    EXPECT_EQ(Lines({"sites", "show", "2", "--format", "json", "--show-passwords"}),
              expected.substr(expected.find("--\n") + 3));
    const auto text = Run({"sites", "show", "1", "--format", "text", "--show-passwords"});
    // An explicit --format text gives the same bytes as the default format.
    EXPECT_EQ(text.out, expected.substr(0, expected.find("--\n")));
    const auto bad = Run({"sites", "list", "--format", "xml"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--format"), std::string::npos) << bad.err;

    // No sites: an empty array.
    std::filesystem::remove(m_file);
    ASSERT_EQ(Run({"settings", "init"}).exitCode, 0);
    // A freshly initialised file has no sites, and list prints an empty JSON array and a line end.
    EXPECT_EQ(Run({"sites", "list", "--format", "json"}).out, "[]\n");
}

// Passwords stay off the screen unless asked for, in every format; the empty one of a
// site without a password still shows as empty.
TEST_F(SiteEditCli, ListAndShowMaskPasswords) {
    WriteTwoSites();
    ConfigStore store;
    ASSERT_TRUE(store.Bind(Gbk(m_file)));
    // Blanks site 2's password, so the test can check that an empty password is shown as empty and
    // not masked.
    ASSERT_TRUE(store.WriteValue(G("站点序号_2"), G("密码"), ""));
    // Releases the file before the CLI commands below open it.
    store.Close();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> present, absent;
    };
    // For each command, the strings its stdout must contain and must not contain; a password is
    // masked as eight asterisks unless --show-passwords is given.
    const std::vector<Case> cases = {
        {{"sites", "show", "1"}, {"\n密码=********\n"}, {"pw1"}},
        {{"sites", "show", "2"}, {"\n密码=\n"}, {"********"}},
        {{"sites", "show", "1", "--format", "json"}, {"\"密码\":\"********\""}, {"pw1"}},
        {{"sites", "list", "--format", "json"},
         {"\"密码\":\"********\"", "\"密码\":\"\""},
         {"pw1"}},
        {{"sites", "list"}, {"a.example(admin)"}, {"pw1"}},
        {{"sites", "show", "1", "--show-passwords"}, {"\n密码=pw1\n"}, {"********"}},
        {{"sites", "list", "--format", "json", "--show-passwords"}, {"\"密码\":\"pw1\""}, {"*"}},
    };
    for (const auto& c : cases) {
        const auto result = Run(c.args);
        ASSERT_EQ(result.exitCode, 0) << Joined(c.args) << ": " << result.err;
        for (const auto& text : c.present)
            EXPECT_NE(result.out.find(text), std::string::npos) << Joined(c.args) << result.out;
        for (const auto& text : c.absent)
            EXPECT_EQ(result.out.find(text), std::string::npos) << Joined(c.args) << result.out;
    }
}

// "-" reads the password from standard input (no prompt off a terminal), so it is in
// neither the process list nor the shell history; the line end is not part of it.
TEST_F(SiteEditCli, AddReadsADashPasswordFromStandardInput) {
    struct Case {
        std::string input;
        int exitCode;
        std::string stored;  // 密码 of the new site
        std::string err;
    };
    // Only the first line is the password, with LF or CR LF removed. A bare line end gives an
    // empty password (exit 1), and no input at all exits 2.
    const std::vector<Case> cases = {
        {"s3cret\n", 0, "s3cret", ""},         {"s3cret\r\nmore\n", 0, "s3cret", ""},
        {"no line end", 0, "no line end", ""}, {"密码甲\n", 0, "密码甲", ""},
        {"\n", 1, "", "密码不能为空！"},       {"", 2, "", "no password on standard input"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(m_file);
        WriteTwoSites();
        // The input string is passed to the child as its standard input, which is not a terminal,
        // so no prompt is expected.
        const auto result =
            RunCli(m_dir, m_file, {"sites", "add", "c.example", "admin", "-"}, &c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.input << ": " << result.err;
        EXPECT_EQ(result.err.find("密码: "), std::string::npos) << "no prompt off a terminal";
        if (c.exitCode != 0) {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
            // A refused add leaves the list at two sites.
            EXPECT_EQ(Load().size(), 2u);
            continue;
        }
        EXPECT_EQ(Keys(3).at("密码"), c.stored) << c.input;
        // The password read from stdin must not be echoed on stdout.
        EXPECT_EQ(result.out.find(c.stored), std::string::npos) << result.out;
    }
}

// sites set N 密码=- reads the new password the same way; the other keys go on as given.
TEST_F(SiteEditCli, SetReadsADashPasswordFromStandardInput) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string stored;  // 密码 of site 1 afterwards
        std::string err;
    };
    // Only a value of exactly "-" reads stdin. On failure site 1 keeps pw1, and giving 密码=- twice
    // is refused before anything is read.
    const std::vector<Case> cases = {
        {{"密码=-"}, "n3w\n", 0, "n3w", ""},
        {{"用户=root", "密码=-"}, "甲乙\r\n", 0, "甲乙", ""},
        {{"密码=-x"}, "", 0, "-x", ""},  // only a lone dash reads
        {{"密码=-"}, "", 2, "pw1", "no password on standard input"},
        {{"密码=-"}, "\n", 1, "pw1", "密码不能为空！"},
        {{"密码=-", "密码=-"}, "a\nb\n", 2, "pw1", "密码=- may be given once"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(m_file);
        WriteTwoSites();
        std::vector<std::string> args = {"sites", "set", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunCli(m_dir, m_file, args, &c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << Joined(c.args) << ": " << result.err;
        // Checked in every case, so a failed set must also leave 密码 as it was.
        EXPECT_EQ(Keys(1).at("密码"), c.stored) << Joined(c.args);
        if (!c.err.empty()) {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        }
        if (c.exitCode == 0) {
            EXPECT_EQ(result.out.find(c.stored), std::string::npos) << result.out;
        }
    }
}

// A site on plain http sends its admin password in clear: sites add and sites show say so
// once, on stderr (the output stays as it was), and still do what they were asked.
TEST_F(SiteEditCli, PlainHttpSitesGetANoteNotARefusal) {
    struct Case {
        std::vector<std::string> args;
        bool note;
    };
    const std::vector<Case> cases = {
        {{"sites", "add", "c.example", "admin", "pw"}, true},
        {{"sites", "add", "http://d.example/", "admin", "pw"}, true},
        {{"sites", "add", "HTTPS://e.example", "admin", "pw"}, false},
        {{"sites", "show", "1"}, true},
        {{"sites", "show", "1", "--format", "json"}, true},
        {{"sites", "show", "5"}, false},
        {{"sites", "list"}, false},
    };
    // Written once: each add appends, so c.example, d.example and e.example become sites 3, 4 and
    // 5. That makes "show 5" the https site, which gets no note, and makes site 3 c.example in the
    // last check.
    WriteTwoSites();
    const std::string note = "is on plain http: its admin password is sent in clear";
    for (const auto& c : cases) {
        const auto result = Run(c.args);
        EXPECT_EQ(result.exitCode, 0) << Joined(c.args) << ": " << result.err;
        // The note goes to stderr at most once, and stdout must never contain it.
        const auto at = result.err.find(note);
        EXPECT_EQ(at != std::string::npos, c.note) << Joined(c.args) << ": " << result.err;
        if (c.note) {
            EXPECT_EQ(result.err.find(note, at + 1), std::string::npos) << result.err;
        }
        EXPECT_EQ(result.out.find(note), std::string::npos);
    }
    EXPECT_NE(Run({"sites", "show", "3"}).err.find("site 3 (c.example)"), std::string::npos);
}

#ifndef _WIN32
// Ctrl-C at the password prompt of a terminal ends the program as Ctrl-C does, and the
// terminal echoes again; while it waits with the password it can leave no core file.
TEST_F(SiteEditCli, CtrlCAtThePasswordPromptGivesTheEchoBack) {
    WriteTwoSites();
    // Opens a pseudo-terminal; the child uses its other end as its terminal, while the test reads
    // and writes through `master`.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    const std::string settings = m_file.string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setsid();
        const int tty = ::open(terminal.c_str(), O_RDWR);  // the controlling terminal
        // Standard input, output and error all go to the terminal, so the password prompt reads
        // from a tty.
        for (int fd = 0; fd <= 2; ++fd) ::dup2(tty, fd);
        ::execl(kCliProgram.c_str(), "qingluan-cli", "--settings", settings.c_str(), "sites", "add",
                "c.example", "admin", "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // O_NOCTTY: the test opens the same terminal only to read its modes, and must not take it as
    // its own controlling terminal.
    const int tty = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(tty, 0);
    termios mode{};
    bool silent = false;
    // Polls for up to 1000 rounds of 10 ms, draining the child's output so its writes cannot
    // block, until echo is off, which means the child is waiting at the prompt.
    for (int i = 0; i < 1000 && !silent; ++i) {
        char bytes[256];
        pollfd wait{master, POLLIN, 0};
        // Stops early if reading from the master fails.
        if (::poll(&wait, 1, 10) > 0 && ::read(master, bytes, sizeof bytes) < 0) break;
        silent = ::tcgetattr(tty, &mode) == 0 && !(mode.c_lflag & ECHO);
    }
    ASSERT_TRUE(silent) << "no prompt without echo";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Reads the child's resource limits from /proc while it waits with the password.
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    bool noCore = false;
    while (std::getline(limits, line))
        if (line.starts_with("Max core file size"))  // soft and hard limit
            noCore = std::regex_search(line, std::regex("size +0 +0 "));
    EXPECT_TRUE(noCore) << line;
#endif
    // Types Ctrl-C; the terminal turns it into SIGINT for the child, which is the foreground
    // process.
    ASSERT_EQ(::write(master, "\x03", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child must end by SIGINT itself, not by a normal exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    ASSERT_EQ(::tcgetattr(tty, &mode), 0);
    // Echo must be back on after the child has gone.
    EXPECT_TRUE(mode.c_lflag & ECHO);
    ::close(tty);
    ::close(master);
    // Interrupting the add leaves the file with its two sites.
    EXPECT_EQ(Load().size(), 2u);
}
#endif

// A settings file left open to other users (unpacked 0644) is narrowed by the first
// command that loads it, which says so once; the next one has nothing to say.
TEST_F(SiteEditCli, ASaveNarrowsAFileOpenToOthersAndSaysSoOnce) {
    if (!test_env::kFileModes) GTEST_SKIP() << "Windows files have no permission bits";
    WriteTwoSites();
    // A file under inibin beside the settings is also set to 0644 and must be narrowed along with
    // them.
    std::filesystem::create_directories(m_dir / "inibin");
    std::ofstream(m_dir / "inibin" / "x-y.ibn") << "z";
    std::filesystem::permissions(m_file, std::filesystem::perms(0644));
    std::filesystem::permissions(m_dir / "inibin" / "x-y.ibn", std::filesystem::perms(0644));
    // The first command that loads the 0644 files narrows both to 0600 and says so exactly once on
    // stderr.
    auto result = Run({"settings", "set", "先后独立=真"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ModeOf(m_file), kOwnerOnly);
    EXPECT_EQ(ModeOf(m_dir / "inibin" / "x-y.ibn"), kOwnerOnly);
    const std::string said = "was open to other users";
    const auto first = result.err.find(said);
    EXPECT_NE(first, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(said, first + 1), std::string::npos) << result.err;
    // Now that the file is 0600, a second change has nothing to report.
    result = Run({"settings", "set", "先后独立=假"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find(said), std::string::npos) << result.err;
    // Commands that only read the passwords narrow the file as well, and say so.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"sites", "list"},
                                                 {"sites", "show", "1"},
                                                 {"scan", "--site", "1"}}) {
        // Reset to 0644 before each command, so each one has to narrow the file and report it.
        std::filesystem::permissions(m_file, std::filesystem::perms(0644));
        result = Run(args);
        EXPECT_EQ(ModeOf(m_file), kOwnerOnly) << args[1];
        EXPECT_NE(result.err.find(said), std::string::npos) << args[1] << result.err;
    }
}

}  // namespace
