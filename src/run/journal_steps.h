#pragma once

#include <cstdint>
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

// Asks the site about every attempt of its own whose outcome the journal does not know
// (no answer came, or the program ended first) and writes what it learnt, with a row
// each; a file found published is deleted (删除已更新文章) when it is still the one sent.
// Needs a logged-in session.
void SettleUnknownAttempts(RunContext& run, std::int32_t site);

// Drops the paths that lead outside the site's article folder through a link, with a row
// each: a link could publish any file the user can read.
void DropOutsideLinks(RunContext& run, std::int32_t site, const std::string& folder,
                      std::vector<std::string>& paths);

// Whether the article must not be sent now because the journal already knows it: a file
// confirmed on this site (deleted, with 删除已更新文章 set) or one whose last attempt is
// still unsettled. Writes the row.
bool KnownToJournal(RunContext& run, std::int32_t site, const FileIdentity& file);

// Deletes the file when it is still exactly the one that was read; otherwise keeps it with
// a row. A link is removed, never its target.
void DeleteIfUnchanged(RunContext& run, std::int32_t site, const FileIdentity& file);

// The attempt written before sending; 0 when the write failed, which stops the run with
// a row (nothing is sent without its record).
std::int64_t BeginAttempt(RunContext& run, std::int32_t site, const FileIdentity& file,
                          const std::string& title, const std::string& postDate);
// Writes an attempt's outcome; a failed write stops the run.
void SettleAttempt(RunContext& run, std::int32_t site, std::int64_t id, AttemptOutcome outcome,
                   std::int64_t articleId = 0, const std::string& settledBy = {});
