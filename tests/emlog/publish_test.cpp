/*
 * Tests the client's Publish against the sandbox emlog sites, on both a UTF-8 and a GBK site. The
 * fixture gives a logged-in SiteConfig whose tag, alias and excerpt settings feed Publish. Each
 * test then checks what the sandbox server stored: decoded field values, the raw request body, the
 * field order and its counters. Faults set on save_log.php or admin_log.php decide which answers
 * confirm a post and which fail it, and each fault is cleared before the next case. The alias
 * counter in site.prep advances on every attempt, including failed ones.
 */
#include "emlog/publish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "article/post_metadata.h"
#include "core/charset.h"
#include "emlog/emlog_test_sites.h"
#include "emlog/login.h"

namespace {

// Test text is written in UTF-8 and converted here, since every value handed to the client in
// these tests goes through this conversion.
std::string Gbk(const char* utf8) {
    return charset::Utf8ToGbk(utf8);
}

// Both strings mix "&", "=", "%", "+" and ";" with Chinese, so any escaping slip in the form body
// shows up as a changed field.
const char* const kTitle = "C&C = 中文 标题 100%+";
const char* const kBody = "<p>正文 & more = 1+1; 50%</p><p>第二段</p>";

class PublishTest : public EmlogSitesTest {
protected:
    // A logged-in site with tag lines full of separators, a counting alias with a prefix
    // and suffix that need encoding, and category 2 chosen.
    SiteConfig LoggedInSite(std::size_t index) {
        SiteConfig site = Site(index);
        site.标签数据 = Gbk("C&C\r\na=b\r\n中文标签\r\nx y");
        site.标签数1 = 4;
        site.标签数2 = 4;
        site.内容摘要数1 = 3;
        site.内容摘要数2 = 3;
        site.别名类型 = 6;
        site.别名左边 = Gbk("a&b=");
        site.别名右边 = Gbk("别名");
        site.别名起始值 = 900;
        site.别名递增值 = 1;
        site.首页置顶 = true;
        site.分类置顶 = false;
        site.允许评论 = true;
        // PrepareTagList runs after the tag settings are in place; the alias counter and the
        // chosen category are then set directly on site.prep.
        PrepareTagList(site);
        site.prep.AliasCounter = site.别名起始值;
        site.prep.chosenCategory = 2;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(Login(site, false));
        return site;
    }
};

TEST_F(PublishTest, EveryFieldArrivesIntactOnBothKindsOfSite) {
    for (const std::size_t index : {kUtf8Site, kGbkSite}) {
        SiteConfig site = LoggedInSite(index);
        ASSERT_TRUE(Publish(site, Gbk(kTitle), Gbk(kBody))) << index;
        const auto posts = Server().Posts(index);
        ASSERT_EQ(posts.size(), 1u) << index;
        const sandbox::SandboxPost& post = posts[0];
        EXPECT_EQ(post.title, kTitle);
        EXPECT_EQ(post.content, kBody);
        EXPECT_EQ(std::set<std::string>(post.tags.begin(), post.tags.end()),
                  (std::set<std::string>{"C&C", "a=b", "中文标签", "x y"}));
        // The counter's start value 900 sits between the escape-prone affixes, and the alias must
        // arrive byte for byte.
        EXPECT_EQ(post.alias, "a&b=900别名");
        // The expected excerpt is three characters of body text, with the markup and spaces gone.
        EXPECT_EQ(post.excerpt, "正文&");
        EXPECT_EQ(post.sort, "2");
        EXPECT_EQ(post.top, "y");
        EXPECT_EQ(post.sortop, "n");
        EXPECT_EQ(post.allowRemark, "y");
        EXPECT_EQ(post.token, site.token);
        EXPECT_EQ(post.asLogid, std::to_string(post.id));  // the publish of its hidden draft
        EXPECT_EQ(post.author, "1");
        EXPECT_TRUE(
            std::regex_match(post.postdate, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
            << post.postdate;
        // Names are compared as a vector, so this pins the exact order of the form fields, not
        // just their presence.
        std::vector<std::string> names;
        for (const auto& field : post.fields) names.push_back(field.first);
        EXPECT_EQ(names, (std::vector<std::string>{"title", "as_logid", "content", "tag", "sort",
                                                   "postdate", "excerpt", "alias", "top", "sortop",
                                                   "allow_remark", "token", "author"}));
    }
}

TEST_F(PublishTest, ChineseIsSentInTheSiteCharset) {
    struct Case {
        std::size_t index;
        const char* title;
    };
    // Worked example: 中 is E4 B8 AD in UTF-8 and D6 D0 in GBK, so the raw body must start with the
    // title in the site's own charset.
    for (const Case& c : {Case{kUtf8Site, "title=%E4%B8%AD&"}, Case{kGbkSite, "title=%D6%D0&"}}) {
        SiteConfig site = LoggedInSite(c.index);
        site.标签数据 = Gbk("中");
        site.标签数1 = site.标签数2 = 1;
        site.别名类型 = 0;
        PrepareTagList(site);
        ASSERT_TRUE(Publish(site, Gbk("中"), Gbk("中")));
        const std::string raw = Server().Posts(c.index).at(0).rawBody;
        EXPECT_EQ(raw.rfind(c.title, 0), 0u) << raw;
        // substr(6, size - 7) drops "title=" and the trailing "&", leaving the escaped 中 (for GBK,
        // %D6%D0); the tag must carry the same bytes.
        const std::string encoded = std::string(c.title).substr(6, std::string(c.title).size() - 7);
        EXPECT_NE(raw.find("&tag=" + encoded + "&sort="), std::string::npos) << raw;
        EXPECT_NE(raw.find("&alias=&top="), std::string::npos) << raw;  // no alias, no affixes
        // The date goes out the same way on both kinds: "-" kept, space and ":" escaped.
        EXPECT_TRUE(std::regex_search(
            raw, std::regex(R"(&postdate=\d{4}-\d\d-\d\d%20\d\d%3A\d\d%3A\d\d&)")))
            << raw;
    }
}

TEST_F(PublishTest, EmptyValuesStillSendEveryField) {
    SiteConfig site = Site(kUtf8Site);
    sandbox::Faults noToken;
    // With the token placed nowhere, login still succeeds but leaves site.token empty, so an empty
    // token field can be checked.
    noToken.token = sandbox::TokenFault::Nowhere;
    Server().SetFaults(kUtf8Site, noToken);
    ASSERT_TRUE(Login(site, false));
    ASSERT_TRUE(site.token.empty());
    ASSERT_TRUE(Publish(site, Gbk("标题"), "body"));
    const std::string raw = Server().Posts(kUtf8Site).at(0).rawBody;
    // No category is emlog's own "-1", as its form sends it.
    EXPECT_NE(raw.find("&tag=&sort=-1&postdate="), std::string::npos) << raw;
    EXPECT_NE(raw.find("&excerpt=&alias=&top=n&sortop=n&allow_remark=n&token=&author=1"),
              std::string::npos)
        << raw;
    // author=1 must be the body's last field.
    EXPECT_EQ(raw.substr(raw.size() - 9), "&author=1");
}

TEST_F(PublishTest, EachAttemptDrawsNewMetadataAndUsesUpAnAliasNumber) {
    SiteConfig site = LoggedInSite(kGbkSite);
    sandbox::Faults refuse;
    // Only the first save_log.php request gets a 500, since the count limits the fault to one
    // request.
    refuse.page = "save_log.php";
    refuse.count = 1;
    refuse.httpStatus = 500;
    Server().SetFaults(kGbkSite, refuse);
    EXPECT_FALSE(Publish(site, Gbk("第一篇"), Gbk("正文")));  // fails, but uses 900
    EXPECT_TRUE(Publish(site, Gbk("第一篇"), Gbk("正文")));
    EXPECT_TRUE(Publish(site, Gbk("第二篇"), Gbk("正文")));
    const auto posts = Server().Posts(kGbkSite);
    // 900 was used up by the failed attempt, so the two stored posts get 901 and 902.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].alias, "a&b=901别名");
    EXPECT_EQ(posts[1].alias, "a&b=902别名");
}

// emlog's redirect to the article list confirms the post whatever the list then shows:
// emlog 6.1 shows no notice, themes change it, and the list may not even arrive. Each
// save is sent once and stored once.
TEST_F(PublishTest, TheRedirectToTheListConfirmsWithoutTheNotice) {
    struct Case {
        const char* name;
        sandbox::Faults faults;
    };
    sandbox::Faults missing;
    missing.markers = sandbox::MarkerFault::Missing;
    sandbox::Faults upperCase;
    upperCase.markers = sandbox::MarkerFault::WrongCase;  // ">发布成功</SPAN>"
    sandbox::Faults dropped;
    dropped.dropConnection = true;
    sandbox::Faults broken;
    broken.httpStatus = 500;
    std::size_t stored = 0;
    for (const Case& c : {Case{"no notice", missing}, Case{"upper-case notice", upperCase},
                          Case{"list never arrives", dropped}, Case{"list fails", broken}}) {
        SiteConfig site = LoggedInSite(kUtf8Site);
        sandbox::Faults faults = c.faults;
        // Every fault targets admin_log.php, the list the save redirects to, so the save itself
        // always gets through.
        faults.page = "admin_log.php";
        Server().SetFaults(kUtf8Site, faults);
        EXPECT_TRUE(Publish(site, Gbk("标题") + std::to_string(stored), Gbk("正文"))) << c.name;
        Server().ClearFaults(kUtf8Site);
        // stored grows by one per case and also gives each title a distinct suffix.
        EXPECT_EQ(Server().Posts(kUtf8Site).size(), ++stored) << c.name;
    }
    EXPECT_EQ(Server().Counters(kUtf8Site).publishes, 8);  // a hidden draft and its publish each
}

// Neither the notice nor emlog's redirect to the article list: a failure, whatever the
// reason.
TEST_F(PublishTest, AnswersThatConfirmNothingFail) {
    struct Case {
        const char* name;
        sandbox::Faults faults;
    };
    sandbox::Faults status;
    status.httpStatus = 500;
    sandbox::Faults listWithoutNotice;
    listWithoutNotice.redirectLocation = "./admin_log.php";
    sandbox::Faults otherFolder;
    otherFolder.redirectLocation = "../other/admin_log.php?active_post=1";
    sandbox::Faults dropped;
    dropped.dropConnection = true;
    sandbox::Faults garbage;
    garbage.garbage = true;
    sandbox::Faults stalled;
    stalled.stallMs = sandbox::kStallForever;
    sandbox::Faults loop;
    loop.redirectLoop = true;
    // Each fault hits save_log.php itself, so no case reaches the confirming redirect; the list
    // without active_post and the other folder's list are redirects that do not count.
    for (const Case& c :
         {Case{"error status", status}, Case{"list without active_post", listWithoutNotice},
          Case{"another folder's list", otherFolder}, Case{"dropped", dropped},
          Case{"garbage", garbage}, Case{"stalled", stalled}, Case{"redirect loop", loop}}) {
        SiteConfig site = LoggedInSite(kUtf8Site);
        sandbox::Faults faults = c.faults;
        faults.page = "save_log.php";
        Server().SetFaults(kUtf8Site, faults);
        EXPECT_FALSE(Publish(site, Gbk("标题"), Gbk("正文"))) << c.name;
        Server().ClearFaults(kUtf8Site);
    }
}

TEST_F(PublishTest, ALostLoginFailsWithoutLoggingInAgain) {
    SiteConfig site = LoggedInSite(kUtf8Site);
    // Baseline for the final check that Publish never signs in again by itself.
    const auto logins = Server().Counters(kUtf8Site).logins;

    std::string token = site.token;
    site.token = "not-the-token";
    // The server refuses a wrong token and counts it as a rejected publish.
    EXPECT_FALSE(Publish(site, Gbk("标题一"), Gbk("正文")));
    EXPECT_EQ(Server().Counters(kUtf8Site).rejectedPublishes, 1);
    site.token = token;

    SiteHttp(site).Reset();  // cookies gone
    EXPECT_FALSE(Publish(site, Gbk("标题二"), Gbk("正文")));

    ASSERT_TRUE(Login(site, false));
    // The client still holds its cookies here, but the server no longer knows the session.
    Server().ExpireSessions(kUtf8Site);
    EXPECT_FALSE(Publish(site, Gbk("标题三"), Gbk("正文")));
    EXPECT_EQ(Server().Counters(kUtf8Site).logins, logins + 1);  // only the explicit one
    // None of the three attempts may leave a post behind.
    EXPECT_TRUE(Server().Posts(kUtf8Site).empty());
}

}  // namespace

namespace {

// Site jobs run on worker threads, each with its own record and session.
TEST_F(PublishTest, SitesPublishInParallel) {
    constexpr int kThreads = 4;
    constexpr int kArticles = 15;
    std::vector<SiteConfig> sites;
    sites.reserve(kThreads);  // records are not moved once their sessions exist
    // Even workers get the UTF-8 site and odd ones the GBK site, so two workers share each site.
    for (int i = 0; i < kThreads; ++i) sites.push_back(Site(i % 2 == 0 ? kUtf8Site : kGbkSite));
    // Each worker writes only its own slot, so the counts need no lock; join orders the writes
    // before they are read.
    std::vector<int> published(kThreads, 0);
    std::vector<std::thread> workers;
    for (int i = 0; i < kThreads; ++i) {
        // i is captured by value so each worker keeps its own index; everything else is shared by
        // reference.
        workers.emplace_back([&, i] {
            SiteConfig& site = sites[i];
            site.标签数据 = Gbk("并行\r\nC&C");
            site.标签数1 = site.标签数2 = 2;
            PrepareTagList(site);
            // A failed login leaves that worker's count at 0, which the per-thread check reports.
            if (!Login(site, false)) return;
            for (int n = 0; n < kArticles; ++n) {
                const std::string title = Gbk("线程") + std::to_string(i) + "-" + std::to_string(n);
                if (Publish(site, title, Gbk("<p>正文</p>"))) ++published[i];
            }
        });
    }
    for (auto& worker : workers) worker.join();
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(published[i], kArticles) << i;
    // The two sites together must hold 4 × 15 = 60 posts: none lost or doubled under concurrency.
    EXPECT_EQ(Server().Posts(kUtf8Site).size() + Server().Posts(kGbkSite).size(),
              static_cast<std::size_t>(kThreads * kArticles));
}

}  // namespace
