// qingluan-cli login and publish against a loopback sandbox, run as a user runs them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "core/charset.h"
#include "core/platform/paths.h"
#include "sandbox/sandbox_server.h"
#include "settings/config_store.h"
#include "settings/site_records.h"

namespace {

// Each test starts a loopback sandbox with six sites at server indexes 0 to 5: UTF-8, GBK, pro,
// pro with a sign-in captcha, pro behind a login code, and a site that redirects to a www host.
// TearDown stops the server before it removes the folder.
class EmlogCli : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("qingluan-cli-e-" + std::to_string(test_env::ProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Anything an earlier run left in the folder is removed first, so a file such as 登录失败.htm
        // is there only when this test makes it.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "articles");
        sandbox::ServerOptions options;
        // The UTF-8 and GBK sites differ only in prefix and charset; both carry the same two
        // categories, so a post filed under 分类ID 2 lands on each.
        for (const auto charset : {sandbox::SiteCharset::Utf8, sandbox::SiteCharset::Gbk}) {
            sandbox::SiteOptions site;
            site.prefix = charset == sandbox::SiteCharset::Utf8 ? "u8" : "gbk";
            site.charset = charset;
            site.categories = {{1, "技术", "", 0}, {2, "PHP笔记", "", 1}};
            options.sites.push_back(site);
        }
        // The loop order puts the plain pro site at index 2 and the captcha site at index 3;
        // LastToken(2), Posts(2) and the site numbers below rely on this.
        for (const bool captcha : {false, true}) {
            sandbox::SiteOptions site;
            site.prefix = captcha ? "captcha" : "pro";
            site.pro = true;
            site.loginCaptcha = captcha;
            site.apiKey = "k1";  // its REST API on
            site.categories = {{1, "技术", "", 0}, {2, "PHP笔记", "", 1}};
            options.sites.push_back(site);
        }
        sandbox::SiteOptions hidden;  // index 4: pro behind a login code
        hidden.prefix = "hidden";
        hidden.pro = true;
        hidden.loginCode = "Ab12cd34";
        options.sites.push_back(hidden);
        sandbox::SiteOptions moved;  // index 5: 5.x whose server sends everyone to www
        moved.prefix = "moved";
        moved.canonicalHost = "www.localhost";
        options.sites.push_back(moved);
        m_server = std::make_unique<sandbox::SandboxServer>(options);
        // An ASSERT in SetUp ends the test at once if the server cannot start, so no test talks to
        // a dead port.
        ASSERT_TRUE(m_server->Start());
    }
    void TearDown() override {
        m_server->Stop();
        std::filesystem::remove_all(m_dir);
    }

    // Site 1 is the UTF-8 sandbox site, site 2 the GBK one, site 3 a wrong password, site 4
    // an emlog pro site and site 5 one with its sign-in captcha on.
    void WriteSites() const {
        // Site numbers on the command line start at 1. The indexes {0, 1, 0, 2, 3} make site 1
        // point at server 0, site 2 at server 1, site 3 at server 0 again, and so on.
        SiteList sites;
        for (std::size_t index : {0, 1, 0, 2, 3}) {
            SiteConfig site;
            site.启用 = true;
            site.域名 = m_server->Domain(index);
            site.后台 = m_server->AdminDir(index);
            site.编码 = index == 1 ? 1 : 0;
            site.用户 = "admin";
            // The third record is built while two are already pushed, so it gets the wrong
            // password. That is why site 3 points at the UTF-8 server yet fails to log in.
            site.密码 = sites.size() == 2 ? "wrong" : "admin888";
            site.文章目录 = *platform::GbkPath(m_dir / "articles");
            // Three tags are joined by CRLF and stored as GBK, and both tag counts are 3, so each
            // publish is expected to carry exactly three tags.
            site.标签数据 = charset::Utf8ToGbk("C&C\r\na=b\r\n中文标签");
            site.标签数1 = 3;
            site.标签数2 = 3;
            site.分类ID = "2";
            site.首行标题 = true;
            sites.push_back(site);
        }
        ConfigStore store;
        // The records are saved through the library rather than the CLI, so each test starts from
        // a settings file that no CLI command has touched.
        ASSERT_TRUE(store.Bind(*platform::GbkPath(m_dir / "settings.ini")));
        ASSERT_TRUE(SaveSiteRecords(store, sites, -1));
    }

    CliResult Run(const std::vector<std::string>& args) const {
        return RunCli(m_dir, m_dir / "settings.ini", args);
    }

    std::filesystem::path m_dir;
    std::unique_ptr<sandbox::SandboxServer> m_server;
};

TEST_F(EmlogCli, LoginReportsTheTokenOrTheFailure) {
    WriteSites();
    // Site 2 is server index 1, so its token is read from LastToken(1).
    auto result = Run({"login", "--site", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("login succeeded"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("token: " + m_server->LastToken(1)), std::string::npos) << result.out;

    result = Run({"login", "--site", "3"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("login failed"), std::string::npos) << result.out;
    // The failed answer is kept beside the settings file.
    EXPECT_TRUE(std::filesystem::exists(m_dir / test_env::Utf8Path("登录失败.htm")));

    // Usage mistakes exit 2, unlike the exit 1 of a failed login. The cases are: no --site, a 0 or
    // out-of-range number, a non-number, and publish with no file.
    for (const auto& args : std::vector<std::vector<std::string>>{{"login"},
                                                                  {"login", "--site", "0"},
                                                                  {"login", "--site", "9"},
                                                                  {"login", "--site", "x"},
                                                                  {"publish", "--site", "1"}}) {
        result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_FALSE(result.err.empty()) << args.back();
    }
}

TEST_F(EmlogCli, PublishSendsOneArticleAndShowsItsFields) {
    WriteSites();
    const auto file = m_dir / "articles" / "a.txt";
    std::ofstream(file, std::ios::binary)
        << charset::Utf8ToGbk("标题 C&C\r\n第一段正文\r\n第二段\r\n");
    // Site n maps to server index n minus 1, so site 1 is checked on Posts(0) and site 2 on
    // Posts(1). The GBK article must come out with the same UTF-8 title on both.
    for (const std::size_t site : {1u, 2u}) {
        const auto result = Run({"publish", file.string(), "--site", std::to_string(site)});
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_NE(result.out.find("published"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("title = 标题 C&C"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("sort = 2"), std::string::npos) << result.out;
        const auto posts = m_server->Posts(site - 1);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].title, "标题 C&C");
        EXPECT_EQ(posts[0].tags.size(), 3u);
        EXPECT_EQ(posts[0].sort, "2");
    }

    // A failed login, a site that refuses the post and one whose answer tells nothing exit
    // with 1, each saying which.
    EXPECT_EQ(Run({"publish", file.string(), "--site", "3"}).exitCode, 1);
    // A 500 from save_log.php leaves it unknown whether the post was stored, so the result is
    // reported as unclear rather than failed.
    sandbox::Faults broken;
    broken.page = "save_log.php";
    broken.httpStatus = 500;
    m_server->SetFaults(0, broken);
    const auto unclear = Run({"publish", file.string(), "--site", "1"});
    EXPECT_EQ(unclear.exitCode, 1) << unclear.out;
    EXPECT_NE(unclear.out.find("publish unclear"), std::string::npos) << unclear.out;
    // A redirect to admin_log.php carrying an error flag is read as the site refusing the post, so
    // the result is reported as failed.
    sandbox::Faults refuse;
    refuse.page = "save_log.php";
    refuse.redirectLocation = "./admin_log.php?error_post_per_day=1";
    m_server->SetFaults(0, refuse);
    const auto refused = Run({"publish", file.string(), "--site", "1"});
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_NE(refused.out.find("publish failed"), std::string::npos) << refused.out;
}

TEST_F(EmlogCli, ProSitesWorkAndACaptchaIsNamed) {
    WriteSites();
    // Site 4 is the plain pro server at index 2. Its login output also names the endpoint and the
    // fields that a publish will send.
    auto result = Run({"login", "--site", "4"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    // The release the dashboard names (the sandbox's newest), and what a publish posts.
    EXPECT_NE(result.out.find("(emlog pro 2.6.27)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("publish: /article_save.php author=1 pubPost=1"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("token: " + m_server->LastToken(2)), std::string::npos) << result.out;

    const auto file = m_dir / "articles" / "a.txt";
    std::ofstream(file, std::ios::binary) << charset::Utf8ToGbk("标题\r\n第一段正文\r\n");
    result = Run({"publish", file.string(), "--site", "4"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("article_save.php"), std::string::npos) << result.out;
    // The pro publish sends the body as logcontent; here that is the text after the title line.
    EXPECT_NE(result.out.find("logcontent = 第一段正文"), std::string::npos) << result.out;
    ASSERT_EQ(m_server->Posts(2).size(), 1u);
    EXPECT_EQ(m_server->Posts(2)[0].title, "标题");

    // Site 5 is the captcha server; its login fails with exit 1 and names the captcha as the
    // reason.
    result = Run({"login", "--site", "5"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("asks for a captcha code at sign-in"), std::string::npos)
        << result.out;
}

// What each login outcome says, with the key that mends a hidden sign-in.
TEST_F(EmlogCli, LoginNamesARefusalAHiddenSignInAndAMovedAddress) {
    WriteSites();
    const std::string port = std::to_string(m_server->port());
    // The two sites added here become sites 6 and 7 after the five from WriteSites: 6 is the
    // hidden server at index 4 and 7 is the moved one at index 5.
    ASSERT_EQ(
        Run({"sites", "add", m_server->Domain(4), "admin", "admin888", "后台=admin"}).exitCode, 0);
    ASSERT_EQ(
        Run({"sites", "add", "localhost:" + port + "/moved", "admin", "admin888", "后台=admin"})
            .exitCode,
        0);
    // The cases run in order and depend on that order: site 6 fails while its login code is unset
    // and succeeds once sites set has stored the code.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    } cases[] = {
        {{"login", "--site", "3"}, 1, "refused the user name or password"},
        {{"login", "--site", "6"}, 1, "answered an empty sign-in page"},
        {{"sites", "set", "6", "后台登录码=Ab12cd34"}, 0, ""},
        {{"login", "--site", "6"}, 0, "login succeeded"},
        {{"login", "--site", "7"},
         0,
         "the site moved its login to http://www.localhost:" + port +
             "; this session uses that address\nlogin succeeded: http://www.localhost:" + port +
             "/moved/admin"},
    };
    for (const auto& c : cases) {
        const CliResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back() << result.out << result.err;
        // An empty says string is found at position 0, so the set steps only check their exit
        // code.
        EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
    }
    // The hidden server counts one login, the one made after the code was set.
    EXPECT_EQ(m_server->Counters(4).logins, 1);
}

// A run that followed a site's move to its www host remembers where it went: `sites show`
// offers the 域名 to store, and once it is stored (the login stays put) offers nothing.
TEST_F(EmlogCli, SitesShowOffersTheAddressTheLoginMovedTo) {
    // Only one site is added in this test, so site 6 here is the moved server at index 5.
    WriteSites();
    const std::string port = std::to_string(m_server->port());
    const auto folder = m_dir / "moved-articles";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "a.txt", std::ios::binary) << charset::Utf8ToGbk("标题\r\n正文。\r\n");
    ASSERT_EQ(
        Run({"sites", "add", "localhost:" + port + "/moved", "admin", "admin888", "后台=admin",
             "文件过滤=*.txt", "首行标题=真", "删除已更新文章=真", "文章目录=" + folder.string()})
            .exitCode,
        0);
    const std::string hint =
        "site 6's login page moved the login to http://www.localhost:" + port +
        "; to log in there directly: qingluan-cli sites set 6 域名=" + "www.localhost:" + port +
        "/moved\n";
    // Before any run there is no move to remember, so show prints no hint.
    EXPECT_EQ(Run({"sites", "show", "6"}).err.find("moved the login"), std::string::npos);
    const CliResult run = Run({"run", "--sites", "6", "--no-shutdown"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // After the run, the hint on stderr gives the exact command and 域名 to store. Site 5 never ran
    // and shows no hint.
    EXPECT_NE(Run({"sites", "show", "6"}).err.find(hint), std::string::npos);
    EXPECT_EQ(Run({"sites", "show", "5"}).err.find("moved the login"), std::string::npos);
    // Once the www address is stored, a second run with a new article goes there directly and the
    // hint is gone. The moved server holds two posts across both runs.
    ASSERT_EQ(Run({"sites", "set", "6", "域名=www.localhost:" + port + "/moved"}).exitCode, 0);
    std::ofstream(folder / "b.txt", std::ios::binary) << charset::Utf8ToGbk("标题二\r\n正文。\r\n");
    ASSERT_EQ(Run({"run", "--sites", "6", "--no-shutdown"}).exitCode, 0);
    EXPECT_EQ(Run({"sites", "show", "6"}).err.find("moved the login"), std::string::npos);
    EXPECT_EQ(m_server->Posts(5).size(), 2u);
}

// A pro site's API密钥 sends the publish through its REST API, and a wrong key is named by
// the API's own answer; on a 5.x site the key changes nothing.
TEST_F(EmlogCli, ApiKeyPublishesThroughTheRestApi) {
    // Site 4 is the pro server whose key is k1 and site 2 is the GBK 5.x site. The steps run in
    // order, and each set changes what the next login or publish does.
    WriteSites();
    const auto file = m_dir / "articles" / "api.txt";
    std::ofstream(file, std::ios::binary) << charset::Utf8ToGbk("经API\r\n正文\r\n");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    } cases[] = {
        {{"sites", "set", "4", "API密钥=k1"}, 0, ""},
        {{"login", "--site", "4"}, 0, "articles go through emlog pro's REST API"},
        {{"publish", file.string(), "--site", "4"}, 0, "published"},
        {{"sites", "set", "4", "API密钥=k2"}, 0, ""},
        {{"publish", file.string(), "--site", "4"}, 1, "the REST API answered: auth error"},
        {{"sites", "set", "2", "API密钥=k1"}, 0, ""},
        {{"login", "--site", "2"}, 0, "only emlog pro from 1.9.3 publishes through its REST API"},
    };
    for (const auto& c : cases) {
        const CliResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.front() << result.out << result.err;
        EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
    }
    // Only the publish made with key k1 stores a post. It is published rather than a draft, and
    // its raw request carries a req_sign field.
    const auto posts = m_server->Posts(2);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_FALSE(posts[0].draft);
    EXPECT_NE(posts[0].rawBody.find("req_sign="), std::string::npos);
}

// As a site job would skip it: a file that is only its title line (the sites take the
// first line as the title) is not sent with an empty body.
TEST_F(EmlogCli, PublishSendsNothingForAnEmptyBody) {
    WriteSites();
    const auto file = m_dir / "articles" / "title-only.txt";
    std::ofstream(file, std::ios::binary) << charset::Utf8ToGbk("只有标题\r\n");
    const auto result = Run({"publish", file.string(), "--site", "1"});
    // A file that is only a title line fails with exit 1, the message names the file, and the
    // server receives no post.
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("no article text in " + file.string()), std::string::npos)
        << result.out;
    EXPECT_TRUE(m_server->Posts(0).empty());
}

}  // namespace
