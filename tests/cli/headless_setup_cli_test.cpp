// A group of sites set up from nothing on the command line and run against the loopback
// sandbox: init, add, set, run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "cli/cli_runner.h"
#include "sandbox/sandbox_server.h"

namespace {

class HeadlessSetupCli : public ::testing::Test {
protected:
    void SetUp() override {
        // This is set before any command runs, because the run below is given no --no-shutdown
        // flag.
        test_env::SetVariable("QINGLUAN_NO_SHUTDOWN", "1");
        m_dir = std::filesystem::temp_directory_path() /
                ("qingluan-cli-h-" + std::to_string(test_env::ProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        sandbox::ServerOptions options;
        sandbox::SiteOptions first;
        first.prefix = "blog1";
        sandbox::SiteOptions second;
        second.prefix = "blog2";
        second.charset = sandbox::SiteCharset::Gbk;
        // The second site differs in charset, admin folder and password, and the add command below
        // must repeat each of these values.
        second.adminDir = "manage";
        second.password = "second";
        options.sites = {first, second};
        m_server = std::make_unique<sandbox::SandboxServer>(options);
        ASSERT_TRUE(m_server->Start());
    }
    void TearDown() override {
        m_server->Stop();
        std::filesystem::remove_all(m_dir);
    }

    // `count` articles whose first line is their title.
    std::string Articles(const std::string& name, int count) const {
        const auto folder = m_dir / name;
        std::filesystem::create_directories(folder);
        for (int k = 1; k <= count; ++k)
            std::ofstream(folder / test_env::Utf8Path("文章" + std::to_string(k) + ".txt"))
                << name << "标题" << k << "\n正文内容。\n";
        // A .md file sits beside the articles. With 文件过滤=*.txt it must be skipped, so the totals
        // stay at 3 and 2.
        std::ofstream(folder / test_env::Utf8Path("说明.md")) << "not an article\n";
        return folder.string();
    }

    std::filesystem::path m_dir;
    std::unique_ptr<sandbox::SandboxServer> m_server;
};

TEST_F(HeadlessSetupCli, InitAddSetAndRun) {
    const auto settings = m_dir / test_env::Utf8Path("岚舟·青鸾助手.ini");
    // Every command must exit 0; on failure, the joined words tell which command it was.
    auto cli = [&](const std::vector<std::string>& args) {
        const auto result = RunCli(m_dir, settings, args);
        std::string words;  // `run` has no second word
        for (const auto& arg : args) words += arg + " ";
        EXPECT_EQ(result.exitCode, 0) << words << ": " << result.err;
        return result;
    };
    cli({"settings", "init"});
    // The first domain is given as a full URL with a trailing slash and the second as a bare host,
    // so both spellings must be accepted.
    cli({"sites", "add", "http://" + m_server->Domain(0) + "/", "admin", "admin888"});
    // The second site starts from the first (the shown one): its own values are given.
    cli({"sites", "add", m_server->Domain(1), "admin", "second", "编码=GBK", "后台=manage"});
    const std::string one = Articles("one", 3);
    const std::string two = Articles("two", 2);
    for (const auto& [n, folder] : {std::pair{"1", one}, std::pair{"2", two}})
        cli({"sites", "set", n, "文章目录=" + folder, "文件过滤=*.txt", "间隔秒1=0",
             "首行标题=真"});
    cli({"settings", "set", "同时站点数=2"});

    const auto run = cli({"run"});
    // The summary counts all five articles: three from the one folder and two from the two folder.
    EXPECT_NE(run.out.find("更新完成！总更新了 5 篇文章"), std::string::npos) << run.out;
    const auto first = m_server->Posts(0);
    const auto second = m_server->Posts(1);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 2u);
    // rfind with position 0 is a starts-with test; it shows that the first line of each file
    // became the title.
    EXPECT_EQ(first[0].title.rfind("one标题", 0), 0u) << first[0].title;
    EXPECT_EQ(second[0].title.rfind("two标题", 0), 0u) << second[0].title;
    // No failed login on the second server shows that its password, second, was kept even though
    // the new site starts from the first one.
    EXPECT_EQ(m_server->Counters(1).failedLogins, 0);
}

}  // namespace
