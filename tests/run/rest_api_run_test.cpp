// Runs over pro sites that publish through the REST API: the conditions an owner can set
// (the right key, a wrong one, the API switched off, a key on a site without an API) on
// the releases that answer differently.

#include <gtest/gtest.h>

#include "run/publish_journal.h"
#include "run_test_support.h"
#include "settings/settings_file.h"

namespace {

class RestApiRun : public RunFixture {
protected:
    int RowsStarting(std::size_t site, const std::string& prefix) const {
        int n = 0;
        for (const auto& row : host->MessagesOf(SiteText(site))) n += row.starts_with(prefix);
        return n;
    }

    std::vector<JournalAttempt> Journal() const {
        std::string path = SettingsFilePath();
        path = path.substr(0, path.size() - 4) + ".journal.db";
        PublishJournal journal;
        std::string error;
        EXPECT_TRUE(journal.OpenReadOnly(path, error)) << error;
        return journal.Find({});
    }

    // Every stored article is public, and came through the API or the form as expected.
    void ExpectAllPublic(bool viaApi) {
        for (const auto& post : Server().Posts(0)) {
            EXPECT_FALSE(post.draft) << post.title;
            const bool signed_ = std::any_of(post.fields.begin(), post.fields.end(),
                                             [](const auto& f) { return f.first == "req_sign"; });
            EXPECT_EQ(signed_, viaApi) << post.title;
        }
    }
};

const char* const kKey = "5e02d6d6c95532bef601ab43e3a587cb";

struct Condition {
    const char* name;
    bool pro;
    const char* siteKey;
    const char* recordKey;
    std::size_t posted;
    const char* firstRow;  // after 登录成功！
    const char* refusal;   // the row that ends the site, "" for none
};

const Condition kConditions[] = {
    {"key right", true, kKey, kKey, 3, "已填写API密钥：文章经 emlog pro 的 API 发布", ""},
    {"key wrong", true, kKey, "wrong", 0, "已填写API密钥：文章经 emlog pro 的 API 发布",
     "API拒绝了发布：{sign} 。请在站点后台“设置 › API”中开启 API，并核对站点的“API密钥”！"
     "将被忽略更新！"},
    {"api off", true, "", kKey, 0, "已填写API密钥：文章经 emlog pro 的 API 发布",
     "API拒绝了发布：api is closed 。请在站点后台“设置 › API”中开启 API，并核对站点的“API密钥”"
     "！将被忽略更新！"},
    {"key on 5.x", false, "", kKey, 3,
     "已填写API密钥，但站点的 emlog 没有可用的 API（emlog pro 1.9.3 起才有）：文章仍经后台发布",
     ""},
};

// Each condition on each release, retries on: the right key publishes every article once
// through the API, each confirmed in the journal by its id; a refusing API ends the site
// with one row after its first article (no re-login, the files kept, nothing stored); a
// 5.x site ignores the key.
TEST_F(RestApiRun, ConditionsOnEachRelease) {
    for (const std::int32_t release : {20003, 20306, 20627}) {
        for (const Condition& c : kConditions) {
            if (!c.pro && release != 20627) continue;
            SCOPED_TRACE(std::to_string(release) + " " + c.name);
            MakeSites({{.articles = 3,
                        .deletePosted = true,
                        .pro = c.pro,
                        .proRelease = c.pro ? release : 0,
                        .siteApiKey = c.siteKey,
                        .apiKey = c.recordKey}});
            host->settings.选择框失败时重复尝试 = true;
            RunOnce(false);
            EXPECT_EQ(Server().Posts(0).size(), c.posted);
            ExpectAllPublic(c.pro);
            EXPECT_EQ(RowsStarting(0, c.firstRow), 1);
            EXPECT_EQ(FilesLeft(0), 3u - c.posted);
            EXPECT_EQ(Server().Counters(0).logins, 1);
            std::string refusal = c.refusal;
            if (const auto at = refusal.find("{sign}"); at != std::string::npos)
                refusal.replace(at, 6, release < 20315 ? "sign error" : "auth error");
            EXPECT_EQ(RowsStarting(0, "API拒绝了发布"), *c.refusal ? 1 : 0);
            if (*c.refusal) {
                EXPECT_EQ(RowsStarting(0, refusal), 1);
            }
            EXPECT_EQ(RowsStarting(0, "更新失败："), *c.refusal ? 1 : 0);
            EXPECT_EQ(sites[0].run.givenUp.load(), *c.refusal != '\0');
            for (const auto& attempt : Journal()) {
                EXPECT_EQ(attempt.outcome,
                          c.posted ? AttemptOutcome::Confirmed : AttemptOutcome::Failed);
                if (c.posted) {
                    EXPECT_GT(attempt.articleId, 0);
                }
            }
            TearDown();
        }
    }
}

}  // namespace
