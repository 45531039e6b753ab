#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/platform/paths.h"
#include "emlog/http_client.h"
#include "emlog/site_http.h"
#include "sandbox/sandbox_server.h"
#include "settings/site_config.h"
#include "test_env.h"

// A sandbox serving a test's sites on 127.0.0.1, and a data folder of the test's own for
// what the client writes there (the login failure page).
class SandboxSitesTest : public ::testing::Test {
protected:
    // `name` tells the data folders of concurrent test programs apart.
    void StartSandbox(const sandbox::ServerOptions& options, const std::string& name) {
        m_server = std::make_unique<sandbox::SandboxServer>(options);
        ASSERT_TRUE(m_server->Start());
        m_folder = std::filesystem::temp_directory_path() /
                   ("qingluan-" + name + "-" + std::to_string(test_env::ProcessId()));
        std::filesystem::create_directories(m_folder);
        platform::SetDataFolder(m_folder.string());
    }

    void TearDown() override {
        if (m_server) m_server->Stop();
        std::filesystem::remove_all(m_folder);
    }

    std::unique_ptr<sandbox::SandboxServer> m_server;
    std::filesystem::path m_folder;
};

// The record of sandbox site `index` as its lines in these tests write it (admin / pw),
// with time limits short enough that a stalled answer fails the test soon.
inline SiteConfig SandboxSite(const sandbox::SandboxServer& server, std::size_t index) {
    SiteConfig site;
    site.启用 = true;
    site.域名 = server.Domain(index);
    site.后台 = server.AdminDir(index);
    site.用户 = "admin";
    site.密码 = "pw";
    HttpLimits limits;
    limits.completeMs = 5000;
    limits.receiveMs = 3000;
    SiteHttp(site).SetLimits(limits);
    return site;
}
