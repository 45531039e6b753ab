// emlog pro's REST API: what its answers say, what the two steps send, and the steps
// against the sandbox's model of the releases that differ (2.0.3: fields checked before
// the key, no options; 2.3.6: options, "sign error"; 2.6.27: "auth error", api_key).

#include "emlog/rest_api.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "article/post_metadata.h"
#include "core/charset.h"
#include "core/md5.h"
#include "core/platform/paths.h"
#include "emlog/login.h"
#include "emlog/site_http.h"
#include "sandbox/sandbox_config.h"
#include "sandbox/sandbox_server.h"
#include "sandbox_sites_test.h"

namespace {

HttpResult Answer(std::string text, bool failed = false) {
    return {std::move(text), "http://b.example/?rest-api=article_post", failed};
}

TEST(RestApiAnswer, KnowsStoredRefusedAndUnclear) {
    const struct {
        const char* text;
        bool failed;
        StepVerdict verdict;
        std::int64_t id;
        const char* message;
    } cases[] = {
        {R"({"code":0,"msg":"ok","data":{"article_id":42}})", false, StepVerdict::Done, 42, ""},
        {R"({"code":0,"msg":"ok","data":{"article_id":"7"}})", false, StepVerdict::Done, 7, ""},
        {R"({"code":0,"msg":"ok","data":""})", false, StepVerdict::Done, 0, ""},
        {R"({"code":1,"msg":"api is closed","data":""})", false, StepVerdict::Refused, 0,
         "api is closed"},
        {R"({"code":1,"msg":"auth error","data":""})", false, StepVerdict::Refused, 0,
         "auth error"},
        {"\n{\"code\":1,\"msg\":\"sign error\",\"data\":\"\"}", false, StepVerdict::Refused, 0,
         "sign error"},
        // A PHP notice printed before the JSON may follow an insert: not the API's own.
        {"<br /><b>Warning</b>: x\n{\"code\":0,\"msg\":\"ok\",\"data\":{\"article_id\":3}}", false,
         StepVerdict::Unclear, 0, ""},
        {"<html><title>502 Bad Gateway</title></html>", false, StepVerdict::Unclear, 0, ""},
        {"", true, StepVerdict::Unclear, 0, ""},
        {R"({"code":"x"})", false, StepVerdict::Unclear, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ApiAnswer read = ReadApiAnswer(Answer(c.text, c.failed));
        EXPECT_EQ(read.verdict, c.verdict);
        EXPECT_EQ(read.articleId, c.id);
        EXPECT_EQ(read.message, c.message);
    }
}

TEST(RestApiRequest, SignsAndCarriesTheFormFields) {
    PostFields fields;
    fields.title = "T%26";
    fields.content = "C";
    fields.excerpt = "E";
    fields.sort = "2";
    fields.tag = "a%2Cb";
    fields.postdate = "2026-12-13+10%3A00%3A00";
    fields.alias = "al";
    fields.top = "y";
    fields.sortop = "n";
    fields.allowRemark = "y";
    fields.author = "3";
    const std::string post = ApiBody(fields, "k&y", 1765620000, 0, true);
    EXPECT_EQ(post,
              "title=T%26&content=C&excerpt=E&sort_id=2&tags=a%2Cb&post_date=2026-12-13+10%3A00%"
              "3A00&alias=al&top=y&sortop=n&allow_remark=y&author_uid=3&draft=y&req_time="
              "1765620000&req_sign=" +
                  Md5Hex("1765620000k&y"));
    // The update names its draft and leaves the options the post set; without an author
    // the key's articles are user 1's on both steps.
    fields.author.clear();
    const std::string update = ApiBody(fields, "key", 5, 12, false);
    EXPECT_NE(update.find("&post_date=2026-12-13+10%3A00%3A00&id=12&draft=n&req_time=5&"),
              std::string::npos);
    EXPECT_EQ(update.find("alias="), std::string::npos);
    EXPECT_EQ(update.find("author_uid"), std::string::npos);
    EXPECT_EQ(update.find("key"), std::string::npos);  // only its signature travels

    SiteConfig site;
    site.域名 = "b.example/blog";
    site.后台 = "adm";
    EXPECT_EQ(ApiUrl(site, "article_post"), "http://b.example/blog/?rest-api=article_post");
    site.sessionOrigin = "https://www.b.example";
    EXPECT_EQ(ApiUrl(site, "article_update"),
              "https://www.b.example/blog/?rest-api=article_update");
    site.API密钥 = "key";
    EXPECT_FALSE(UsesRestApi(site));  // 5.x and 6.x have no API
    site.adminKind = AdminKind::Pro;
    EXPECT_TRUE(UsesRestApi(site));
    site.dialect.proRelease = 10902;  // article_post publishes at once there
    EXPECT_FALSE(UsesRestApi(site));
    site.dialect.proRelease = 10903;
    EXPECT_TRUE(UsesRestApi(site));
}

// One sandbox site per release and condition.
const char* const kReleases[] = {"pro-2.0.3", "pro-2.3.6", "pro-2.6.27"};
const char* const kKey = "5e02d6d6c95532bef601ab43e3a587cb";

struct Condition {
    const char* name;
    const char* siteKey;    // the site's API key, "" with the API off
    const char* recordKey;  // the record's API密钥
    StepVerdict expected;
    const char* refusal;  // "{sign}": "sign error" before 2.3.15, "auth error" since
};

const Condition kConditions[] = {
    {"key right", kKey, kKey, StepVerdict::Done, ""},
    {"key wrong", kKey, "0123", StepVerdict::Refused, "{sign}"},
    {"api off", "", kKey, StepVerdict::Refused, "api is closed"},
};

class RestApiSandboxTest : public SandboxSitesTest {
protected:
    void SetUp() override {
        sandbox::ServerOptions options;
        for (const char* release : kReleases) {
            for (const Condition& c : kConditions) {
                std::string line = std::string(release) + "-" + c.name + "|admin|pw|utf-8|Blog|" +
                                   "admin|1:技术:0,2:生活:0|" + release;
                if (*c.siteKey) line += ",api=" + std::string(c.siteKey);
                for (char& ch : line)
                    if (ch == ' ') ch = '-';
                sandbox::SiteOptions site;
                std::string error;
                EXPECT_TRUE(sandbox::ParseSiteLine(line, site, error)) << line << ": " << error;
                options.sites.push_back(site);
            }
        }
        StartSandbox(options, "rest-api");
    }

    // Logged in as the run does before it publishes, with the options the form sends.
    SiteConfig LoggedIn(std::size_t index, const char* key) {
        SiteConfig site = SandboxSite(*m_server, index);
        site.API密钥 = key;
        site.标签数据 = charset::Utf8ToGbk("C&C\r\n中文标签");
        site.标签数1 = site.标签数2 = 2;
        site.别名类型 = 6;
        site.别名左边 = "al";
        site.别名起始值 = 900;
        site.别名递增值 = 1;
        site.首页置顶 = true;
        site.允许评论 = true;
        HttpLimits limits;
        limits.completeMs = 5000;
        limits.receiveMs = 3000;
        SiteHttp(site).SetLimits(limits);
        PrepareTagList(site);
        site.prep.AliasCounter = site.别名起始值;
        site.prep.chosenCategory = 2;
        EXPECT_EQ(TryLogin(site, false), LoginResult::Ok);
        return site;
    }
};

// Each condition on each release: the draft step's verdict and refusal, nothing stored
// by a refusal, and with the right key a hidden draft that the update makes public with
// the fields the release takes, credited as the form would credit it.
TEST_F(RestApiSandboxTest, ConditionsOnEachRelease) {
    std::size_t index = 0;
    for (const char* release : kReleases) {
        const bool newer = std::string(release) >= "pro-2.3";
        for (const Condition& c : kConditions) {
            const std::size_t at = index++;
            SCOPED_TRACE(std::string(release) + " " + c.name);
            SiteConfig site = LoggedIn(at, c.recordKey);
            ASSERT_TRUE(UsesRestApi(site));
            const std::string title = charset::Utf8ToGbk("经API发布的文章 & 标题");
            const PostFields fields = BuildPostFields(
                site, title, charset::Utf8ToGbk("<p>正文</p>"), "2026-12-13 10:00:00");
            const DraftSaved draft = SaveHiddenDraft(site, fields);
            EXPECT_EQ(draft.verdict, c.expected);
            std::string refusal = c.refusal;
            if (refusal == "{sign}")
                refusal = release == std::string("pro-2.6.27") ? "auth error" : "sign error";
            EXPECT_EQ(site.apiRefusal, refusal);
            if (c.expected != StepVerdict::Done) {
                EXPECT_TRUE(m_server->Posts(at).empty());
                continue;
            }
            ASSERT_GT(draft.id, 0);
            ASSERT_EQ(m_server->Posts(at).size(), 1u);
            EXPECT_TRUE(m_server->Posts(at)[0].draft);
            EXPECT_EQ(PublishDraft(site, fields, draft.id), StepVerdict::Done);
            // Sent again after a lost answer, the update only updates.
            EXPECT_EQ(PublishDraft(site, fields, draft.id), StepVerdict::Done);
            const auto posts = m_server->Posts(at);
            ASSERT_EQ(posts.size(), 1u);
            const sandbox::SandboxPost& post = posts[0];
            EXPECT_FALSE(post.draft);
            EXPECT_EQ(post.updates, 2);
            EXPECT_EQ(post.title, "经API发布的文章 & 标题");
            EXPECT_EQ(post.content, "<p>正文</p>");
            EXPECT_EQ(post.sort, "2");
            EXPECT_EQ(post.postdate, "2026-12-13 10:00:00");
            EXPECT_EQ(post.tags.size(), 2u);
            EXPECT_EQ(post.author, "1");  // the write form's author, the admin
            EXPECT_EQ(post.alias, newer ? "al900" : "");
            EXPECT_EQ(post.top, newer ? "y" : "");
            EXPECT_EQ(post.allowRemark, newer ? "y" : "");
        }
    }
}

// The key is the only signature: the login's cookie never goes along, or the site would
// take the request as the logged-in user's and ignore a wrong key.
TEST_F(RestApiSandboxTest, WrongKeyIsRefusedEvenWhileLoggedIn) {
    SiteConfig site = LoggedIn(1, "wrong");
    const PostFields fields = BuildPostFields(site, "t", "b", "2026-12-13 10:00:00");
    EXPECT_EQ(SaveHiddenDraft(site, fields).verdict, StepVerdict::Refused);
    EXPECT_EQ(PublishDraft(site, fields, 1), StepVerdict::Refused);
    EXPECT_TRUE(m_server->Posts(1).empty());
}

}  // namespace
