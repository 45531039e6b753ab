#include "run/publish_history.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/platform/files.h"
#include "run_test_support.h"
#include "settings/settings_file.h"

namespace {

class PublishHistory : public RunFixture {};

// After a run with a failed publish on one site: every attempt is listed newest first,
// with the post's address when the site's id is known, and the filters narrow it.
TEST_F(PublishHistory, ListsAttemptsNewestFirstAndFilters) {
    MakeSites({{.articles = 2, .deletePosted = true}, {.articles = 1}});
    host->settings.选择框失败时重复尝试 = false;
    sandbox::Faults faults;
    faults.page = "save_log.php";
    faults.redirectLocation = "./admin_log.php?error_post_per_day=1";  // refused
    faults.count = 1;
    Server().SetFaults(1, faults);
    RunOnce(true);

    std::vector<HistoryEntry> all;
    std::string error;
    ASSERT_TRUE(ReadHistory(SettingsFilePath(), {}, all, error)) << error;
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i - 1].time, all[i].time);
    int confirmed = 0;
    for (const HistoryEntry& e : all) {
        EXPECT_EQ(e.site, e.domain + "(admin)");
        if (e.outcome == AttemptOutcome::Confirmed) {
            ++confirmed;
            EXPECT_EQ(Utf8(e.outcomeText), "已发布");
            EXPECT_GT(e.articleId, 0);
            EXPECT_EQ(e.address, "http://" + e.domain + "/?post=" + std::to_string(e.articleId));
        } else {
            EXPECT_EQ(e.outcome, AttemptOutcome::Failed);
            EXPECT_EQ(Utf8(e.outcomeText), "未发布");
            EXPECT_EQ(e.domain, sites[1].域名);
            EXPECT_TRUE(e.address.empty());
        }
    }
    EXPECT_EQ(confirmed, 2);

    struct Case {
        const char* name;
        HistoryFilter filter;
        std::size_t count;
    };
    // The window's choices: row 1 of the sites, row 2 of the outcomes ("未发布").
    const HistoryFilter site1 = HistoryFilterFor(sites, 1, 0);
    const HistoryFilter failed = HistoryFilterFor(sites, 0, 2);
    const HistoryFilter site2Confirmed = HistoryFilterFor(sites, 2, 1);
    const HistoryFilter pastTheList = HistoryFilterFor(sites, 3, 4);
    EXPECT_EQ(Utf8(HistorySiteCaptions(sites)[2]), SiteText(1));
    EXPECT_EQ(Utf8(HistoryOutcomeCaptions()[2]), "未发布");
    HistoryFilter future;
    future.since = "2999-01-01";
    HistoryFilter past;
    past.since = "2000-01-01 00:00:00";
    HistoryFilter otherUser;
    otherUser.site = JournalSite{sites[0].域名, "someone"};
    for (const Case& c :
         {Case{"site 1", site1, 2}, Case{"failed", failed, 1}, Case{"future", future, 0},
          Case{"past", past, 3}, Case{"same domain, other user", otherUser, 0}}) {
        std::vector<HistoryEntry> entries;
        ASSERT_TRUE(ReadHistory(SettingsFilePath(), c.filter, entries, error)) << c.name;
        EXPECT_EQ(entries.size(), c.count) << c.name;
    }
}

// A settings file without a journal yet has an empty history, not an error; dates are
// checked before they reach the query.
TEST(PublishHistoryText, NoJournalAndDates) {
    std::vector<HistoryEntry> entries{HistoryEntry{}};
    std::string error;
    EXPECT_TRUE(ReadHistory("/nonexistent-folder/x.ini", {}, entries, error));
    EXPECT_TRUE(entries.empty());
    const std::string folder = ::testing::TempDir() + "history-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    {
        PublishJournal journal;
        ASSERT_TRUE(journal.Open(JournalPathFor(folder + "/s.ini"), error)) << error;
        const auto id = journal.Begin({"blog.example/sub", "admin"}, {"/a.txt", 1, 2, "h"}, "t",
                                      "2026-01-02 03:04:05");
        journal.Settle(id, AttemptOutcome::Confirmed, 17, "search");
    }
    ASSERT_TRUE(ReadHistory(folder + "/s.ini", {}, entries, error));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].address, "http://blog.example/sub/?post=17");
    EXPECT_EQ(Utf8(entries[0].outcomeText), "已发布（核对）");
    std::filesystem::remove_all(folder);
#ifndef _WIN32
    EXPECT_EQ(JournalPathFor("/a/b.ini"), "/a/b.journal.db");
    EXPECT_EQ(RunLockPathFor("/a/b.ini"), "/a/b.run.lock");
#endif
    for (const char* good : {"2026-01-02", "2026-01-02 03:04:05"}) EXPECT_TRUE(IsHistoryDate(good));
    for (const char* bad : {"", "2026-1-2", "2026-01-02 3:04:05", "2026-01-02T03:04:05",
                            "yesterday", "2026-01-02 03:04"})
        EXPECT_FALSE(IsHistoryDate(bad)) << bad;
}

#ifndef _WIN32
// One settings file reached by other names (a link to it, a link to its folder, "..") has
// one run lock and one journal, beside the real file: two would let two runs post.
TEST(SideFileNames, FollowTheFileNotTheNameTyped) {
    namespace fs = std::filesystem;
    const fs::path base =
        fs::temp_directory_path() / ("qingluan-side-names-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "real");
    const fs::path root = fs::canonical(base);
    fs::create_directories(root / "other");
    const fs::path real = root / "real" / "q.ini";
    ASSERT_TRUE(platform::WriteWholeFile(real.string(), "[x]"));
    fs::create_symlink(real, root / "other" / "link.ini");
    fs::create_directory_symlink(root / "real", root / "folder-link");
    const std::string lock = (root / "real" / "q.run.lock").string();
    const std::string journal = (root / "real" / "q.journal.db").string();
    for (const fs::path& name : {real, root / "other" / "link.ini", root / "folder-link" / "q.ini",
                                 root / "other" / ".." / "real" / "q.ini"}) {
        SCOPED_TRACE(name.string());
        EXPECT_EQ(RunLockPathFor(name.string()), lock);
        EXPECT_EQ(JournalPathFor(name.string()), journal);
    }
    // A file not made yet, in a folder reached through a link.
    EXPECT_EQ(RunLockPathFor((root / "folder-link" / "new.ini").string()),
              (root / "real" / "new.run.lock").string());
    fs::remove_all(root);
}
#endif

}  // namespace
