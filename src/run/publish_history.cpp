/*
 * Reads and edits the publish journal kept beside a settings file, for a history view. Both the
 * journal's path and the run lock's path come from the resolved settings path. StreamHistory opens
 * the journal read-only, and EntryOf turns each attempt into a display entry under a filter built
 * from list rows. SettleByHand takes the run lock before opening the journal for writing. The
 * caption lists and HistoryFilterFor share one row order, with row 0 meaning "all".
 */
#include "run/publish_history.h"

#include "core/charset.h"
#include "core/gbk_text.h"
#include "core/platform/file_lock.h"
#include "core/platform/files.h"
#include "core/platform/paths.h"
#include "emlog/emlog_client.h"

namespace {

std::string G(const char* utf8) {
    return charset::Utf8ToGbk(utf8);
}

// Unknown, and any value the switch does not list, falls to the text after the switch.
std::string OutcomeText(AttemptOutcome outcome) {
    switch (outcome) {
        case AttemptOutcome::Confirmed:
            return G("已发布");
        case AttemptOutcome::Failed:
            return G("未发布");
        case AttemptOutcome::ForReview:
            return G("等待审核");
        case AttemptOutcome::Unknown:
            break;
    }
    return G("结果不明");
}

// Example: "/a/sites.ini" becomes "/a/sites". A bare ".ini" (size 4) and ".INI" are kept as they
// are, since the match is exact and case-sensitive.
std::string WithoutIni(const std::string& path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ini") == 0)
        return path.substr(0, path.size() - 4);
    return path;
}

// A position at or past the end counts as a non-digit, so a short text fails instead of being read
// out of range.
bool Digits(const std::string& text, std::size_t at, std::size_t count) {
    for (std::size_t i = at; i < at + count; ++i)
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

// From the file the path leads to: the same settings through a link or another spelling
// of its path must share one lock and one journal, or both runs would post.
std::string JournalPathFor(const std::string& gbkSettingsPath) {
    // Example: "/a/sites.ini" gives "/a/sites.journal.db", next to the run lock's
    // "/a/sites.run.lock".
    return WithoutIni(platform::ResolvedPath(gbkSettingsPath)) + ".journal.db";
}

std::string RunLockPathFor(const std::string& gbkSettingsPath) {
    return WithoutIni(platform::ResolvedPath(gbkSettingsPath)) + ".run.lock";
}

// Accepts exactly 10 characters ("YYYY-MM-DD") or 19 ("YYYY-MM-DD HH:MM:SS"). Only digit positions
// and separators are checked, so a month of 99 passes.
bool IsHistoryDate(const std::string& text) {
    const bool date = text.size() >= 10 && Digits(text, 0, 4) && text[4] == '-' &&
                      Digits(text, 5, 2) && text[7] == '-' && Digits(text, 8, 2);
    if (!date) return false;
    if (text.size() == 10) return true;
    return text.size() == 19 && text[10] == ' ' && Digits(text, 11, 2) && text[13] == ':' &&
           Digits(text, 14, 2) && text[16] == ':' && Digits(text, 17, 2);
}

namespace {

// With no site chosen, domain and user keep JournalQuery's defaults.
JournalQuery QueryFor(const HistoryFilter& filter) {
    JournalQuery query;
    if (filter.site) {
        query.domain = filter.site->domain;
        query.user = filter.site->user;
    }
    query.since = filter.since;
    query.outcome = filter.outcome;
    return query;
}

HistoryEntry EntryOf(const JournalAttempt& attempt) {
    HistoryEntry e;
    e.attemptId = attempt.id;
    e.domain = attempt.site.domain;
    e.user = attempt.site.user;
    // Same "domain(user)" form as HistorySiteCaptions.
    e.site = e.domain + "(" + e.user + ")";
    e.title = attempt.title;
    e.time = attempt.sentAt;
    e.outcome = attempt.outcome;
    e.outcomeText = OutcomeText(attempt.outcome);
    // "hand" is what SettleByHand writes. Any other non-empty settler, such as "id" or "search"
    // from the journal steps, is shown as settled by a check.
    if (attempt.settledBy == "hand")
        e.outcomeText += G("（手动）");
    else if (!attempt.settledBy.empty())
        e.outcomeText += G("（核对）");
    e.articleId = attempt.articleId;
    // emlog answers ?post=<id> under every permalink setting. Only a public article has
    // an address a reader can open: an unsettled one may be a hidden draft.
    if (attempt.articleId > 0 && attempt.outcome == AttemptOutcome::Confirmed)
        e.address = BlogBase(e.domain) + "/?post=" + std::to_string(attempt.articleId);
    e.path = attempt.file.path;
    return e;
}

}  // namespace

std::vector<HistoryEntry> LoadHistory(const PublishJournal& journal, const HistoryFilter& filter) {
    std::vector<HistoryEntry> entries;
    // Returning true asks for the next attempt.
    journal.ForEach(QueryFor(filter), [&](const JournalAttempt& attempt) {
        entries.push_back(EntryOf(attempt));
        return true;
    });
    return entries;
}

bool ReadHistory(const std::string& gbkSettingsPath, const HistoryFilter& filter,
                 std::vector<HistoryEntry>& entries, std::string& error) {
    // Cleared first: a missing journal returns true without any call, so the list ends up empty.
    entries.clear();
    return StreamHistory(
        gbkSettingsPath, filter,
        [&](const HistoryEntry& e) {
            entries.push_back(e);
            return true;
        },
        error);
}

bool StreamHistory(const std::string& gbkSettingsPath, const HistoryFilter& filter,
                   const std::function<bool(const HistoryEntry&)>& each, std::string& error) {
    const std::string path = JournalPathFor(gbkSettingsPath);
    // A settings file that has never run has no journal. This counts as an empty history, and no
    // file is created.
    if (!platform::FileExists(path)) return true;
    PublishJournal journal;
    if (!journal.OpenReadOnly(path, error)) return false;
    // Any false result of ForEach is reported as a failure carrying the journal's last error.
    if (journal.ForEach(QueryFor(filter),
                        [&](const JournalAttempt& attempt) { return each(EntryOf(attempt)); }))
        return true;
    error = journal.LastError();
    return false;
}

std::optional<SuggestedAddress> SuggestedAddressFor(const std::string& gbkSettingsPath,
                                                    const SiteConfig& site) {
    const std::string path = JournalPathFor(gbkSettingsPath);
    // No journal, or one that cannot be opened, simply gives no suggestion.
    if (!platform::FileExists(path)) return std::nullopt;
    PublishJournal journal;
    std::string error;
    if (!journal.OpenReadOnly(path, error)) return std::nullopt;
    const auto move = journal.LastLoginMove(JournalSite{site.域名, site.用户});
    if (!move) return std::nullopt;
    SuggestedAddress suggested{DomainAfterMove(site.域名, move->origin), move->origin,
                               move->seenAt};
    // Already stored as it (another account of the site may have moved it): nothing to offer.
    if (gbk::AsciiLower(suggested.domain) == gbk::AsciiLower(site.域名)) return std::nullopt;
    return suggested;
}

bool SettleByHand(const std::string& gbkSettingsPath, std::int64_t attemptId,
                  HandSettlement settlement, std::string& error) {
    // Not while a run works with the journal: it may be settling the same attempt.
    platform::FileLock lock;
    const auto locked = lock.Acquire(RunLockPathFor(gbkSettingsPath), true);
    // InUse gets its own message; any other result than Locked gets the generic one.
    if (locked != platform::FileLock::Result::Locked) {
        error = locked == platform::FileLock::Result::InUse
                    ? "a run of this settings file is going on"
                    : "cannot take the run lock";
        return false;
    }
    PublishJournal journal;
    // Opened with Open rather than OpenReadOnly, since this writes.
    if (!journal.Open(JournalPathFor(gbkSettingsPath), error)) return false;
    const auto attempt = journal.Get(attemptId);
    if (!attempt) {
        error = "no attempt " + std::to_string(attemptId);
        return false;
    }
    bool done = false;
    switch (settlement) {
        case HandSettlement::Published:
            // The attempt's article id is kept. "hand" is what EntryOf later shows as a manual
            // settlement.
            done = journal.Settle(attemptId, AttemptOutcome::Confirmed, attempt->articleId, "hand");
            break;
        case HandSettlement::NotPublished:
            done = journal.Settle(attemptId, AttemptOutcome::Failed, attempt->articleId, "hand");
            break;
        case HandSettlement::Forget:
            done = journal.Forget(attemptId);
            break;
    }
    // The error is filled only when the chosen journal call failed.
    if (!done) error = journal.LastError();
    return done;
}

std::vector<std::string> HistorySiteCaptions(const SiteList& sites) {
    // Row 0 is all sites, and row n is sites[n-1], matching HistoryFilterFor's siteRow.
    std::vector<std::string> captions{G("全部站点")};
    for (const SiteConfig& site : sites) captions.push_back(site.域名 + "(" + site.用户 + ")");
    return captions;
}

HistoryFilter HistoryFilterFor(const SiteList& sites, int siteRow, int outcomeRow) {
    HistoryFilter filter;
    // Row 0, or a row past the list, leaves the site unset, which means all sites.
    if (siteRow >= 1 && static_cast<std::size_t>(siteRow) <= sites.size()) {
        const SiteConfig& site = sites[static_cast<std::size_t>(siteRow) - 1];
        filter.site = JournalSite{site.域名, site.用户};
    }
    // Must stay in step with HistoryOutcomeCaptions after its "all" entry. Row 0, or a row above
    // 4, leaves the outcome unset.
    static constexpr AttemptOutcome kOrder[] = {AttemptOutcome::Confirmed, AttemptOutcome::Failed,
                                                AttemptOutcome::Unknown, AttemptOutcome::ForReview};
    if (outcomeRow >= 1 && outcomeRow <= 4) filter.outcome = kOrder[outcomeRow - 1];
    return filter;
}

// The order here is the order of kOrder in HistoryFilterFor.
std::vector<std::string> HistoryOutcomeCaptions() {
    return {G("全部结果"), OutcomeText(AttemptOutcome::Confirmed),
            OutcomeText(AttemptOutcome::Failed), OutcomeText(AttemptOutcome::Unknown),
            OutcomeText(AttemptOutcome::ForReview)};
}
