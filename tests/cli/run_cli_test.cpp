// qingluan-cli run against an in-process sandbox: arguments, --sites, the log file and
// the signals that stop a run.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli_runner.h"
#include "core/charset.h"
#include "core/platform/file_lock.h"
#include "sandbox/sandbox_server.h"
#include "sandbox_cli_fixture.h"

namespace {

using RunCliTest = SandboxCliTest;

#ifndef _WIN32
// A run started in the background is under way once both sites have an article (10 s at most).
void WaitUntilBothSitesPosted(const sandbox::SandboxServer& server) {
    for (int i = 0; i < 500 && (server.Posts(0).empty() || server.Posts(1).empty()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

#endif

TEST_F(RunCliTest, BadArgumentsAndMissingSettings) {
    const auto settings = WriteSettings("0");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"run", "--mode", "fast"},
                                                 {"run", "--scan", "x"},
                                                 {"run", "--sites", "3"},
                                                 {"run", "--sites", "1,x"},
                                                 {"run", "extra"}}) {
        const auto result = RunCli(m_dir, settings, args);
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_TRUE(result.out.empty());
    }
    EXPECT_NE(RunCli(m_dir, m_dir / "missing.ini", {"run"}).exitCode, 0);
    EXPECT_EQ(m_server->TotalRequests(), 0);
}

TEST_F(RunCliTest, SitesPickTheRunWithoutSavingAndTheLogFileMatches) {
    const auto settings = WriteSettings("0", true);
    const std::string before = ReadAll(settings);
    const auto result =
        RunCli(m_dir, settings, {"run", "--mode", "sync", "--sites", "2", "--no-shutdown"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(m_server->Posts(0).empty());
    EXPECT_EQ(m_server->Posts(1).size(), 4u);
    EXPECT_EQ(ReadAll(settings), before);  // --sites is this run's only, and no save
    EXPECT_NE(result.out.find("更新前的准备工作已就绪"), std::string::npos);
    EXPECT_NE(result.out.find("更新完成！总更新了 4 篇文章，更新耗费 "), std::string::npos);
    EXPECT_EQ(result.out.find("距离关机"), std::string::npos);
    // stdout rows are the log file's lines, in UTF-8.
    std::filesystem::path log;
    for (const auto& entry :
         std::filesystem::directory_iterator(m_dir / test_env::Utf8Path("日志")))
        log = entry.path();
    std::string file = charset::GbkToUtf8(ReadAll(log));
    std::string lines;
    for (char c : file)
        if (c != '\r') lines += c;
    EXPECT_EQ(result.out.substr(0, lines.size()), lines);
}

// The exit code tells cron whether a site was given up: a login that fails or a missing
// article folder make it 1, a folder that the run emptied does not.
TEST_F(RunCliTest, ExitCodeSaysWhetherASiteWasGivenUp) {
    struct Case {
        const char* name;
        void (*spoil)(std::string& ini, const std::filesystem::path& dir);
        int exitCode;
    };
    const Case cases[] = {
        {"both sites post", [](std::string&, const std::filesystem::path&) {}, 0},
        {"wrong password",
         [](std::string& ini, const std::filesystem::path&) {
             ini.replace(ini.find("admin888"), 8, "wrong");
         },
         1},
        {"no article folder",
         [](std::string&, const std::filesystem::path& dir) {
             std::filesystem::remove_all(dir / "a2");
         },
         1},
        {"emptied article folder",
         [](std::string&, const std::filesystem::path& dir) {
             for (int k = 1; k <= 4; ++k)
                 std::filesystem::remove(dir / "a2" /
                                         test_env::Utf8Path("文章" + std::to_string(k) + ".txt"));
         },
         0},
    };
    for (const auto& c : cases) {
        const auto settings = WriteSettings("0");
        std::string ini = ReadAll(settings);
        c.spoil(ini, m_dir);
        std::ofstream(settings, std::ios::binary) << ini;
        const auto result = RunCli(m_dir, settings, {"run", "--no-shutdown"});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
        EXPECT_NE(result.out.find("更新完成！总更新了 "), std::string::npos) << c.name;
    }
    // The log files name every site and user, the failure page echoes the login answer:
    // both the owner's alone, whatever the umask.
    constexpr auto kOwnerOnly =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    auto modeOf = [](const std::filesystem::path& path) {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
    };
    for (const auto& entry :
         std::filesystem::directory_iterator(m_dir / test_env::Utf8Path("日志")))
        if (test_env::kFileModes) {
            EXPECT_EQ(modeOf(entry.path()), kOwnerOnly) << entry.path();
        }
    const auto failurePage = m_dir / test_env::Utf8Path("登录失败.htm");
    ASSERT_TRUE(std::filesystem::exists(failurePage));
    if (test_env::kFileModes) {
        EXPECT_EQ(modeOf(failurePage), kOwnerOnly);
    }
}

#ifdef _WIN32
TEST_F(RunCliTest, SignalsStopTheRunWithItsSummary) {
    GTEST_SKIP() << "a run in the background is stopped by SIGTERM; Windows has no such signal";
}
#else
// SIGTERM is the stop button: the summary is still written; a second one changes nothing.
TEST_F(RunCliTest, SignalsStopTheRunWithItsSummary) {
    const auto settings = WriteSettings("30");
    const auto out = m_dir / "out";
    const pid_t pid = StartCli(settings, {"run"}, out);
    ASSERT_GE(pid, 0);
    // Wait until both sites posted their first article, then stop twice.
    WaitUntilBothSitesPosted(*m_server);
    ::kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadAll(out);
    EXPECT_NE(text.find("已停止更新，本次成功更新 1 篇"), std::string::npos) << text;
    EXPECT_NE(text.find("实际更新 1 篇（设置更新 4 篇，读取文章数 4 篇）"), std::string::npos);
    EXPECT_NE(text.find("更新完成！总更新了 2 篇文章"), std::string::npos);
    EXPECT_EQ(m_server->Posts(0).size() + m_server->Posts(1).size(), 2u);
}

// With 选择框完成关机 the countdown runs on the terminal and a signal stops it; the save
// before it keeps the settings as they were, not this run's --mode and --sites, and keeps
// the selected row.
TEST_F(RunCliTest, CountdownStopsOnASignalAndTheSaveKeepsTheStoredChoices) {
    const auto settings = WriteSettings("0", true);
    const auto out = m_dir / "out";
    const pid_t pid = StartCli(settings, {"run", "--mode", "sync", "--sites", "2"}, out);
    ASSERT_GE(pid, 0);
    for (int i = 0; i < 500 && ReadAll(out).find("距离关机还有 29 秒") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadAll(out);
    EXPECT_NE(text.find("更新完毕，准备关机..\n距离关机还有 30 秒\n距离关机还有 29 秒\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("已停止关机倒计时！"), std::string::npos);
    EXPECT_EQ(text.find("更新完成！"), std::string::npos);
    EXPECT_EQ(m_server->Posts(1).size(), 4u);
    const std::string saved = charset::GbkToUtf8(ReadAll(settings));
    EXPECT_NE(saved.find("同步循环=假"), std::string::npos) << saved;
    EXPECT_NE(saved.find("先后独立=真"), std::string::npos);
    EXPECT_EQ(saved.find("启用=假"), std::string::npos);
    EXPECT_NE(saved.find("现行项=1\r\n"), std::string::npos);  // the selected row stays
}

// One run per settings file: a second `run` while the first posts refuses with exit 1 and
// sends nothing; the first is not disturbed.
TEST_F(RunCliTest, SecondRunOnTheSameSettingsFileExitsWithOne) {
    const auto settings = WriteSettings("30");
    const auto out = m_dir / "out";
    const pid_t pid = StartCli(settings, {"run"}, out);
    ASSERT_GE(pid, 0);
    WaitUntilBothSitesPosted(*m_server);
    // The first run's requests after its posts (the check that follows one) are over
    // once the count holds still; it then waits 30 s before the next article.
    auto requests = m_server->TotalRequests();
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto now = m_server->TotalRequests();
        if (now == requests && i >= 4) break;
        requests = now;
    }
    // The same file through a link, or a link to its folder, is the same file.
    const auto linkFolder = m_dir / "link-folder";
    std::filesystem::create_directory_symlink(m_dir, linkFolder);
    std::filesystem::create_symlink(settings, m_dir / "link.ini");
    for (const auto& name : {settings, m_dir / "link.ini", linkFolder / settings.filename()}) {
        const auto second = RunCli(m_dir, name, {"run", "--no-shutdown"});
        EXPECT_EQ(second.exitCode, 1) << name;
        EXPECT_NE(second.err.find("同一个设置文件的另一次站群更新正在进行"), std::string::npos)
            << second.err;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir / "link.run.lock"));
    EXPECT_EQ(m_server->TotalRequests(), requests);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(m_server->Posts(0).size() + m_server->Posts(1).size(), 2u);
}

// Run by another user (root on a user's settings), every command refuses before it makes
// anything: a lock, journal or log folder of root's would lock the owner out for good.
TEST_F(RunCliTest, AnotherUsersSettingsFileIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const auto settings = WriteSettings("0");
    ASSERT_EQ(::chown(settings.c_str(), 12345, 12345), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"run", "--no-shutdown"},
                                                 {"sites", "list"},
                                                 {"login", "--site", "1"},
                                                 {"history"}}) {
        const auto result = RunCli(m_dir, settings, args);
        EXPECT_EQ(result.exitCode, 1) << args[0];
        EXPECT_NE(result.err.find("belongs to uid 12345: run qingluan-cli as that user"),
                  std::string::npos)
            << result.err;
        EXPECT_TRUE(result.out.empty());
    }
    EXPECT_EQ(m_server->TotalRequests(), 0);
    for (const char* made :
         {"岚舟·青鸾助手.run.lock", "岚舟·青鸾助手.journal.db", "日志", "登录失败.htm"})
        EXPECT_FALSE(std::filesystem::exists(m_dir / test_env::Utf8Path(made))) << made;
    ASSERT_EQ(::chown(settings.c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_EQ(RunCli(m_dir, settings, {"run", "--no-shutdown"}).exitCode, 0);
}

// The closing save before the countdown keeps what other commands changed during the run:
// a site added and a site's key set stay, nothing of the list loaded at the start returns.
TEST_F(RunCliTest, ClosingSaveKeepsSitesEditedDuringTheRun) {
    const auto settings = WriteSettings("30", true);
    const auto out = m_dir / "out";
    const pid_t pid = StartCli(settings, {"run"}, out);
    ASSERT_GE(pid, 0);
    WaitUntilBothSitesPosted(*m_server);
    ASSERT_EQ(RunCli(m_dir, settings, {"sites", "add", "new.example", "u", "p"}).exitCode, 0);
    ASSERT_EQ(RunCli(m_dir, settings, {"sites", "set", "1", "用户=changed"}).exitCode, 0);
    ::kill(pid, SIGTERM);  // stops the run; its save follows, then the countdown
    for (int i = 0; i < 500 && ReadAll(out).find("距离关机还有 30 秒") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string saved = charset::GbkToUtf8(ReadAll(settings));
    EXPECT_NE(saved.find("站点数=3"), std::string::npos) << saved;
    EXPECT_NE(saved.find("域名=new.example"), std::string::npos) << saved;
    EXPECT_NE(saved.find("用户=changed"), std::string::npos) << saved;
    EXPECT_NE(saved.find("同步循环=假"), std::string::npos) << saved;
}
#endif

// history shows what the runs sent, as text or JSON, for one site or all; bad options
// are refused.
TEST_F(RunCliTest, HistoryListsThePublishJournal) {
    const auto settings = WriteSettings("0");
    EXPECT_EQ(RunCli(m_dir, settings, {"history"}).out, "");  // no journal yet
    ASSERT_EQ(RunCli(m_dir, settings, {"run", "--no-shutdown"}).exitCode, 0);
    const auto text = RunCli(m_dir, settings, {"history"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 8);
    // Each published article's address on its site, by the id its hidden draft was given.
    EXPECT_NE(text.out.find("(admin)\t已发布\t文章1\thttp://"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("/?post="), std::string::npos) << text.out;
    const auto json = RunCli(m_dir, settings, {"history", "--site", "2", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out.find(m_server->Domain(0) + "\""), std::string::npos);
    EXPECT_NE(json.out.find("\"outcome\":\"confirmed\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"title\":\"文章4\""), std::string::npos) << json.out;
    const auto since = RunCli(m_dir, settings, {"history", "--since", "2999-01-01"});
    EXPECT_EQ(since.out, "");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"history", "--since", "yesterday"},
          {"history", "--site", "3"},
          {"history", "--format", "xml"}})
        EXPECT_EQ(RunCli(m_dir, settings, args).exitCode, 2) << args.back();
}

// An attempt the program could not settle is settled by hand or forgotten, never while a
// run holds the settings file.
TEST_F(RunCliTest, HistorySettleAndForget) {
    const auto settings = WriteSettings("0");
    ASSERT_EQ(RunCli(m_dir, settings, {"run", "--no-shutdown"}).exitCode, 0);
    const auto json = RunCli(m_dir, settings, {"history", "--format", "json"}).out;
    const auto at = json.find("\"attempt\":");
    ASSERT_NE(at, std::string::npos) << json;
    const std::string id = std::to_string(std::stoll(json.substr(at + 10)));

    const auto settled = RunCli(m_dir, settings, {"history", "settle", id, "failed"});
    EXPECT_EQ(settled.exitCode, 0) << settled.err;
    EXPECT_NE(RunCli(m_dir, settings, {"history"}).out.find(id + "\t"), std::string::npos);
    EXPECT_NE(RunCli(m_dir, settings, {"history"}).out.find("未发布（手动）"), std::string::npos);
    EXPECT_EQ(RunCli(m_dir, settings, {"history", "settle", id, "maybe"}).exitCode, 2);
    EXPECT_EQ(RunCli(m_dir, settings, {"history", "settle", "999999", "published"}).exitCode, 1);

    {
        platform::FileLock run;  // another process's run of the same file
        std::string lock = settings.string();
        lock = lock.substr(0, lock.size() - 4) + ".run.lock";
        ASSERT_EQ(run.Acquire(charset::Utf8ToGbk(lock), true), platform::FileLock::Result::Locked);
        const auto refused = RunCli(m_dir, settings, {"history", "forget", id});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("a run of this settings file is going on"), std::string::npos);
    }
    EXPECT_EQ(RunCli(m_dir, settings, {"history", "forget", id}).exitCode, 0);
    const std::string left = RunCli(m_dir, settings, {"history"}).out;
    EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 7);
}

}  // namespace
