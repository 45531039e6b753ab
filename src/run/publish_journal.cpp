#include "run/publish_journal.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "core/format_now.h"
#include "core/platform/files.h"
#include "core/platform/paths.h"

namespace {

// One lock for all journals of the process: the jobs of a run write at most a few rows
// a second each, and one lock keeps the connection's statements and error text together.
std::mutex& JournalMutex() {
    static std::mutex mutex;
    return mutex;
}

sqlite3* Db(void* db) {
    return static_cast<sqlite3*>(db);
}

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS attempts ("
    " id INTEGER PRIMARY KEY,"
    " domain TEXT NOT NULL, user TEXT NOT NULL,"
    " path BLOB NOT NULL, size INTEGER NOT NULL, modified INTEGER NOT NULL, hash TEXT NOT NULL,"
    " title BLOB NOT NULL, post_date TEXT NOT NULL, sent_at TEXT NOT NULL,"
    " outcome TEXT NOT NULL, article_id INTEGER NOT NULL DEFAULT 0,"
    " settled_by TEXT NOT NULL DEFAULT '', settled_at TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS attempts_site ON attempts(domain, user, outcome);"
    "CREATE INDEX IF NOT EXISTS attempts_file ON attempts(domain, user, hash);"
    "CREATE INDEX IF NOT EXISTS attempts_article ON attempts(domain, user, article_id);"
    // A site's attempts in the order sent (the rowid rides along), and every attempt by
    // the time it was sent: the history streams both newest first without sorting.
    "CREATE INDEX IF NOT EXISTS attempts_site_order ON attempts(domain, user);"
    "CREATE INDEX IF NOT EXISTS attempts_sent ON attempts(sent_at);"
    // Where each site's login page last moved the login: the editor offers it as the
    // site's address.
    "CREATE TABLE IF NOT EXISTS login_moves ("
    " domain BLOB NOT NULL, user BLOB NOT NULL, origin BLOB NOT NULL, seen_at TEXT NOT NULL,"
    " PRIMARY KEY (domain, user));";

// The mark of our journals in the database header, so another database is never taken
// for one.
constexpr int kApplicationId = 0x514c4a31;  // "QLJ1"

// Journals up to this size are checked whole when opened.
constexpr std::uintmax_t kFullCheckBytes = 32u << 20;

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        m_ok = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_ok; }
    Statement& Text(int i, const std::string& value) {
        sqlite3_bind_text(m_stmt, i, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // GBK paths and titles are not UTF-8: kept as bytes.
    Statement& Blob(int i, const std::string& value) {
        sqlite3_bind_blob(m_stmt, i, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Int(int i, std::int64_t value) {
        sqlite3_bind_int64(m_stmt, i, value);
        return *this;
    }
    int Step() { return sqlite3_step(m_stmt); }
    std::string ColumnBytes(int i) const {
        const void* data = sqlite3_column_blob(m_stmt, i);
        const int size = sqlite3_column_bytes(m_stmt, i);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                    : std::string();
    }
    std::int64_t ColumnInt(int i) const { return sqlite3_column_int64(m_stmt, i); }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
};

constexpr const char* kColumns =
    "SELECT id, domain, user, path, size, modified, hash, title, post_date, sent_at, outcome,"
    " article_id, settled_by, settled_at FROM attempts ";

JournalAttempt ReadAttempt(const Statement& s) {
    JournalAttempt a;
    a.id = s.ColumnInt(0);
    a.site.domain = s.ColumnBytes(1);
    a.site.user = s.ColumnBytes(2);
    a.file.path = s.ColumnBytes(3);
    a.file.size = s.ColumnInt(4);
    a.file.modifiedNs = s.ColumnInt(5);
    a.file.hash = s.ColumnBytes(6);
    a.title = s.ColumnBytes(7);
    a.postDate = s.ColumnBytes(8);
    a.sentAt = s.ColumnBytes(9);
    a.outcome = OutcomeFromName(s.ColumnBytes(10)).value_or(AttemptOutcome::Unknown);
    a.articleId = s.ColumnInt(11);
    a.settledBy = s.ColumnBytes(12);
    a.settledAt = s.ColumnBytes(13);
    return a;
}

std::string ErrorOf(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : ErrorOf(db);
    sqlite3_free(message);
    return false;
}

// The first column of the first row of a one-value query, "" when there is none.
std::string QueryValue(sqlite3* db, const char* sql, bool& ok) {
    Statement s(db, sql);
    ok = s.Ok();
    if (!ok) return {};
    const int rc = s.Step();
    ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    return rc == SQLITE_ROW ? s.ColumnBytes(0) : std::string();
}

}  // namespace

const char* OutcomeName(AttemptOutcome outcome) {
    switch (outcome) {
        case AttemptOutcome::Confirmed:
            return "confirmed";
        case AttemptOutcome::Failed:
            return "failed";
        case AttemptOutcome::ForReview:
            return "review";
        case AttemptOutcome::Unknown:
            break;
    }
    return "unknown";
}

std::optional<AttemptOutcome> OutcomeFromName(const std::string& name) {
    for (const auto o : {AttemptOutcome::Unknown, AttemptOutcome::Confirmed, AttemptOutcome::Failed,
                         AttemptOutcome::ForReview})
        if (name == OutcomeName(o)) return o;
    return std::nullopt;
}

PublishJournal::~PublishJournal() {
    Close();
}

void PublishJournal::Close() {
    std::lock_guard lock(JournalMutex());
    if (m_db) sqlite3_close_v2(Db(m_db));
    m_db = nullptr;
}

bool PublishJournal::Open(const std::string& gbkPath, std::string& error) {
    return OpenWith(gbkPath, false, error);
}

bool PublishJournal::OpenReadOnly(const std::string& gbkPath, std::string& error) {
    return OpenWith(gbkPath, true, error);
}

bool PublishJournal::OpenWith(const std::string& gbkPath, bool readOnly, std::string& error) {
    Close();
    std::lock_guard lock(JournalMutex());
    const bool existed = platform::FileExists(gbkPath);
    if (!existed) {
        if (readOnly) {
            error = "no journal yet";
            return false;
        }
        // Created empty and owner-only before SQLite sees it: its side files (-wal, -shm)
        // take the database file's permissions, and the titles and paths are private.
        if (!platform::WriteWholeFile(gbkPath, "") || !platform::MakeOwnerOnly(gbkPath)) {
            error = "cannot create the file";
            return false;
        }
    } else if (!readOnly) {
        // A journal of an older copy, or one copied in, may be open to others: the titles
        // and paths are private. Its side files follow the database file's mode.
        platform::MakeOwnerOnly(gbkPath);
        for (const char* side : {"-wal", "-shm"})
            if (platform::FileExists(gbkPath + side)) platform::MakeOwnerOnly(gbkPath + side);
    }
    const std::string native = platform::NativePath(gbkPath).string();
    sqlite3* db = nullptr;
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(native.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = ErrorOf(db);
        sqlite3_close_v2(db);
        return false;
    }
    auto fail = [&](std::string why) {
        error = std::move(why);
        sqlite3_close_v2(db);
        return false;
    };
    sqlite3_busy_timeout(db, 5000);
    if (!readOnly && sqlite3_db_readonly(db, "main") == 1) return fail("the file is read-only");
    bool ok = false;
    // The check reads the whole file: on a journal of hundreds of thousands of attempts it
    // would hold up every start. Damage there still shows, as an error of the queries the
    // run makes before it sends anything.
    std::error_code ec;
    const auto size = std::filesystem::file_size(platform::NativePath(gbkPath), ec);
    if (!ec && size <= kFullCheckBytes) {
        const std::string check = QueryValue(db, "PRAGMA quick_check", ok);
        if (!ok) return fail(ErrorOf(db));
        if (check != "ok") return fail("damaged: " + check);
    }
    const std::string appId = QueryValue(db, "PRAGMA application_id", ok);
    if (!ok) return fail(ErrorOf(db));
    const std::string tables = QueryValue(db, "SELECT count(*) FROM sqlite_master", ok);
    if (!ok) return fail(ErrorOf(db));
    const bool ours = appId == std::to_string(kApplicationId);
    if (!ours && tables != "0") return fail("not a publish journal");
    if (!readOnly) {
        // WAL: readers (the history) never block the run. Commits reach the system at once,
        // so a crash of the program loses none; only the draft's id waits for the disk
        // (SetArticleId), which covers the rows before it too.
        const std::string mode = QueryValue(db, "PRAGMA journal_mode=WAL", ok);
        if (!ok || mode != "wal") return fail("cannot switch to WAL: " + ErrorOf(db));
        std::string why;
        if (!Exec(db, "PRAGMA synchronous=NORMAL", why)) return fail(why);
        // Every statement is "IF NOT EXISTS": a journal of an older copy gains new indexes.
        if (!Exec(db, kSchema, why)) return fail(why);
        if (!ours &&
            !Exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str(), why))
            return fail(why);
    } else if (!ours) {
        return fail("not a publish journal");
    }
    m_db = db;
    return true;
}

std::int64_t PublishJournal::Begin(const JournalSite& site, const FileIdentity& file,
                                   const std::string& title, const std::string& postDate) {
    std::lock_guard lock(JournalMutex());
    if (!m_db) return 0;
    Statement s(Db(m_db),
                "INSERT INTO attempts (domain, user, path, size, modified, hash, title, post_date,"
                " sent_at, outcome) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'unknown')");
    if (!s.Ok()) {
        m_lastError = ErrorOf(Db(m_db));
        return 0;
    }
    s.Blob(1, site.domain).Blob(2, site.user).Blob(3, file.path).Int(4, file.size);
    s.Int(5, file.modifiedNs).Text(6, file.hash).Blob(7, title).Text(8, postDate);
    s.Text(9, FormatNow(TimeFormat::DateTime));
    if (s.Step() != SQLITE_DONE) {
        m_lastError = ErrorOf(Db(m_db));
        return 0;
    }
    return sqlite3_last_insert_rowid(Db(m_db));
}

bool PublishJournal::Settle(std::int64_t id, AttemptOutcome outcome, std::int64_t articleId,
                            const std::string& settledBy) {
    std::lock_guard lock(JournalMutex());
    if (!m_db) return false;
    Statement s(Db(m_db),
                "UPDATE attempts SET outcome = ?1, article_id = ?2, settled_by = ?3,"
                " settled_at = ?4 WHERE id = ?5");
    if (!s.Ok()) {
        m_lastError = ErrorOf(Db(m_db));
        return false;
    }
    s.Text(1, OutcomeName(outcome)).Int(2, articleId).Text(3, settledBy);
    s.Text(4, FormatNow(TimeFormat::DateTime)).Int(5, id);
    if (s.Step() != SQLITE_DONE) {
        m_lastError = ErrorOf(Db(m_db));
        return false;
    }
    return true;
}

std::vector<JournalAttempt> PublishJournal::UnknownAttempts(const JournalSite& site,
                                                            bool* ok) const {
    std::lock_guard lock(JournalMutex());
    std::vector<JournalAttempt> out;
    if (ok) *ok = false;
    if (!m_db) return out;
    // Oldest first, as they were sent; by the (domain, user, outcome) index.
    Statement s(Db(m_db), (std::string(kColumns) +
                           "WHERE domain = ?1 AND user = ?2 AND outcome = 'unknown' ORDER BY id")
                              .c_str());
    if (!s.Ok()) {
        m_lastError = ErrorOf(Db(m_db));
        return out;
    }
    s.Blob(1, site.domain).Blob(2, site.user);
    int rc = SQLITE_ROW;
    while ((rc = s.Step()) == SQLITE_ROW) out.push_back(ReadAttempt(s));
    if (rc != SQLITE_DONE) {
        m_lastError = ErrorOf(Db(m_db));
        return out;
    }
    if (ok) *ok = true;
    return out;
}

bool PublishJournal::NoteLoginMove(const JournalSite& site, const std::string& origin) {
    std::lock_guard lock(JournalMutex());
    if (!m_db) return false;
    Statement s(Db(m_db), origin.empty()
                              ? "DELETE FROM login_moves WHERE domain = ?1 AND user = ?2"
                              : "INSERT OR REPLACE INTO login_moves (domain, user, origin, seen_at)"
                                " VALUES (?1, ?2, ?3, ?4)");
    if (!s.Ok()) {
        m_lastError = ErrorOf(Db(m_db));
        return false;
    }
    s.Blob(1, site.domain).Blob(2, site.user);
    if (!origin.empty()) s.Blob(3, origin).Text(4, FormatNow(TimeFormat::DateTime));
    if (s.Step() != SQLITE_DONE) {
        m_lastError = ErrorOf(Db(m_db));
        return false;
    }
    return true;
}

std::optional<LoginMove> PublishJournal::LastLoginMove(const JournalSite& site) const {
    std::lock_guard lock(JournalMutex());
    if (!m_db) return std::nullopt;
    // A journal of an older copy opened for reading has no such table: nothing known.
    Statement s(Db(m_db),
                "SELECT origin, seen_at FROM login_moves WHERE domain = ?1 AND user = ?2");
    if (!s.Ok()) return std::nullopt;
    s.Blob(1, site.domain).Blob(2, site.user);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return LoginMove{s.ColumnBytes(0), s.ColumnBytes(1)};
}

std::optional<JournalAttempt> PublishJournal::LatestFor(const JournalSite& site,
                                                        const FileIdentity& file,
                                                        const std::string& title) const {
    std::lock_guard lock(JournalMutex());
    if (!m_db) return std::nullopt;
    Statement s(Db(m_db), (std::string(kColumns) +
                           "WHERE domain = ?1 AND user = ?2 AND hash = ?3 AND size = ?4"
                           " ORDER BY id DESC")
                              .c_str());
    if (!s.Ok()) return std::nullopt;
    s.Blob(1, site.domain).Blob(2, site.user).Text(3, file.hash).Int(4, file.size);
    while (s.Step() == SQLITE_ROW) {
        JournalAttempt attempt = ReadAttempt(s);
        if (SameArticle(attempt.file, file) && attempt.title == title) return attempt;
    }
    return std::nullopt;
}

bool PublishJournal::SetArticleId(std::int64_t id, std::int64_t articleId) {
    std::lock_guard lock(JournalMutex());
    if (!m_db) return false;
    // The one write that must survive a power cut before the next request leaves: without
    // it a publish whose answer is lost could only be found by its title. Its sync makes
    // the attempt's own row (and every row before) durable too. A lost attempt row alone
    // costs at most a hidden draft; a lost outcome is settled again by the id.
    std::string why;
    if (!Exec(Db(m_db), "PRAGMA synchronous=FULL", why)) {
        m_lastError = why;
        return false;
    }
    Statement s(Db(m_db), "UPDATE attempts SET article_id = ?1 WHERE id = ?2");
    bool written = s.Ok();
    if (written) {
        s.Int(1, articleId).Int(2, id);
        written = s.Step() == SQLITE_DONE;
    }
    if (!written) m_lastError = ErrorOf(Db(m_db));
    std::string ignored;
    Exec(Db(m_db), "PRAGMA synchronous=NORMAL", ignored);
    return written;
}

bool PublishJournal::ArticleIdTaken(const JournalSite& site, std::int64_t articleId,
                                    std::int64_t exceptAttempt) const {
    std::lock_guard lock(JournalMutex());
    if (!m_db || articleId <= 0) return false;
    Statement s(Db(m_db),
                "SELECT 1 FROM attempts WHERE domain = ?1 AND user = ?2 AND article_id = ?3"
                " AND id != ?4 LIMIT 1");
    if (!s.Ok()) return true;  // cannot tell: taken, so nothing is settled on it
    s.Blob(1, site.domain).Blob(2, site.user).Int(3, articleId).Int(4, exceptAttempt);
    return s.Step() == SQLITE_ROW;
}

bool PublishJournal::ForEach(const JournalQuery& query,
                             const std::function<bool(const JournalAttempt&)>& each) const {
    std::lock_guard lock(JournalMutex());
    if (!m_db) return false;
    // Only the filters asked for, each by an index, and no OR (which SQLite answers by
    // reading the whole table): newest first straight from the index, nothing sorted, so
    // a large journal streams in bounded memory.
    std::string sql = kColumns;
    sql += "WHERE 1";
    if (!query.domain.empty()) sql += " AND domain = ?1 AND user = ?2";
    // Ids grow with the time sent: the first id sent since then bounds the scan.
    if (!query.since.empty())
        sql +=
            " AND id >= (SELECT coalesce(min(id), 9223372036854775807) FROM attempts"
            " WHERE sent_at >= ?3) AND sent_at >= ?3";
    if (query.outcome) sql += " AND outcome = ?4";
    sql += " ORDER BY id DESC LIMIT ?5";
    Statement s(Db(m_db), sql.c_str());
    if (!s.Ok()) {
        m_lastError = ErrorOf(Db(m_db));
        return false;
    }
    s.Blob(1, query.domain).Blob(2, query.user).Text(3, query.since);
    s.Text(4, query.outcome ? OutcomeName(*query.outcome) : "").Int(5, query.limit);
    int rc = SQLITE_ROW;
    while ((rc = s.Step()) == SQLITE_ROW)
        if (!each(ReadAttempt(s))) return true;
    if (rc != SQLITE_DONE) {
        m_lastError = ErrorOf(Db(m_db));
        return false;
    }
    return true;
}

std::vector<JournalAttempt> PublishJournal::Find(const JournalQuery& query) const {
    std::vector<JournalAttempt> out;
    ForEach(query, [&](const JournalAttempt& attempt) {
        out.push_back(attempt);
        return true;
    });
    return out;
}

std::optional<JournalAttempt> PublishJournal::Get(std::int64_t id) const {
    std::lock_guard lock(JournalMutex());
    if (!m_db) return std::nullopt;
    Statement s(Db(m_db), (std::string(kColumns) + "WHERE id = ?1").c_str());
    if (!s.Ok()) return std::nullopt;
    s.Int(1, id);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return ReadAttempt(s);
}

std::int64_t PublishJournal::Prune(const std::string& before) {
    std::lock_guard lock(JournalMutex());
    if (!m_db) return -1;
    // An unsettled attempt stays whatever its age: it is what keeps its article from being
    // sent again.
    Statement s(Db(m_db), "DELETE FROM attempts WHERE sent_at < ?1 AND outcome != 'unknown'");
    if (!s.Ok()) {
        m_lastError = ErrorOf(Db(m_db));
        return -1;
    }
    s.Text(1, before);
    if (s.Step() != SQLITE_DONE) {
        m_lastError = ErrorOf(Db(m_db));
        return -1;
    }
    return sqlite3_changes64(Db(m_db));
}

bool PublishJournal::Forget(std::int64_t id) {
    std::lock_guard lock(JournalMutex());
    if (!m_db) return false;
    Statement s(Db(m_db), "DELETE FROM attempts WHERE id = ?1");
    if (!s.Ok()) {
        m_lastError = ErrorOf(Db(m_db));
        return false;
    }
    s.Int(1, id);
    if (s.Step() != SQLITE_DONE) {
        m_lastError = ErrorOf(Db(m_db));
        return false;
    }
    return sqlite3_changes64(Db(m_db)) == 1;
}
