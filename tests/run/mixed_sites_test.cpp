// A run over a group that mixes emlog 5.x, 6.1-style and pro sites: the same rows, each
// article stored once.

#include <gtest/gtest.h>

#include "run_test_support.h"

namespace {

class RunMixedSites : public RunFixture {};

// Every publish is confirmed at its first attempt, by the notice or, where the list
// shows none, by the redirect to it: no site gets an article twice, every file goes.
TEST_F(RunMixedSites, EveryArticleArrivesOnceOnEveryKindOfSite) {
    for (const bool sync : {false, true}) {
        MakeSites({{.articles = 4, .deletePosted = true},
                   {.articles = 4, .deletePosted = true, .gbkSite = true},
                   {.articles = 4, .deletePosted = true, .pro = true},
                   {.articles = 4, .deletePosted = true, .gbkSite = true, .pro = true},
                   {.articles = 4, .deletePosted = true, .silentNotices = true}});
        host->settings.选择框失败时重复尝试 = true;
        RunOnce(sync);
        for (std::size_t i = 0; i < sites.size(); ++i) {
            std::vector<std::string> expected;
            for (int k = 1; k <= 4; ++k) expected.push_back(ArticleTitle(i, k));
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(PostedTitles(i), expected) << i << (sync ? " sync" : "");
            EXPECT_EQ(Server().Counters(i).publishes, 8) << i;  // a hidden draft, its publish
            for (const auto& post : Server().Posts(i)) {
                EXPECT_EQ(post.submissions, 1) << i;
                EXPECT_FALSE(post.draft) << i;
                EXPECT_NE(post.content.find("第二段落"), std::string::npos) << i;
            }
            EXPECT_EQ(FilesLeft(i), 0u) << i;
            const auto rows = host->MessagesOf(SiteText(i));
            EXPECT_NE(std::find(rows.begin(), rows.end(), "已停止更新，本次成功更新 4 篇"),
                      rows.end())
                << i;
            EXPECT_EQ(
                std::count_if(rows.begin(), rows.end(),
                              [](const std::string& row) { return row.starts_with("更新失败："); }),
                0)
                << i;
        }
        EXPECT_EQ(sites[2].adminKind, AdminKind::Pro);
        EXPECT_EQ(sites[4].adminKind, AdminKind::Classic);
        TearDown();
    }
}

// The older releases still in use: 5.0's words, 5.1 and 5.2 without tokens, pro 1.x's
// 5.x-style login up to 1.1 and its licence page coming in place of any admin page now and
// then. Each article arrives once, every file goes, no row says a publish failed.
TEST_F(RunMixedSites, OlderReleasesGetEachArticleOnce) {
    MakeSites({{.articles = 4, .deletePosted = true, .classicRelease = 50001},
               {.articles = 4, .deletePosted = true, .gbkSite = true, .classicRelease = 50201},
               {.articles = 4, .deletePosted = true, .proRelease = 10001, .licenceEvery = 3},
               {.articles = 4, .deletePosted = true, .proRelease = 10301, .licenceEvery = 4},
               {.articles = 4, .deletePosted = true, .proRelease = 10903},
               // A record saying GBK: pro is UTF-8 all the same.
               {.articles = 4,
                .deletePosted = true,
                .gbkSite = true,
                .proRelease = 10101,
                .licenceEvery = 5}});
    host->settings.选择框失败时重复尝试 = true;
    RunOnce(false);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        std::vector<std::string> expected;
        for (int k = 1; k <= 4; ++k) expected.push_back(ArticleTitle(i, k));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(PostedTitles(i), expected) << i;
        EXPECT_EQ(Server().Counters(i).publishes, 8) << i;  // a hidden draft, its publish
        for (const auto& post : Server().Posts(i)) EXPECT_EQ(post.submissions, 1) << i;
        EXPECT_EQ(FilesLeft(i), 0u) << i;
        const auto rows = host->MessagesOf(SiteText(i));
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [](const std::string& row) {
                                    return row.starts_with("更新失败：") ||
                                           row.starts_with("登录失败");
                                }),
                  0)
            << i;
    }
    EXPECT_EQ(sites[0].adminKind, AdminKind::Classic);
    EXPECT_EQ(sites[2].adminKind, AdminKind::Pro);
}

// A pro site asking for a captcha at sign-in: one row says why, no retries, and the
// other site goes on.
TEST_F(RunMixedSites, ACaptchaSiteSaysWhyOnce) {
    MakeSites({{.articles = 2, .captcha = true}, {.articles = 2, .pro = true}});
    RunOnce(false);
    EXPECT_EQ(
        host->MessagesOf(SiteText(0)),
        (std::vector<std::string>{
            "开始登录",
            "登录失败：站点后台开启了登录验证码，程序无法自动登录，请在后台设置中关闭登录"
            "验证码！将被忽略更新！",
            "已停止更新，本次成功更新 0 篇", "实际更新 0 篇（设置更新 0 篇，读取文章数 0 篇）"}));
    EXPECT_EQ(Server().Counters(0).failedLogins, 0);
    EXPECT_EQ(Server().Posts(1).size(), 2u);
}

// A 5.x site asking for its imgcode is skipped as the pro one is, before any password
// goes out.
TEST_F(RunMixedSites, A5xCaptchaSiteSaysWhyOnce) {
    MakeSites({{.articles = 2, .imgcode = true}, {.articles = 2}});
    RunOnce(false);
    const auto rows = host->MessagesOf(SiteText(0));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[1].starts_with("登录失败：站点后台开启了登录验证码")) << rows[1];
    EXPECT_EQ(Server().Counters(0).failedLogins, 0);
    EXPECT_EQ(Server().Counters(0).logins, 0);
    EXPECT_EQ(Server().Posts(1).size(), 2u);
}

// At the window a person reads the captcha (5.x and pro) and the run goes on; a scheduled
// start asks nobody and skips the sites with their row.
TEST_F(RunMixedSites, ACaptchaIsAskedOnlyOfAPersonAtTheStartButton) {
    MakeSites({{.articles = 2, .imgcode = true}, {.articles = 2, .captcha = true}});
    host->captchaReader = [](const std::string& picture) {
        return picture.starts_with("CAPTCHA ") ? picture.substr(8) : std::string();
    };
    RunOnce(false);
    EXPECT_EQ(host->captchaQuestions, 2);
    EXPECT_EQ(host->offThreadCalls, 0);
    EXPECT_EQ(Server().Posts(0).size(), 2u);
    EXPECT_EQ(Server().Posts(1).size(), 2u);
    TearDown();

    MakeSites({{.articles = 2, .imgcode = true}, {.articles = 2, .captcha = true}});
    host->captchaReader = [](const std::string&) { return std::string("ABCD"); };
    controller->StartOrStop(RunOrigin::Scheduler);
    EXPECT_EQ(host->captchaQuestions, 0);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(
            host->MessagesOf(SiteText(i)).at(1).starts_with("登录失败：站点后台开启了登录验证码"));
        EXPECT_EQ(Server().Counters(i).failedLogins, 0);
    }
}

// A site whose pages move to its www host runs there, with one row naming the address; a
// site whose login page goes to another host is given up without a password sent.
TEST_F(RunMixedSites, CanonicalAddressIsFollowedAndAnotherHostIsNot) {
    for (const bool pro : {false, true}) {
        MakeSites({{.articles = 2, .pro = pro, .canonicalHost = "www.localhost"},
                   {.articles = 2, .pro = pro, .canonicalHost = "evil.localhost"}});
        for (SiteConfig& site : sites) site.域名.replace(0, site.域名.find(':'), "localhost");
        RunOnce(false);
        const std::string port = std::to_string(Server().port());
        const auto moved = host->MessagesOf(SiteText(0));
        ASSERT_GE(moved.size(), 3u);
        EXPECT_EQ(moved[1], "站点的登录页转到了 http://www.localhost:" + port +
                                " ，本次登录和更新都使用这个地址（可把站点域名改成它）");
        EXPECT_EQ(moved[2], "登录成功！");
        EXPECT_EQ(Server().Posts(0).size(), 2u) << pro;
        const auto refused = host->MessagesOf(SiteText(1));
        ASSERT_EQ(refused.size(), 4u);
        // pro's own redirect to the sign-in follows the server's to the other host
        EXPECT_TRUE(
            refused[1].starts_with("登录失败：站点把登录页转到了另一个网址 "
                                   "http://evil.localhost:" +
                                   port + "/blog2/admin/"))
            << refused[1];
        EXPECT_TRUE(
            refused[1].ends_with(" ，为安全起见没有向它发送密码，请核对站点域名！将被忽略更新！"))
            << refused[1];
        EXPECT_EQ(Server().Counters(1).logins + Server().Counters(1).failedLogins, 0);
        TearDown();
    }
}

}  // namespace
