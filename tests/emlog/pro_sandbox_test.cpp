// The sandbox's emlog pro site, spoken to as a browser does.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "sandbox/raw_client.h"
#include "sandbox/sandbox_config.h"
#include "sandbox/sandbox_server.h"

namespace {

// Site indexes in the order SetUp adds them: the plain pro site first, the captcha site second.
constexpr std::size_t kPro = 0;
constexpr std::size_t kCaptcha = 1;

class ProSandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox::ServerOptions options;
        // Two pro sites that differ only in the login captcha; the prefix becomes the site's path,
        // as the "/pro/admin/" redirects below show.
        for (const bool captcha : {false, true}) {
            sandbox::SiteOptions site;
            site.prefix = captcha ? "captcha" : "pro";
            site.pro = true;
            site.loginCaptcha = captcha;
            site.charset = sandbox::SiteCharset::Gbk;  // ignored: pro is UTF-8 only
            site.categories = {{1, "技术", "", 0}, {2, "PHP笔记", "", 1}};
            options.sites.push_back(site);
        }
        m_server = std::make_unique<sandbox::SandboxServer>(options);
        // A failed Start is a fatal failure in SetUp, so gtest skips the test body instead of
        // running it against a server that is not up.
        ASSERT_TRUE(m_server->Start());
    }

    std::string Admin(std::size_t site) const {
        const std::string url = m_server->AdminUrl(site);
        // Searching from index 7 skips the two slashes after "http:", so the cut falls on the
        // slash that starts the path.
        return url.substr(url.find('/', 7));  // the path after http://host:port
    }

    // Signs in as the browser does and returns the article list's token.
    std::string SignIn(RawClient& client) {
        // The form page is fetched before the POST, as a browser loads it before submitting.
        client.Follow("GET", Admin(kPro) + "/account.php?action=signin");
        const RawResponse home = client.Follow(
            "POST", Admin(kPro) + "/account.php?action=dosignin&s=", "user=admin&pw=admin888");
        EXPECT_NE(home.body.find("<title>管理中心 - "), std::string::npos) << home.body;
        // The dashboard carries no token input (the flow test checks this), so the token is read
        // from the article list instead.
        return Token(client.Follow("GET", Admin(kPro) + "/article.php").body);
    }

    // Returns "" when the page has no token input; the pattern accepts only lowercase hex, and the
    // flow test fixes the length at 40.
    static std::string Token(const std::string& page) {
        std::smatch match;
        if (!std::regex_search(page, match,
                               std::regex("<input name=\"token\" id=\"token\" value=\"([0-9a-f]+)"
                                          "\" type=\"hidden\" />")))
            return {};
        return match[1];
    }

    std::unique_ptr<sandbox::SandboxServer> m_server;
};

TEST_F(ProSandboxTest, SignInFlowAndItsNotices) {
    RawClient client(m_server->port());
    // The old index.php login action signs nobody in; it only redirects to the new sign-in page,
    // while already setting a session cookie and a UTF-8 content type.
    const RawResponse old =
        client.Send("POST", Admin(kPro) + "/index.php?action=login", "user=admin&pw=admin888");
    EXPECT_EQ(old.status, 302);
    // From 2.3.7 on: BLOG_URL's "admin/", whatever the folder is called.
    EXPECT_EQ(old.Header("location"), "http://127.0.0.1:" + std::to_string(m_server->port()) +
                                          "/pro/admin/account.php?action=signin");
    EXPECT_NE(old.Header("set-cookie").find("PHPSESSID="), std::string::npos);
    EXPECT_NE(old.Header("content-type").find("UTF-8"), std::string::npos);

    const RawResponse refused =
        client.Send("POST", Admin(kPro) + "/account.php?action=dosignin&s=", "user=admin&pw=wrong");
    EXPECT_EQ(refused.status, 302);
    EXPECT_EQ(refused.Header("location"), "./account.php?action=signin&s=");
    const std::string notice = "<div class=\"alert alert-danger\">用户或密码错误</div>";
    const std::string signInUrl = Admin(kPro) + "/account.php?action=signin";
    EXPECT_NE(client.Send("GET", signInUrl).body.find(notice), std::string::npos);
    EXPECT_EQ(client.Send("GET", signInUrl).body.find(notice), std::string::npos);  // once

    const std::string token = SignIn(client);
    EXPECT_EQ(token.size(), 40u);
    const RawResponse dashboard = client.Send("GET", Admin(kPro) + "/");
    EXPECT_NE(dashboard.body.find("<title>管理中心 - "), std::string::npos);
    // Token returns "" for the dashboard, while sort.php repeats the article list's token.
    EXPECT_EQ(Token(dashboard.body), "");
    EXPECT_EQ(Token(client.Send("GET", Admin(kPro) + "/sort.php").body), token);

    // A second client, with its own session, tries the JSON variant of sign-in.
    RawClient json(m_server->port());
    const RawResponse ok =
        json.Send("POST", Admin(kPro) + "/account.php?action=dosignin&s=&resp=json",
                  "user=admin&pw=admin888");
    EXPECT_EQ(ok.status, 200);
    // rfind with position 0 returns 0 only when the body starts with the given prefix.
    EXPECT_EQ(ok.body.rfind("{\"code\":0,\"msg\":\"ok\"", 0), 0u) << ok.body;
    const RawResponse bad = json.Send(
        "POST", Admin(kPro) + "/account.php?action=dosignin&s=&resp=json", "user=admin&pw=x");
    // A refused JSON sign-in answers 400 instead of redirecting.
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body.rfind("{\"code\":1,", 0), 0u) << bad.body;
}

TEST_F(ProSandboxTest, CaptchaSiteShowsTheCodeFieldAndRefusesEverySignIn) {
    RawClient client(m_server->port());
    EXPECT_NE(client.Follow("GET", Admin(kCaptcha) + "/account.php?action=signin")
                  .body.find("name=\"login_code\""),
              std::string::npos);
    const RawResponse refused =
        client.Follow("POST", Admin(kCaptcha) + "/account.php?action=dosignin&s=",
                      "user=admin&pw=admin888&login_code=abcd");
    EXPECT_NE(refused.body.find("<div class=\"alert alert-danger\">验证码错误</div>"),
              std::string::npos);
    EXPECT_EQ(m_server->Counters(kCaptcha).logins, 0);
}

TEST_F(ProSandboxTest, SaveChecksTokenAndPublishesOnlyWithPubPost) {
    RawClient client(m_server->port());
    const std::string token = SignIn(client);
    const std::string save = Admin(kPro) + "/article_save.php";
    const RawResponse badToken =
        client.Send("POST", save, "title=a&logcontent=b&ishide=n&pubPost=1&token=x");
    EXPECT_EQ(badToken.status, 200);
    EXPECT_NE(badToken.body.find("<title>提示信息"), std::string::npos);
    EXPECT_NE(badToken.body.find("Token校验失败"), std::string::npos);

    // Without pubPost or an ishide, pro keeps the article as a draft.
    const RawResponse draft = client.Send("POST", save, "title=d&logcontent=b&token=" + token);
    EXPECT_EQ(draft.status, 302);
    const RawResponse published = client.Send(
        "POST", save,
        "title=%E6%A0%87%E9%A2%98&logcontent=b&logexcerpt=e&ishide=n&pubPost=1&token=" + token);
    EXPECT_EQ(published.status, 302);
    EXPECT_EQ(published.Header("location"), "./article.php");
    const RawResponse list = client.Send("GET", Admin(kPro) + "/article.php");
    EXPECT_NE(list.body.find("<div class=\"alert alert-success\">发布成功</div>"),
              std::string::npos);
    const auto posts = m_server->Posts(kPro);
    // Both saves are stored, the draft first.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_TRUE(posts[0].draft);
    EXPECT_FALSE(posts[1].draft);
    EXPECT_EQ(posts[1].title, "标题");
    EXPECT_EQ(posts[1].excerpt, "e");

    RawClient stranger(m_server->port());  // no login: sent to the sign-in page
    // Another client with no session is redirected to the absolute sign-in URL.
    EXPECT_EQ(stranger.Send("POST", save, "title=x&token=" + token).Header("location"),
              "http://127.0.0.1:" + std::to_string(m_server->port()) +
                  "/pro/admin/account.php?action=signin");
}

TEST(ProSandboxConfigTest, OptionsField) {
    sandbox::SiteOptions site;
    std::string error;
    // The site line is pipe-separated, with the option in the last field.
    ASSERT_TRUE(sandbox::ParseSiteLine("p|admin|pw|utf-8|博客|admin||pro", site, error)) << error;
    EXPECT_TRUE(site.pro);
    EXPECT_FALSE(site.loginCaptcha);
    ASSERT_TRUE(sandbox::ParseSiteLine("p|admin|pw|utf-8|博客|admin||captcha", site, error));
    EXPECT_TRUE(site.pro && site.loginCaptcha);
    // The same SiteOptions is reused, so "silent" clearing pro shows that each parse resets the
    // flags.
    ASSERT_TRUE(sandbox::ParseSiteLine("p|admin|pw|gbk|博客|admin||silent", site, error));
    EXPECT_TRUE(site.silentNotices);
    EXPECT_FALSE(site.pro);
    // Refused lines: pro with a gbk charset, an unknown option, and an extra field after the
    // option.
    for (const char* bad :
         {"p|a|b|gbk|d|admin||pro", "p|a|b|utf-8|d|admin||fast", "p|a|b|utf-8|d|admin||pro|more"})
        EXPECT_FALSE(sandbox::ParseSiteLine(bad, site, error)) << bad;
}

}  // namespace
