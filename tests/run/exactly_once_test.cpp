#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/platform/file_lock.h"
#include "run/publish_journal.h"
#include "run_test_support.h"
#include "settings/settings_file.h"

// Each article reaches each site once, whatever is lost on the way: answers cut off after
// the save, a program that died between two steps, files that change under the run, and
// a second run on the same settings file.
namespace {

std::string BesideSettings(const char* suffix) {
    std::string path = SettingsFilePath();
    return path.substr(0, path.size() - 4) + suffix;
}

class ExactlyOnce : public RunFixture {
protected:
    std::string JournalPath() const { return BesideSettings(".journal.db"); }

    std::vector<JournalAttempt> Attempts() const {
        PublishJournal journal;
        std::string error;
        EXPECT_TRUE(journal.OpenReadOnly(JournalPath(), error)) << error;
        return journal.Find({});
    }

    int Rows(const std::string& prefix, std::size_t site = 0) const {
        int n = 0;
        for (const auto& row : host->MessagesOf(SiteText(site)))
            n += row.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    // Every stored article of the site was sent once.
    void ExpectEachPostedOnce(std::size_t site, std::size_t count) {
        const auto posts = Server().Posts(site);
        EXPECT_EQ(posts.size(), count);
        for (const auto& post : posts) EXPECT_EQ(post.submissions, 1) << post.title;
        auto titles = PostedTitles(site);
        EXPECT_EQ(std::unique(titles.begin(), titles.end()), titles.end());
    }

    // A new controller over the same records and folder: the next run of the program.
    void Restart(SiteOps ops = DefaultSiteOps()) {
        host = std::make_unique<RecordingHost>(sites);
        controller = std::make_unique<RunController>(sites, *host);
        controller->SetShutdownAction([] { return false; });
        controller->SetSiteOps(std::move(ops));
    }

    std::filesystem::path Folder(std::size_t site) const {
        return m_folder / ("articles" + std::to_string(site + 1));
    }
};

// The save is stored and its answer lost (the connection dropped right after): the job
// asks the site's list, finds the article and counts it, in both run modes, on 5.x and
// on pro. Nothing is posted twice, every file is deleted, the journal says confirmed.
TEST_F(ExactlyOnce, AnswerLostAfterTheSaveIsSettledBySearch) {
    struct Case {
        bool sync, pro, retry;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, true},
                         Case{false, false, false}}) {
        const std::string name = std::string(c.sync ? "sync" : "independent") +
                                 (c.pro ? " pro" : " 5.x") + (c.retry ? " retry" : "");
        MakeSites({{.articles = 4, .deletePosted = true, .pro = c.pro}});
        host->settings.选择框失败时重复尝试 = c.retry;
        host->settings.循环间隔秒 = "0";
        sandbox::Faults faults;
        faults.page = c.pro ? "article_save.php" : "save_log.php";
        faults.dropAfterHandling = true;
        faults.count = 1;
        Server().SetFaults(0, faults);
        RunOnce(c.sync);
        ExpectEachPostedOnce(0, 4);
        EXPECT_EQ(FilesLeft(0), 0u) << name;
        EXPECT_EQ(sites[0].run.posted, 4) << name;
        EXPECT_EQ(Rows("发布后未收到回应，经核对站点上已有该文章："), 1) << name;
        const auto attempts = Attempts();
        EXPECT_EQ(attempts.size(), 4u) << name;
        int searched = 0;
        for (const auto& attempt : attempts) {
            EXPECT_EQ(attempt.outcome, AttemptOutcome::Confirmed) << name;
            searched += attempt.settledBy == "search";
        }
        EXPECT_EQ(searched, 1) << name;
        TearDown();
    }
}

// The program died after the site stored the article and before anything settled it
// (simulated: the answer is lost and the search cannot tell). The file stays; the next
// run settles it by the search at its start, deletes it and posts nothing.
TEST_F(ExactlyOnce, CrashBeforeTheOutcomeIsSettledAtTheNextStart) {
    for (const bool deletePosted : {true, false}) {
        MakeSites({{.articles = 1, .deletePosted = deletePosted}});
        SiteOps dying = DefaultSiteOps();
        bool lost = false;
        dying.publish = [&lost, real = dying.publish](SiteConfig& site, const std::string& title,
                                                      const std::string& body) {
            lost = real(site, title, body);
            return false;
        };
        dying.answered = [&lost](SiteConfig&) { return !lost; };
        dying.findArticle = [](SiteConfig&, const std::string&, const std::string&) {
            return ArticleSearch{};
        };
        controller->SetSiteOps(dying);
        RunOnce(false);
        ASSERT_TRUE(lost);
        EXPECT_EQ(FilesLeft(0), 1u);
        ASSERT_EQ(Attempts().size(), 1u);
        EXPECT_EQ(Attempts()[0].outcome, AttemptOutcome::Unknown);

        Restart();
        RunOnce(false);
        EXPECT_EQ(Rows("核对上次结果不明的文章：站点上已有《"), 1);
        EXPECT_EQ(Server().Posts(0)[0].submissions, 1);
        EXPECT_EQ(Attempts().back().outcome, AttemptOutcome::Confirmed);
        EXPECT_EQ(Attempts().back().articleId, Server().Posts(0)[0].id);
        if (deletePosted) {
            EXPECT_EQ(Server().Posts(0).size(), 1u);
            EXPECT_EQ(FilesLeft(0), 0u);
        } else {
            // A kept file is meant to be posted again, run after run, once per run.
            EXPECT_EQ(FilesLeft(0), 1u);
            EXPECT_EQ(Server().Posts(0).size(), 2u);
        }
        TearDown();
    }
}

// An unsettled attempt whose article is not on the site is sent again, once.
TEST_F(ExactlyOnce, UnknownAttemptNotOnTheSiteIsSentAgain) {
    MakeSites({{.articles = 2, .deletePosted = true}});
    SiteOps dying = DefaultSiteOps();
    dying.publish = [](SiteConfig&, const std::string&, const std::string&) { return false; };
    dying.answered = [](SiteConfig&) { return false; };
    dying.findArticle = [](SiteConfig&, const std::string&, const std::string&) {
        return ArticleSearch{};
    };
    dying.outagePauses = {1, 1};
    controller->SetSiteOps(dying);
    RunOnce(false);
    EXPECT_EQ(Server().Posts(0).size(), 0u);
    EXPECT_EQ(Rows("发布后未收到回应，无法核对，本次不再发布该文章："), 2);

    Restart();
    RunOnce(false);
    EXPECT_EQ(Rows("核对上次结果不明的文章：站点上没有《"), 2);
    ExpectEachPostedOnce(0, 2);
    EXPECT_EQ(FilesLeft(0), 0u);
}

// The program died between the confirmation and the deletion (simulated: the delete
// never happens). The next run deletes the files it knows were posted and posts nothing.
TEST_F(ExactlyOnce, CrashBetweenConfirmationAndDeletion) {
    for (const bool sync : {false, true}) {
        MakeSites({{.articles = 3, .deletePosted = true}});
        SiteOps crashing = DefaultSiteOps();
        crashing.deleteFile = [](std::string_view) { return false; };
        controller->SetSiteOps(crashing);
        RunOnce(sync);
        ASSERT_EQ(Server().Posts(0).size(), 3u);
        ASSERT_EQ(FilesLeft(0), 3u);

        Restart();
        RunOnce(sync);
        ExpectEachPostedOnce(0, 3);
        EXPECT_EQ(FilesLeft(0), 0u);
        EXPECT_EQ(Rows("该文章已确认发布过，不再发布："), 3);
        EXPECT_EQ(sites[0].run.posted, 0);
        TearDown();
    }
}

// Files that change under the run: rewritten while being sent (kept, it is not what was
// sent) or while being read (not sent now). Replaced after a crash: kept and posted anew.
TEST_F(ExactlyOnce, ChangedFilesAreNeitherDeletedNorSentHalfRead) {
    MakeSites({{.articles = 2, .deletePosted = true}});
    const auto first = Folder(0) / test_env::Utf8Path(ArticleTitle(0, 1) + ".txt");
    const auto second = Folder(0) / test_env::Utf8Path(ArticleTitle(0, 2) + ".txt");
    auto seen = first;
    seen += ".seen";
    SiteOps ops = DefaultSiteOps();
    ops.publish = [&, real = ops.publish](SiteConfig& site, const std::string& title,
                                          const std::string& body) {
        if (Utf8(title) == ArticleTitle(0, 1)) std::ofstream(first, std::ios::app) << "more";
        return real(site, title, body);
    };
    ops.compose = [&, real = ops.compose](std::string_view path, SiteConfig& site) {
        auto article = real(path, site);
        if (article && Utf8(article->title) == ArticleTitle(0, 2) &&
            !std::filesystem::exists(seen)) {
            std::ofstream(seen) << "";
            std::ofstream(second, std::ios::app) << "still writing";
        }
        return article;
    };
    controller->SetSiteOps(ops);
    RunOnce(false);
    EXPECT_EQ(Server().Posts(0).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_EQ(Rows("文件在读取后已改动，未删除："), 1);
    EXPECT_EQ(Rows("文件正在改动，本次不发布："), 1);
}

// Links: one to a file inside the folder is posted and removed, its target kept; one to
// a file outside (the settings file, a key) is never read, and stays.
TEST_F(ExactlyOnce, LinksOutsideTheFolderAreSkipped) {
#ifdef _WIN32
    GTEST_SKIP() << "MinGW's std::filesystem makes no symbolic links, and Windows lets only "
                    "administrators make them";
#endif
    MakeSites({{.articles = 0, .deletePosted = true}});
    const auto folder = Folder(0);
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "inside.dat") << Gbk("里面的文章正文。");
    std::ofstream(m_folder / "secret.dat") << "password=hunter2";
    std::filesystem::create_directories(m_folder / "elsewhere");
    std::ofstream(m_folder / "elsewhere" / "far.txt") << "far away";
    std::filesystem::create_symlink(folder / "sub" / "inside.dat",
                                    folder / test_env::Utf8Path("链接里.txt"));
    std::filesystem::create_symlink("sub/inside.dat", folder / "relative.txt");
    std::filesystem::create_symlink(m_folder / "secret.dat", folder / "secret.txt");
    std::filesystem::create_symlink("../secret.dat", folder / "dotdot.txt");
    std::filesystem::create_symlink(folder / "missing.dat", folder / "dangling.txt");
    RunOnce(false);
    std::vector<std::string> titles = PostedTitles(0);
    EXPECT_EQ(titles, (std::vector<std::string>{"relative", "链接里"}));
    EXPECT_EQ(Rows("跳过指向文章目录之外的链接："), 3);
    for (const auto& post : Server().Posts(0))
        EXPECT_EQ(post.content.find("hunter2"), std::string::npos);
    EXPECT_FALSE(std::filesystem::is_symlink(folder / test_env::Utf8Path("链接里.txt")));
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "relative.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "sub" / "inside.dat"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "secret.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "secret.dat"));
}

// A second run on the same settings file while one holds it is refused before it starts:
// a message from the button, a log row from the scheduler; nothing is posted.
TEST_F(ExactlyOnce, SecondRunOnTheSameSettingsFileIsRefused) {
    MakeSites({{.articles = 2, .deletePosted = true}});
    platform::FileLock other;  // another process's run
    ASSERT_EQ(other.Acquire(BesideSettings(".run.lock"), true), platform::FileLock::Result::Locked);
    RunOnce(false);
    ASSERT_EQ(host->refusals.size(), 1u);
    EXPECT_EQ(host->refusals[0], "同一个设置文件的另一次站群更新正在进行，本次更新不启动！");
    EXPECT_FALSE(controller->LastRefusal().empty());
    controller->StartOrStop(RunOrigin::Scheduler);
    ASSERT_EQ(host->rows.size(), 1u);
    EXPECT_EQ(host->rows[0].message, host->refusals[0]);
    EXPECT_EQ(host->refusals.size(), 1u);
    EXPECT_EQ(Server().Counters(0).requests, 0);
    EXPECT_EQ(FilesLeft(0), 2u);
    EXPECT_EQ(host->startCaption, "开始站群更新");

    other.Release();
    RunOnce(false);
    EXPECT_TRUE(controller->LastRefusal().empty());
    ExpectEachPostedOnce(0, 2);
}

// A journal that cannot be used stops the run before anything is sent, and is left for
// the user to look at.
TEST_F(ExactlyOnce, UnusableJournalRefusesTheRun) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    const std::vector<Case> cases = {
        {"damaged",
         [](const std::filesystem::path& p) {
             std::ofstream(p, std::ios::binary) << std::string(5000, '\x5a');
         }},
        {"a folder",
         [](const std::filesystem::path& p) { std::filesystem::create_directories(p); }},
    };
    for (const Case& c : cases) {
        MakeSites({{.articles = 1, .deletePosted = true}});
        c.make(platform::NativePath(JournalPath()));
        RunOnce(false);
        ASSERT_EQ(host->refusals.size(), 1u) << c.name;
        EXPECT_EQ(host->refusals[0].rfind("发布记录无法使用，本次更新不启动：", 0), 0u)
            << host->refusals[0];
        EXPECT_EQ(Server().Counters(0).requests, 0) << c.name;
        EXPECT_EQ(FilesLeft(0), 1u) << c.name;
        const auto native = platform::NativePath(JournalPath());
        if (std::filesystem::is_regular_file(native)) {
            EXPECT_EQ(std::filesystem::file_size(native), 5000u) << c.name;
        }
        // The lock went with the refused run: a fixed journal runs at once.
        std::filesystem::remove_all(native);
        RunOnce(false);
        EXPECT_EQ(Server().Posts(0).size(), 1u) << c.name;
        TearDown();
    }
}

}  // namespace
