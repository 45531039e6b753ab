#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/file_identity.h"

// What became of one attempt to publish an article.
enum class AttemptOutcome {
    // sent, and the site has not said whether it is public: no answer came, the answer
    // was unclear, or the program ended first. With an article id, its hidden draft exists.
    Unknown,
    Confirmed,  // public: the site's answer, the article read by its id, or a search said so
    Failed,     // refused by the site, or found gone: not on the site
    // stored, and held back by the site for its owner's review: sent once, not public yet
    ForReview,
};

// The site an attempt went to: one emlog admin account.
struct JournalSite {
    std::string domain;
    std::string user;
};

struct JournalAttempt {
    std::int64_t id = 0;
    JournalSite site;
    FileIdentity file;
    std::string title;     // GBK, as sent
    std::string postDate;  // "YYYY-MM-DD HH:MM:SS", as sent
    std::string sentAt;    // local time the attempt was written, same format
    AttemptOutcome outcome = AttemptOutcome::Unknown;
    std::int64_t articleId = 0;  // the site's id when known, else 0
    std::string settledBy;       // "" (the answer), "id" (the article read) or "search"
    std::string settledAt;
};

// Where a site's login page moved the login: scheme, host and port ("https://www.x.com").
struct LoginMove {
    std::string origin;
    std::string seenAt;  // local time of that login
};

// What the history asks for: all of it by default, newest first.
struct JournalQuery {
    std::string domain;  // empty: every site
    std::string user;
    std::string since;  // "YYYY-MM-DD…" compared as text against sentAt; empty: all
    std::optional<AttemptOutcome> outcome;
    std::int64_t limit = -1;
};

// The record of every publish attempt, kept beside the settings file in an SQLite
// database so that an answer lost to an outage or a crash can be settled with the site
// before the article is sent again. Every write is its own transaction, handed to the
// system before the request it records leaves (a crash of the program loses none); the
// draft's id also waits for the disk, so that not even a power cut can lose the id a
// publish is made by. One instance per run, used by the site jobs of all threads (SQLite
// serialises them).
class PublishJournal {
public:
    PublishJournal() = default;
    ~PublishJournal();
    PublishJournal(const PublishJournal&) = delete;
    PublishJournal& operator=(const PublishJournal&) = delete;

    // Opens (creating it owner-only when missing) and checks the database. False with a
    // message when it cannot be opened, is not a journal or is damaged; a damaged file is
    // never replaced.
    bool Open(const std::string& gbkPath, std::string& error);
    // Opens an existing journal for reading only (the history).
    bool OpenReadOnly(const std::string& gbkPath, std::string& error);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Written before the request is sent, as Unknown; returns its id, 0 on a failed write.
    std::int64_t Begin(const JournalSite& site, const FileIdentity& file, const std::string& title,
                       const std::string& postDate);
    // The outcome of attempt `id`; settledBy is "" when the answer told it.
    bool Settle(std::int64_t id, AttemptOutcome outcome, std::int64_t articleId = 0,
                const std::string& settledBy = {});

    // The article id the site gave the attempt's hidden draft, written as soon as it is
    // known, while the outcome is still unknown.
    bool SetArticleId(std::int64_t id, std::int64_t articleId);

    // Written at each login of the site: where its login page moved the login, empty when
    // it stayed at the typed address (the last move is forgotten then).
    bool NoteLoginMove(const JournalSite& site, const std::string& origin);
    std::optional<LoginMove> LastLoginMove(const JournalSite& site) const;

    // The site's unsettled attempts, oldest first; *ok false when the journal could not be
    // read (a damaged file): nothing may be sent then.
    std::vector<JournalAttempt> UnknownAttempts(const JournalSite& site, bool* ok = nullptr) const;
    // The latest attempt of this site for the same article: the same bytes in the same
    // folder (SameArticle) under the same title as sent. The title counts because it may
    // come from the file's name: two files of one text under two names are two articles.
    std::optional<JournalAttempt> LatestFor(const JournalSite& site, const FileIdentity& file,
                                            const std::string& title) const;
    // Whether another attempt of the site than `exceptAttempt` holds this article id.
    bool ArticleIdTaken(const JournalSite& site, std::int64_t articleId,
                        std::int64_t exceptAttempt) const;
    // The attempts the query selects, newest first, one at a time; `each` returns false to
    // stop. False when the journal could not be read.
    bool ForEach(const JournalQuery& query,
                 const std::function<bool(const JournalAttempt&)>& each) const;
    std::vector<JournalAttempt> Find(const JournalQuery& query) const;
    std::optional<JournalAttempt> Get(std::int64_t id) const;

    // Removes the settled attempts sent before `before` ("YYYY-MM-DD HH:MM:SS"); unsettled
    // ones stay whatever their age. The number removed, -1 when it failed.
    std::int64_t Prune(const std::string& before);
    // Removes one attempt: the user's word that it is to be forgotten. True when it was
    // there.
    bool Forget(std::int64_t id);

    const std::string& LastError() const { return m_lastError; }

private:
    bool OpenWith(const std::string& gbkPath, bool readOnly, std::string& error);

    void* m_db = nullptr;  // sqlite3*, kept out of the header
    mutable std::string m_lastError;
};

// "unknown", "confirmed", "failed", "review": the journal's and the history's names.
const char* OutcomeName(AttemptOutcome outcome);
std::optional<AttemptOutcome> OutcomeFromName(const std::string& name);
