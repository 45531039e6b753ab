#include "run/publish_journal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/charset.h"

namespace {

class PublishJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("qingluan-journal-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        path = (m_folder / "j.journal.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    static FileIdentity File(const std::string& name,
                             const std::string& hash = "00000000000000aa") {
        return {charset::Utf8ToGbk("/文章/" + name), 120, 1700000000123456789, hash};
    }

    std::string path;
    std::filesystem::path m_folder;
};

// What is written is read back as written, GBK bytes included, and survives reopening.
TEST_F(PublishJournalTest, AttemptsRoundTripAcrossReopening) {
    const JournalSite site{charset::Utf8ToGbk("博客.example:8080/子目录"),
                           charset::Utf8ToGbk("管理员")};
    const JournalSite other{"other.example", "admin"};
    std::int64_t first = 0, second = 0;
    {
        PublishJournal journal;
        std::string error;
        ASSERT_TRUE(journal.Open(path, error)) << error;
        first = journal.Begin(site, File("一.txt"), charset::Utf8ToGbk("标题一"),
                              "2026-01-02 03:04:05");
        second =
            journal.Begin(site, File("二.txt", "00000000000000bb"), "t2", "2026-01-02 03:05:00");
        ASSERT_GT(first, 0);
        ASSERT_GT(second, first);
        ASSERT_GT(journal.Begin(other, File("一.txt"), "t", "2026-01-02 03:06:00"), 0);
        ASSERT_TRUE(journal.Settle(second, AttemptOutcome::Confirmed, 42, "search"));
    }
    PublishJournal journal;
    std::string error;
    ASSERT_TRUE(journal.Open(path, error)) << error;
    const auto unknown = journal.UnknownAttempts(site);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].id, first);
    EXPECT_EQ(unknown[0].file, File("一.txt"));
    EXPECT_EQ(unknown[0].title, charset::Utf8ToGbk("标题一"));
    EXPECT_EQ(unknown[0].postDate, "2026-01-02 03:04:05");

    const auto latest = journal.LatestFor(site, File("二.txt", "00000000000000bb"), "t2");
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->outcome, AttemptOutcome::Confirmed);
    EXPECT_EQ(latest->articleId, 42);
    EXPECT_EQ(latest->settledBy, "search");
    // The same bytes in the same folder under the same title are the same article, whatever
    // the file's name or time; other bytes, another size, another folder or another title
    // make another.
    FileIdentity touched = File("二.txt", "00000000000000bb");
    touched.modifiedNs += 1;
    EXPECT_TRUE(journal.LatestFor(site, touched, "t2"));
    EXPECT_TRUE(journal.LatestFor(site, File("改名.txt", "00000000000000bb"), "t2"));
    EXPECT_FALSE(journal.LatestFor(site, File("二.txt", "00000000000000bb"), "another title"));
    EXPECT_FALSE(journal.LatestFor(site, File("二.txt", "00000000000000cc"), "t2"));
    FileIdentity longer = File("二.txt", "00000000000000bb");
    longer.size += 1;
    EXPECT_FALSE(journal.LatestFor(site, longer, "t2"));
    FileIdentity elsewhere = File("二.txt", "00000000000000bb");
    elsewhere.path = charset::Utf8ToGbk("/别处/二.txt");
    EXPECT_FALSE(journal.LatestFor(site, elsewhere, "t2"));
    // A draft's id is written while the outcome is still unknown; whose id it is is known.
    ASSERT_TRUE(journal.SetArticleId(first, 77));
    EXPECT_EQ(journal.UnknownAttempts(site)[0].articleId, 77);
    EXPECT_TRUE(journal.ArticleIdTaken(site, 77, second));
    EXPECT_FALSE(journal.ArticleIdTaken(site, 77, first));
    EXPECT_FALSE(journal.ArticleIdTaken(other, 77, 0));

    JournalQuery all;
    EXPECT_EQ(journal.Find(all).size(), 3u);
    EXPECT_EQ(journal.Find(all).front().site.domain, "other.example");  // newest first
    JournalQuery confirmed;
    confirmed.outcome = AttemptOutcome::Confirmed;
    EXPECT_EQ(journal.Find(confirmed).size(), 1u);
    JournalQuery ofSite;
    ofSite.domain = site.domain;
    ofSite.user = site.user;
    EXPECT_EQ(journal.Find(ofSite).size(), 2u);
}

// A new journal is private, in WAL mode, and marked as ours.
TEST_F(PublishJournalTest, NewJournalIsOwnerOnlyAndInWalMode) {
    ::umask(022);
    PublishJournal journal;
    std::string error;
    ASSERT_TRUE(journal.Open(path, error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
#ifndef _WIN32  // Windows files have no permission bits: the user's folder keeps them private
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
    journal.Begin({"d", "u"}, File("a.txt"), "t", "2026-01-02 03:04:05");
    ASSERT_EQ(::stat((path + "-wal").c_str(), &st), 0);
#ifndef _WIN32
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

// A journal of an older copy that is open to others is made private when a run opens it.
TEST_F(PublishJournalTest, ExistingJournalIsMadeOwnerOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits";
#else
    {
        PublishJournal journal;
        std::string error;
        ASSERT_TRUE(journal.Open(path, error)) << error;
    }
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    PublishJournal journal;
    std::string error;
    ASSERT_TRUE(journal.Open(path, error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

// Pruning keeps what is recent and everything unsettled; the history streams newest first
// and stops when asked; an attempt can be forgotten.
TEST_F(PublishJournalTest, PruneStreamAndForget) {
    PublishJournal journal;
    std::string error;
    ASSERT_TRUE(journal.Open(path, error)) << error;
    const JournalSite site{"d", "u"};
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 6; ++i) {
        ids.push_back(
            journal.Begin(site, File(std::to_string(i) + ".txt"), "t", "2026-01-01 00:00:00"));
        if (i % 2 == 0) journal.Settle(ids.back(), AttemptOutcome::Confirmed, 10 + i);
    }
    // Nothing is older than tomorrow's date but the unsettled three stay.
    EXPECT_EQ(journal.Prune("2000-01-01 00:00:00"), 0);
    EXPECT_EQ(journal.Prune("2999-01-01 00:00:00"), 3);
    const auto left = journal.Find({});
    ASSERT_EQ(left.size(), 3u);
    for (const auto& attempt : left) EXPECT_EQ(attempt.outcome, AttemptOutcome::Unknown);
    EXPECT_EQ(left.front().id, ids[5]);  // newest first

    int seen = 0;
    EXPECT_TRUE(journal.ForEach({}, [&](const JournalAttempt&) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);
    JournalQuery since;
    since.since = "2999-01-01";
    EXPECT_TRUE(journal.Find(since).empty());
    since.since = "2000-01-01";
    EXPECT_EQ(journal.Find(since).size(), 3u);

    EXPECT_TRUE(journal.Forget(ids[1]));
    EXPECT_FALSE(journal.Forget(ids[1]));
    EXPECT_FALSE(journal.Get(ids[1]));
    EXPECT_EQ(journal.UnknownAttempts(site).size(), 2u);
}

// A file that is not a journal of ours is refused with a reason and left as it is.
TEST_F(PublishJournalTest, RefusesDamagedOrForeignFilesAndKeepsThem) {
    const auto write = [&](const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    const auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A real journal with a few rows, cut in the middle.
    {
        PublishJournal journal;
        std::string error;
        ASSERT_TRUE(journal.Open(path, error));
        for (int i = 0; i < 200; ++i)
            journal.Begin({"d", "u"}, File(std::to_string(i) + ".txt"), std::string(200, 'x'),
                          "2026-01-02 03:04:05");
    }
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    const std::string whole = read();
    ASSERT_GT(whole.size(), 8192u);

    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"text", [&] { write("[基本配置]\r\n同步循环=真\r\n"); }},
        {"truncated", [&] { write(whole.substr(0, whole.size() / 2)); }},
        {"damaged page",
         [&] {
             std::string bytes = whole;
             for (std::size_t i = 4096; i < 8192; ++i) bytes[i] = static_cast<char>(i * 7);
             write(bytes);
         }},
        {"another program's database",
         [&] {
             std::filesystem::remove(path);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             sqlite3_exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES (1);", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        c.make();
        const std::string before = read();
        PublishJournal journal;
        std::string error;
        EXPECT_FALSE(journal.Open(path, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(journal.IsOpen()) << c.name;
        EXPECT_EQ(read(), before) << c.name;
    }
}

TEST_F(PublishJournalTest, ReadOnlyFileIsRefused) {
#ifndef _WIN32
    if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
#endif
    {
        PublishJournal journal;
        std::string error;
        ASSERT_TRUE(journal.Open(path, error));
    }
    ::chmod(path.c_str(), 0400);
#ifdef _WIN32
    if (std::ofstream(path, std::ios::binary | std::ios::app)) {
        ::chmod(path.c_str(), 0600);
        GTEST_SKIP() << "Wine run by root writes read-only files, as root does on Linux";
    }
#endif
    PublishJournal journal;
    std::string error;
    EXPECT_FALSE(journal.Open(path, error));
    EXPECT_FALSE(error.empty());
    ::chmod(path.c_str(), 0600);  // Windows deletes no read-only file
}

}  // namespace
