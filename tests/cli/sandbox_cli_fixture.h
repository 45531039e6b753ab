/*
 * Gives each test a loopback sandbox with two sites and a folder of its own, then writes a GBK
 * settings file that points at those sites and at local article folders. It can also start
 * qingluan-cli in the background on that file. SetUp must start the server before WriteSettings
 * runs, because WriteSettings reads each site's domain from the server. StartCli only needs the
 * path that WriteSettings returns. TearDown stops the server and deletes the folder, so nothing
 * carries over to the next test.
 */
#pragma once

// A loopback sandbox with two sites, their settings file and article folders in a folder
// of the test's own, and qingluan-cli started on them in the background.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/charset.h"
#include "sandbox/sandbox_server.h"
#include "test_env.h"

class SandboxCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set in the test process before any child is forked, so every qingluan-cli started later
        // inherits it.
        test_env::SetVariable("QINGLUAN_NO_SHUTDOWN", "1");
        // The process id, suite name and test name together keep parallel runs and different tests
        // out of each other's folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("qingluan-cli-" + std::to_string(test_env::ProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left behind by an earlier run that had the same process id and test
        // name.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        sandbox::ServerOptions options;
        // Makes sites "blog1" and "blog2"; WriteSettings asks the server for their domains by
        // zero-based index.
        for (int i = 1; i <= 2; ++i) {
            sandbox::SiteOptions site;
            site.prefix = "blog" + std::to_string(i);
            options.sites.push_back(site);
        }
        m_server = std::make_unique<sandbox::SandboxServer>(options);
        // A failed start ends the test here, but gtest still calls TearDown, which stops the
        // server and removes the folder.
        ASSERT_TRUE(m_server->Start());
    }
    void TearDown() override {
        m_server->Stop();
        std::filesystem::remove_all(m_dir);
    }

    // Two sites of 4 articles each; `pause` seconds between articles.
    std::filesystem::path WriteSettings(const std::string& pause, bool shutdown = false) {
        // Built as UTF-8 with bare line feeds and converted only at the end; `shutdown` picks the
        // value written for 选择框完成关机.
        std::string ini = "[基本配置]\n同步循环=假\n先后独立=真\n同时站点数=5\n选择框完成关机=" +
                          std::string(shutdown ? "真" : "假") +
                          "\n[站点配置]\n站点数=2\n现行项=1\n";
        // Site i gets folder "a<i>" holding four .txt articles, so the two sites have eight
        // articles in all.
        for (int i = 1; i <= 2; ++i) {
            const auto folder = m_dir / ("a" + std::to_string(i));
            std::filesystem::create_directories(folder);
            for (int k = 1; k <= 4; ++k)
                std::ofstream(folder / test_env::Utf8Path("文章" + std::to_string(k) + ".txt"))
                    << "正文内容。\n";
            // Site i points at the sandbox domain of index i-1 and at its own article folder;
            // `pause` goes into 间隔秒1 unchanged.
            ini += "[站点序号_" + std::to_string(i) +
                   "]\n启用=真\n用户=admin\n密码=admin888\n域名=" +
                   m_server->Domain(static_cast<std::size_t>(i - 1)) +
                   "\n编码=0\n后台=admin\n文件过滤=*.txt\n间隔秒1=" + pause +
                   "\n文章目录=" + folder.string() + "\n";
        }
        std::string crlf;
        // Turns every line feed into CR LF, for example "a\nb" into "a\r\nb", before the text is
        // converted to GBK.
        for (char c : ini) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        const auto path = m_dir / test_env::Utf8Path("岚舟·青鸾助手.ini");
        // Binary mode, so the stream adds no line-end translation of its own.
        std::ofstream(path, std::ios::binary) << charset::Utf8ToGbk(crlf);
        return path;
    }

#ifndef _WIN32
    // qingluan-cli --settings <settings> <args…> in the background, stdout into `out`.
    static pid_t StartCli(const std::filesystem::path& settings,
                          const std::vector<std::string>& args, const std::filesystem::path& out) {
        // The child takes the branch below and never returns, because execv replaces it or _exit
        // ends it; the parent gets the pid, or -1 if fork failed.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only standard output goes to `out`, truncated first; standard error stays on the
            // test's own stream.
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            // The arguments become: program name, --settings, the settings path, then the caller's
            // arguments in order.
            std::vector<std::string> all = {"qingluan-cli", "--settings", settings.string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            // These pointers point into `all`, which stays alive until execv has copied the
            // arguments; the terminating nullptr is required by execv.
            for (auto& arg : all) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(QINGLUAN_BINARY_DIR "/src/qingluan-cli", argv.data());
            ::_exit(127);
        }
        // Only the parent gets here; the caller must wait for this pid and reap it.
        return pid;
    }
#endif

    std::filesystem::path m_dir;
    std::unique_ptr<sandbox::SandboxServer> m_server;
};
