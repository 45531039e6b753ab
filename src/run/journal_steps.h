#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emlog/article_search.h"
#include "run/file_identity.h"
#include "run/publish_journal.h"

struct RunContext;
struct SiteConfig;

// The site job's use of the publish journal: an article counts as published once, across
// lost answers, crashes and restarts. Site numbers are 1-based.

JournalSite JournalSiteOf(const SiteConfig& site);

// Settles with the site every attempt of its own whose outcome the journal does not know,
// with a row each: by reading the article by its id when the site gave one, else by
// searching its lists for the title and post date. A file found published is deleted
// (删除已更新文章) when it is still the one sent; a hidden draft whose file is gone is
// removed. Needs a logged-in session.
void SettleUnknownAttempts(RunContext& run, std::int32_t site);

// Drops the paths that lead outside the site's article folder through a link, with a row
// each: a link could publish any file the user can read.
void DropOutsideLinks(RunContext& run, std::int32_t site, const std::string& folder,
                      std::vector<std::string>& paths);

// What the journal says of an article about to be sent.
struct JournalVerdict {
    bool skip = false;  // not to be sent now (the row is written)
    // An attempt to go on with instead of a new one: unsettled, with its post date and,
    // when the site gave it, its hidden draft's id.
    std::optional<JournalAttempt> resume;
};
// Skips an article confirmed on this site (deleted, with 删除已更新文章 set), one published
// earlier in this run, and one whose last attempt is unsettled and cannot be resumed
// safely (pro without the draft's id).
// `title` is the article's title as it would be sent (cut to the site's column).
JournalVerdict AskJournal(RunContext& run, std::int32_t site, const FileIdentity& file,
                          const std::string& title);

// Deletes the file when it is still the same article, through the entry that was just
// checked; otherwise keeps it with a row. A link is removed, never its target.
void DeleteIfUnchanged(RunContext& run, std::int32_t site, const FileIdentity& file);

// The attempt written before sending; 0 when the write failed, which stops the run with
// a row (nothing is sent without its record).
std::int64_t BeginAttempt(RunContext& run, std::int32_t site, const FileIdentity& file,
                          const std::string& title, const std::string& postDate);
// Writes the hidden draft's id as soon as the site gave it; a failed write stops the run.
void NoteDraftId(RunContext& run, std::int32_t site, std::int64_t attempt, std::int64_t articleId);
// Writes an attempt's outcome; a failed write stops the run.
void SettleAttempt(RunContext& run, std::int32_t site, std::int64_t id, AttemptOutcome outcome,
                   std::int64_t articleId = 0, const std::string& settledBy = {});

// Whether another attempt of the site than `attempt` owns an article id.
TakenId TakenBy(RunContext& run, std::int32_t site, std::int64_t attempt);
