#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "article/compose_article.h"
#include "run/file_identity.h"
#include "run/publish_journal.h"

struct RunContext;

// One article's publish to one site, in emlog's two steps, each written to the journal
// before and after it is sent: a hidden draft, whose id the site answers with, then the
// publish of that draft by its id. Whatever answer is lost or unclear, the article is
// public at most once: a resent publish can only update the draft it names, and a draft
// step whose answer was lost is found again (5.x and 6.x give the same id for the same
// title and post date; on pro the draft list is searched) before anything else is sent.
enum class AttemptEnd {
    Published,  // the site confirmed it, or it was read published by its id
    Failed,     // refused or gone: not on the site (a hidden draft of it removed)
    Unknown,    // the site did not tell: settled by the next run, nothing sent meanwhile
    NotSent,    // stopped before anything was sent
    // stored, and held back for the owner's review: handled as published, counted apart
    StoredForReview,
    // the account's daily limit: not published (a hidden draft of it removed); the site
    // takes no more today
    DailyLimit,
};

// `resume`: an unsettled attempt of the same article to go on with (its post date and
// title, its draft's id when known) instead of a new one. Site numbers are 1-based.
AttemptEnd PublishArticle(RunContext& run, std::int32_t site, const FileIdentity& file,
                          const ArticleText& article, const std::optional<JournalAttempt>& resume);
