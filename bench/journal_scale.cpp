// The publish journal at a million attempts: what a run's start costs (open, prune, the
// site's unsettled attempts), one article's look-up, and the history since a day streamed
// in bounded memory.
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/platform/paths.h"
#include "run/publish_journal.h"

namespace {

constexpr int kAttempts = 1000000;
constexpr int kSites = 50;
constexpr int kUnknownEvery = 10000;  // 100 unsettled attempts in all

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string Date(int day, int second) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-%02d-%02d %02d:%02d:%02d", 1 + day / 28, 1 + day % 28,
                  second / 3600 % 24, second / 60 % 60, second % 60);
    return text;
}

// A journal as a year of runs leaves it, written in one transaction with the journal's own
// schema (created by opening it first).
bool Fill(const std::string& path) {
    {
        PublishJournal journal;
        std::string error;
        if (!journal.Open(path, error)) return std::fprintf(stderr, "%s\n", error.c_str()), false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO attempts (domain, user, path, size, modified, hash, title,"
                       " post_date, sent_at, outcome, article_id) VALUES"
                       " (?1, ?8, ?2, 1000, 1, ?3, ?4, ?5, ?5, ?6, ?7)",
                       -1, &insert, nullptr);
    for (int i = 0; i < kAttempts; ++i) {
        const std::string domain = "blog" + std::to_string(i % kSites) + ".example";
        const std::string file = "/articles/" + std::to_string(i) + ".txt";
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016x", i);
        const std::string title = "title " + std::to_string(i);
        const std::string date = Date(i * 336 / kAttempts, i % 86400);
        const char* outcome = i % kUnknownEvery == 0 ? "unknown" : "confirmed";
        // Texts of the system are kept as bytes, as the journal binds them.
        sqlite3_bind_blob(insert, 1, domain.data(), static_cast<int>(domain.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 8, "admin", 5, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, file.data(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, hash, -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 4, title.data(), static_cast<int>(title.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, outcome, -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 7, i + 1);
        if (sqlite3_step(insert) != SQLITE_DONE) return false;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return true;
}

}  // namespace

int main() {
    const auto root = std::filesystem::temp_directory_path() /
                      ("qingluan-bench-journal-scale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    const std::string path = (root / "scale.journal.db").string();
    if (!Fill(path)) return 1;
    std::printf("journal of %d attempts: %.0f MiB\n", kAttempts,
                static_cast<double>(std::filesystem::file_size(path)) / (1 << 20));

    // A run's start: open, prune what is older than 180 days (the default), and one site's
    // unsettled attempts.
    auto start = std::chrono::steady_clock::now();
    PublishJournal journal;
    std::string error;
    if (!journal.Open(path, error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    const double openMs = Ms(start);
    start = std::chrono::steady_clock::now();
    const std::int64_t pruned = journal.Prune(Date(0, 0));  // nothing that old: the look alone
    const double pruneMs = Ms(start);
    start = std::chrono::steady_clock::now();
    bool ok = false;
    const auto unknown = journal.UnknownAttempts({"blog0.example", "admin"}, &ok);
    const double unknownMs = Ms(start);
    const double runStart = openMs + pruneMs + unknownMs;
    std::printf(
        "run start: open %.1f ms, prune %.1f ms (%lld removed), unsettled %.1f ms (%zu) = %.1f ms"
        " (goal under 50 ms) %s\n",
        openMs, pruneMs, static_cast<long long>(pruned), unknownMs, unknown.size(), runStart,
        ok && unknown.size() == kAttempts / kUnknownEvery && runStart < 50 ? "ok" : "OVER");

    // One article's look-up before it is sent, a thousand of them.
    start = std::chrono::steady_clock::now();
    int found = 0;
    for (int i = 0; i < 1000; ++i) {
        const int a = i * 997 % kAttempts;
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016x", a);
        FileIdentity file{"/articles/" + std::to_string(a) + ".txt", 1000, 1, hash};
        found += journal
                     .LatestFor({"blog" + std::to_string(a % kSites) + ".example", "admin"}, file,
                                "title " + std::to_string(a))
                     .has_value();
    }
    const double lookupMs = Ms(start) / 1000;
    std::printf("look-up of one article: %.3f ms (%d of 1000 found; goal under 1 ms) %s\n",
                lookupMs, found, found == 1000 && lookupMs < 1 ? "ok" : "OVER");

    // The history since a day, streamed: memory stays that of one row.
    const long rssBefore = MaxRssKb();
    JournalQuery since;
    since.since = Date(300, 0);
    std::int64_t rows = 0;
    start = std::chrono::steady_clock::now();
    journal.ForEach(since, [&](const JournalAttempt&) { return ++rows, true; });
    const double historyMs = Ms(start);
    const long grew = MaxRssKb() - rssBefore;
    std::printf(
        "history --since %s: %lld rows in %.0f ms, peak memory grew %ld KiB (goal: bounded,"
        " under 16 MiB) %s\n",
        since.since.c_str(), static_cast<long long>(rows), historyMs, grew,
        grew < 16 * 1024 ? "ok" : "OVER");
    journal.Close();
    std::filesystem::remove_all(root);
    return ok && found == 1000 && runStart < 50 && lookupMs < 1 && grew < 16 * 1024 ? 0 : 1;
}
