// Accounts whose articles wait for review, and a writer's daily limit, through whole runs.

#include <gtest/gtest.h>

#include "article/post_metadata.h"
#include "emlog/login.h"
#include "run/publish_journal.h"
#include "run_test_support.h"
#include "settings/settings_file.h"

namespace {

class ReviewAndLimit : public RunFixture {
protected:
    std::size_t Rows(std::size_t site, const std::string& prefix) const {
        const auto rows = host->MessagesOf(SiteText(site));
        return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [&](const auto& r) {
            return r.compare(0, prefix.size(), prefix) == 0;
        }));
    }

    std::vector<std::string> GlobalRows() const { return host->MessagesOf("全局"); }

    // The journal's outcomes of site i, as names, sorted.
    std::vector<std::string> Outcomes(std::size_t i) const {
        const std::string settings = SettingsFilePath();
        PublishJournal journal;
        std::string error;
        EXPECT_TRUE(
            journal.OpenReadOnly(settings.substr(0, settings.size() - 4) + ".journal.db", error))
            << error;
        JournalQuery query;
        query.domain = sites[i].域名;
        query.user = sites[i].用户;
        std::vector<std::string> names;
        for (const JournalAttempt& a : journal.Find(query)) names.push_back(OutcomeName(a.outcome));
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct ReviewCase {
    const char* name;
    SiteSetup setup;
};

// Stored for review on either family: logged apart, never as published or failed, its file
// deleted as for a published article, sent once, counted apart in the summary.
TEST_F(ReviewAndLimit, ArticlesHeldForReviewAreStoredNotPublished) {
    const ReviewCase cases[] = {
        {"5.x ischeck", {.articles = 3, .deletePosted = true, .review = true}},
        {"pro writer",
         {.articles = 3, .deletePosted = true, .pro = true, .writer = true, .review = true}},
    };
    for (const ReviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSites({c.setup, {.articles = 2, .deletePosted = true, .pro = c.setup.pro}});
        RunOnce(false);
        ASSERT_EQ(Server().Posts(0).size(), 3u);
        for (const auto& post : Server().Posts(0)) {
            EXPECT_TRUE(post.pending);
            EXPECT_FALSE(post.draft);
            EXPECT_EQ(post.submissions, 1);
        }
        EXPECT_EQ(FilesLeft(0), 0u);
        EXPECT_EQ(Rows(0, "已提交，等待审核："), 3u);
        EXPECT_EQ(Rows(0, "更新失败"), 0u);
        EXPECT_EQ(Rows(0, "已成功更新"), 0u);
        EXPECT_EQ(sites[0].run.posted, 0);
        EXPECT_EQ(sites[0].run.forReview, 3);
        EXPECT_EQ(Outcomes(0), std::vector<std::string>(3, "review"));
        // The other site publishes as before.
        EXPECT_EQ(Rows(1, "已成功更新"), 2u);
        const auto global = GlobalRows();
        EXPECT_NE(
            std::find(global.begin(), global.end(), "已提交，等待审核 3 篇文章（不在总更新数内）"),
            global.end());
        ASSERT_FALSE(global.empty());
        EXPECT_EQ(global.back().substr(0, std::string("总更新了 2 篇文章").size()),
                  "总更新了 2 篇文章");
        ASSERT_EQ(host->messages.size(), 1u);
        EXPECT_NE(host->messages[0].find("已提交等待审核 3 篇"), std::string::npos);
        // A second run finds nothing left to send.
        const auto before = Server().Counters(0).publishes;
        RunOnce(false);
        EXPECT_EQ(Server().Counters(0).publishes, before);
        TearDown();
    }
}

// The publish's answer lost after the site stored it: read by its id, the article is
// found waiting for review, and is neither sent again nor logged as published.
TEST_F(ReviewAndLimit, LostAnswerOfAHeldArticleIsSettledAsStored) {
    const ReviewCase cases[] = {
        {"5.x ischeck", {.articles = 2, .deletePosted = true, .review = true}},
        {"pro writer",
         {.articles = 2, .deletePosted = true, .pro = true, .writer = true, .review = true}},
    };
    for (const ReviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSites({c.setup});
        sandbox::Faults lost;
        lost.page = c.setup.pro ? "article_save.php" : "save_log.php";
        lost.after = 1;  // the draft goes through, its publish's answer is lost
        lost.count = 1;
        lost.statusAfterHandling = 502;
        Server().SetFaults(0, lost);
        RunOnce(false);
        ASSERT_EQ(Server().Posts(0).size(), 2u);
        for (const auto& post : Server().Posts(0)) {
            EXPECT_TRUE(post.pending);
            EXPECT_FALSE(post.draft);
            EXPECT_LE(post.updates, 1);
        }
        EXPECT_EQ(Rows(0, "已提交，等待审核："), 2u);
        EXPECT_EQ(Rows(0, "已成功更新"), 0u);
        EXPECT_EQ(FilesLeft(0), 0u);
        EXPECT_EQ(Outcomes(0), std::vector<std::string>(2, "review"));
        TearDown();
    }
}

// Without review a writer publishes, and a run without held articles keeps its summary as
// it was: no extra row, no extra words in the message.
TEST_F(ReviewAndLimit, NoReviewNoExtraSummary) {
    MakeSites({{.articles = 2, .pro = true, .writer = true}});
    RunOnce(false);
    EXPECT_EQ(Rows(0, "已成功更新"), 2u);
    for (const auto& row : GlobalRows()) EXPECT_EQ(row.find("审核"), std::string::npos) << row;
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].find("审核"), std::string::npos);
}

struct LimitCase {
    const char* name;
    std::int32_t limit;
    std::size_t published;  // before the limit met a save
    // article_uneditable with review off: the hidden draft left shows the page of an article
    // let through, and must still be removed as a draft
    bool uneditable = false;
};

// The limit ends the site's run for the day with one row: no retries, no new login, the
// files of the articles not published kept, a hidden draft the publish step left removed,
// the other site going on. It meets the draft step (the day is full) or the publish step
// (the draft just saved filled it: emlog counts drafts, so a day holds one article fewer).
TEST_F(ReviewAndLimit, DailyLimitEndsOnlyThatSiteForTheDay) {
    const LimitCase cases[] = {
        {"publish step", 2, 1},
        {"draft step (full at the start)", 0, 0},
        {"publish step, articles not editable", 2, 1, true},
    };
    for (const LimitCase& c : cases) {
        for (const bool syncCycle : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (syncCycle ? " sync" : " independent"));
            MakeSites({{.articles = 5,
                        .deletePosted = true,
                        .pro = true,
                        .writer = true,
                        .dailyLimit = c.limit == 0 ? 1 : c.limit,
                        .uneditable = c.uneditable},
                       {.articles = 3, .deletePosted = true, .pro = true}});
            host->settings.选择框失败时重复尝试 = true;
            if (c.limit == 0) {
                // A day already full: a draft saved earlier counts.
                SiteConfig other;
                other.域名 = sites[0].域名;
                other.后台 = sites[0].后台;
                other.用户 = sites[0].用户;
                other.密码 = sites[0].密码;
                PrepareTagList(other);
                ASSERT_EQ(TryLogin(other, false), LoginResult::Ok);
                ASSERT_EQ(
                    SaveHiddenDraft(other, BuildPostFields(other, Gbk("早先的草稿"), Gbk("正文")))
                        .verdict,
                    StepVerdict::Done);
            }
            const auto logins = Server().Counters(0).logins;
            RunOnce(syncCycle);
            EXPECT_EQ(Rows(0, "已达到今日发文上限，本站今日停止发布"), 1u);
            EXPECT_EQ(Rows(0, "已成功更新"), c.published);
            EXPECT_EQ(Rows(0, "更新失败"), 0u);
            EXPECT_EQ(Rows(0, "登录失败"), 0u);
            EXPECT_EQ(Server().Counters(0).logins, logins + 1);
            std::size_t drafts = 0;
            for (const auto& post : Server().Posts(0)) drafts += post.draft ? 1 : 0;
            EXPECT_EQ(drafts, c.limit == 0 ? 1u : 0u) << "only the earlier draft is left";
            EXPECT_EQ(FilesLeft(0), 5u - c.published);
            EXPECT_FALSE(sites[0].run.givenUp);
            EXPECT_EQ(Rows(1, "已成功更新"), 3u);
            EXPECT_EQ(FilesLeft(1), 0u);
            TearDown();
        }
    }
}

}  // namespace
