#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/clock.h"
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

    // Every article is on the site once. (5.x's repeat check may have turned a resent
    // hidden draft back to the same article: that is how the draft step is made safe.)
    void ExpectEachPostedOnce(std::size_t site, std::size_t count) {
        const auto posts = Server().Posts(site);
        EXPECT_EQ(posts.size(), count);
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

    // Every stored article of the site is public, none is left a hidden draft.
    void ExpectNoDraftLeft(std::size_t site) {
        for (const auto& post : Server().Posts(site)) EXPECT_FALSE(post.draft) << post.title;
    }
};

// What a proxy or a dying web server does to one save: the site stores it and the answer
// is lost (a 502 page, a cut connection), or the proxy gives up at once and the site
// stores the save a moment later.
struct LostAnswer {
    const char* name;
    int after;  // saves let through first: 0 breaks the hidden draft, 1 the publish
    std::function<void(sandbox::Faults&)> apply;
};

const std::vector<LostAnswer>& LostAnswers() {
    static const std::vector<LostAnswer> cases = {
        {"draft stored, then 502", 0, [](sandbox::Faults& f) { f.statusAfterHandling = 502; }},
        {"publish stored, then 502", 1, [](sandbox::Faults& f) { f.statusAfterHandling = 502; }},
        {"draft stored, then cut", 0, [](sandbox::Faults& f) { f.dropAfterHandling = true; }},
        {"publish stored, then cut", 1, [](sandbox::Faults& f) { f.dropAfterHandling = true; }},
        {"draft: 504 now, stored later", 0, [](sandbox::Faults& f) { f.lateHandlingMs = 300; }},
        {"publish: 504 now, stored later", 1, [](sandbox::Faults& f) { f.lateHandlingMs = 300; }},
    };
    return cases;
}

// Each article is public once, whatever answer is lost, on 5.x, pro and pro's REST API, in
// both run modes, with retries on and off: no title twice, no hidden draft left, every file
// deleted, the journal all confirmed with the articles' ids.
TEST_F(ExactlyOnce, LostAnswersNeverDoubleAnArticle) {
    struct Family {
        bool pro, sync, retry, api = false;
        std::int32_t release = 0;  // pro: the sandbox's newest when 0
    };
    for (const Family f :
         {Family{false, false, true}, Family{true, false, true}, Family{false, true, false},
          Family{true, true, false}, Family{true, false, true, true, 20003},
          Family{true, true, false, true}}) {
        for (const LostAnswer& lost : LostAnswers()) {
            const std::string name = std::string(lost.name) + (f.pro ? " pro" : " 5.x") +
                                     (f.api ? " api " + std::to_string(f.release) : "") +
                                     (f.sync ? " sync" : " independent") +
                                     (f.retry ? " retry" : "");
            const std::string key = f.api ? "k" : "";
            MakeSites({{.articles = 3,
                        .deletePosted = true,
                        .pro = f.pro,
                        .proRelease = f.release,
                        .siteApiKey = key,
                        .apiKey = key}});
            host->settings.选择框失败时重复尝试 = f.retry;
            host->settings.循环间隔秒 = "0";
            sandbox::Faults faults;
            faults.page = f.pro ? "article_save.php" : "save_log.php";
            faults.after = lost.after;
            if (f.api) {  // the two steps are two methods
                faults.page =
                    lost.after == 0 ? "?rest-api=article_post" : "?rest-api=article_update";
                faults.after = 0;
            }
            faults.count = 1;
            lost.apply(faults);
            Server().SetFaults(0, faults);
            RunOnce(f.sync);
            EXPECT_EQ(Server().Counters(0).faultsApplied, 1) << name;
            // A late save lands after the run may have ended: wait for it, then run again
            // as a user would; the second run must not add anything.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            Restart();
            RunOnce(f.sync);
            ExpectEachPostedOnce(0, 3);
            ExpectNoDraftLeft(0);
            EXPECT_EQ(FilesLeft(0), 0u) << name;
            int confirmed = 0;
            for (const auto& attempt : Attempts()) {
                if (attempt.outcome != AttemptOutcome::Confirmed) continue;
                ++confirmed;
                EXPECT_GT(attempt.articleId, 0) << name;
            }
            EXPECT_EQ(confirmed, 3) << name;
            TearDown();
        }
    }
}

// The program died after the publish of the hidden draft went out and before its answer
// settled anything (simulated: the answer is lost and the article cannot be read). The
// next run reads the article by its id, counts it and deletes the file; a kept file is
// posted again, once per run.
TEST_F(ExactlyOnce, CrashBeforeTheOutcomeIsSettledAtTheNextStart) {
    for (const bool deletePosted : {true, false}) {
        MakeSites({{.articles = 1, .deletePosted = deletePosted}});
        SiteOps dying = DefaultSiteOps();
        dying.publishDraft = [real = dying.publishDraft](SiteConfig& site, const PostFields& f,
                                                         std::int64_t id) {
            EXPECT_EQ(real(site, f, id), StepVerdict::Done);
            return StepVerdict::Unclear;
        };
        dying.readArticle = [](SiteConfig&, std::int64_t) { return ArticleState::Unclear; };
        controller->SetSiteOps(dying);
        RunOnce(false);
        EXPECT_EQ(FilesLeft(0), 1u);
        ASSERT_EQ(Attempts().size(), 1u);
        EXPECT_EQ(Attempts()[0].outcome, AttemptOutcome::Unknown);
        EXPECT_EQ(Attempts()[0].articleId, Server().Posts(0)[0].id);

        // The next run a minute later: a kept file posted again gets another post date.
        clock_::SetNowForTesting(
            [] { return std::chrono::system_clock::now() + std::chrono::minutes(1); });
        Restart();
        RunOnce(false);
        clock_::SetNowForTesting({});
        EXPECT_EQ(Rows("核对上次结果不明的文章：站点上已有《"), 1);
        const JournalAttempt first = Attempts().back();  // newest first
        EXPECT_EQ(first.outcome, AttemptOutcome::Confirmed);
        EXPECT_EQ(first.settledBy, "id");
        if (deletePosted) {
            ExpectEachPostedOnce(0, 1);
            EXPECT_EQ(FilesLeft(0), 0u);
        } else {
            EXPECT_EQ(FilesLeft(0), 1u);
            EXPECT_EQ(Server().Posts(0).size(), 2u);
        }
        TearDown();
    }
}

// A hidden draft whose save got no clear answer: on 5.x it is sent again (the same title
// and date bring back the same id), on pro it is looked for in the draft list. When the
// site cannot be asked, nothing public is made; the next run settles it. A draft the
// site never stored is, ten minutes on, taken for not stored and the article sent anew.
TEST_F(ExactlyOnce, UnclearDraftIsSettledBeforeAnythingIsPublished) {
    for (const bool pro : {false, true}) {
        MakeSites({{.articles = 2, .deletePosted = true, .pro = pro}});
        SiteOps dying = DefaultSiteOps();
        dying.saveDraft = [](SiteConfig&, const PostFields&) { return DraftSaved{}; };
        dying.answered = [](SiteConfig&) { return false; };
        dying.findArticle = [](SiteConfig&, const std::string&, const std::string&, ArticleList,
                               const TakenId&) { return ArticleSearch{}; };
        dying.outagePauses = {1, 1};
        controller->SetSiteOps(dying);
        RunOnce(false);
        EXPECT_EQ(Server().Posts(0).size(), 0u);
        EXPECT_EQ(Rows("发布后未收到回应，无法核对，本次不再发布该文章："), 2);

        // Just after: not found may still be a save on its way.
        Restart();
        if (pro) {
            RunOnce(false);
            EXPECT_EQ(Rows("核对上次结果不明的文章：无法确定《"), 2);
            EXPECT_EQ(Server().Posts(0).size(), 0u);
        }
        // Later: not stored.
        clock_::SetNowForTesting(
            [] { return std::chrono::system_clock::now() + std::chrono::minutes(11); });
        Restart();
        RunOnce(false);
        clock_::SetNowForTesting({});
        EXPECT_EQ(Rows("核对上次结果不明的文章：站点上没有《"), 2);
        ExpectEachPostedOnce(0, 2);
        ExpectNoDraftLeft(0);
        EXPECT_EQ(FilesLeft(0), 0u);
        TearDown();
    }
}

// A hidden draft left by a run that stopped between the two steps is published by its id
// when its file comes up; one whose file is gone meanwhile is removed from the site.
TEST_F(ExactlyOnce, DraftsLeftBetweenTheStepsArePublishedOrRemoved) {
    MakeSites({{.articles = 2, .deletePosted = true}});
    SiteOps stopping = DefaultSiteOps();
    stopping.publishDraft = [](SiteConfig&, const PostFields&, std::int64_t) {
        return StepVerdict::Unclear;
    };
    stopping.readArticle = [](SiteConfig&, std::int64_t) { return ArticleState::Unclear; };
    controller->SetSiteOps(stopping);
    RunOnce(false);
    ASSERT_EQ(Server().Posts(0).size(), 2u);
    ASSERT_EQ(FilesLeft(0), 2u);
    std::filesystem::remove(Folder(0) / test_env::Utf8Path(ArticleTitle(0, 1) + ".txt"));

    Restart();
    RunOnce(false);
    EXPECT_EQ(Rows("已删除本程序留下的隐藏草稿："), 1);
    EXPECT_EQ(Rows("核对上次结果不明的文章：《"), 1);
    ASSERT_EQ(Server().Posts(0).size(), 1u);
    EXPECT_EQ(Server().Posts(0)[0].title, ArticleTitle(0, 2));
    ExpectNoDraftLeft(0);
    EXPECT_EQ(FilesLeft(0), 0u);
}

// The same bytes under another name or time are the same article when the title comes
// from the text: a copy, a rename and a touched file are not posted again, and a re-login
// in the run sends nothing twice. With the title taken from the file's name, a copy under
// another name is another article.
TEST_F(ExactlyOnce, SameBytesAreTheSameArticle) {
    MakeSites({{.articles = 2, .deletePosted = false}});
    sites[0].首行标题 = true;
    const auto first = Folder(0) / test_env::Utf8Path(ArticleTitle(0, 1) + ".txt");
    std::filesystem::copy_file(first, Folder(0) / "copy.txt");
    RunOnce(false);
    EXPECT_EQ(Server().Posts(0).size(), 2u);
    EXPECT_EQ(Rows("该文章本次已发布过，不再发布："), 1);
    TearDown();

    MakeSites({{.articles = 1, .deletePosted = false}});
    std::filesystem::copy_file(Folder(0) / test_env::Utf8Path(ArticleTitle(0, 1) + ".txt"),
                               Folder(0) / "copy.txt");
    RunOnce(false);
    EXPECT_EQ(PostedTitles(0), (std::vector<std::string>{"copy", ArticleTitle(0, 1)}));
    TearDown();

    MakeSites({{.articles = 2, .deletePosted = true}});
    sites[0].首行标题 = true;
    SiteOps crashing = DefaultSiteOps();
    crashing.deleteFile = [](std::string_view, std::uint64_t, std::uint64_t) { return false; };
    controller->SetSiteOps(crashing);
    RunOnce(false);
    const auto renamed = Folder(0) / "renamed.txt";
    std::filesystem::rename(Folder(0) / test_env::Utf8Path(ArticleTitle(0, 1) + ".txt"), renamed);
    std::filesystem::last_write_time(
        renamed, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    Restart();
    RunOnce(false);
    ExpectEachPostedOnce(0, 2);
    EXPECT_EQ(Rows("该文章已确认发布过，不再发布："), 2);
    EXPECT_EQ(FilesLeft(0), 0u);
}

// The program died between the confirmation and the deletion (simulated: the delete
// never happens). The next run deletes the files it knows were posted and posts nothing.
TEST_F(ExactlyOnce, CrashBetweenConfirmationAndDeletion) {
    for (const bool sync : {false, true}) {
        MakeSites({{.articles = 3, .deletePosted = true}});
        SiteOps crashing = DefaultSiteOps();
        crashing.deleteFile = [](std::string_view, std::uint64_t, std::uint64_t) { return false; };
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

// Files that change under the run: rewritten while being sent or after being read. What
// was read whole is what is sent; the changed file is kept, it is not what was sent.
TEST_F(ExactlyOnce, ChangedFilesAreNotDeleted) {
    MakeSites({{.articles = 2, .deletePosted = true}});
    const auto first = Folder(0) / test_env::Utf8Path(ArticleTitle(0, 1) + ".txt");
    const auto second = Folder(0) / test_env::Utf8Path(ArticleTitle(0, 2) + ".txt");
    SiteOps ops = DefaultSiteOps();
    ops.publishDraft = [&, real = ops.publishDraft](SiteConfig& site, const PostFields& fields,
                                                    std::int64_t id) {
        if (Titled(fields, site, ArticleTitle(0, 1))) std::ofstream(first, std::ios::app) << "more";
        return real(site, fields, id);
    };
    ops.compose = [&, real = ops.compose](std::string_view path, std::string_view bytes,
                                          SiteConfig& site) {
        auto article = real(path, bytes, site);
        if (article && Utf8(article->title) == ArticleTitle(0, 2))
            std::ofstream(second, std::ios::app) << "still writing";
        return article;
    };
    controller->SetSiteOps(ops);
    RunOnce(false);
    EXPECT_EQ(Server().Posts(0).size(), 2u);
    for (const auto& post : Server().Posts(0))
        EXPECT_EQ(post.content.find("still writing"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_EQ(Rows("文件在读取后已改动，未删除："), 2);
}

// A FIFO or a device named like an article is skipped at once, never waited on.
TEST_F(ExactlyOnce, SpecialFilesAreSkippedWithoutWaiting) {
#ifdef _WIN32
    GTEST_SKIP() << "no FIFOs in a Windows folder";
#else
    MakeSites({{.articles = 1, .deletePosted = true}});
    ASSERT_EQ(::mkfifo((Folder(0) / "pipe.txt").c_str(), 0600), 0);
    RunOnce(false);
    EXPECT_EQ(Server().Posts(0).size(), 1u);
    EXPECT_EQ(Rows("跳过不是普通文件的文章："), 1);
#endif
}

// A link planted after the folder was listed is not followed out of the folder.
TEST_F(ExactlyOnce, LinkPlantedAfterTheListIsNotFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "MinGW's std::filesystem makes no symbolic links";
#else
    MakeSites({{.articles = 2, .deletePosted = true}});
    std::ofstream(m_folder / "secret.dat") << "password=hunter2";
    SiteOps ops = DefaultSiteOps();
    // Called once the list is read and its links checked.
    ops.resetPreparation = [&, real = ops.resetPreparation](SiteConfig& site) {
        real(site);
        for (const auto& entry : std::filesystem::directory_iterator(Folder(0))) {
            std::filesystem::remove(entry.path());
            std::filesystem::create_symlink(m_folder / "secret.dat", entry.path());
        }
    };
    controller->SetSiteOps(ops);
    RunOnce(false);
    EXPECT_EQ(Server().Posts(0).size(), 0u);
    EXPECT_EQ(Rows("跳过指向文章目录之外的链接："), 2);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "secret.dat"));
#endif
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
    // The same bytes under two names, whose titles come from the names: two articles.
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
