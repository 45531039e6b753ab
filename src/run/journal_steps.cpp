#include "run/journal_steps.h"

#include <chrono>

#include "core/clock.h"
#include "core/events.h"
#include "core/format_now.h"
#include "core/platform/file_links.h"
#include "core/platform/files.h"
#include "core/platform/paths.h"
#include "run/journal_texts.h"
#include "run/run_context.h"

namespace {

// A save that the site has not shown after this long was not stored: a proxy that gave up
// on a busy site passes the request on within seconds, not minutes.
constexpr std::chrono::minutes kLateStoreLimit{10};

SiteConfig& Site(RunContext& run, std::int32_t site) {
    return run.sites[static_cast<std::size_t>(site) - 1];
}

void Row(RunContext& run, std::int32_t site, const std::string& message) {
    run.log.WriteLogRow(message, site);
}

// Nothing may be sent that the journal does not hold: a write that fails ends the run.
void JournalFailed(RunContext& run, std::int32_t site) {
    Row(run, site, JTexts().journalWriteFailed + run.journal.LastError());
    run.state.stopRequested = true;
}

bool SentLongAgo(const JournalAttempt& attempt) {
    // Both are local "YYYY-MM-DD HH:MM:SS", which compare as text.
    return attempt.sentAt < FormatNow(TimeFormat::DateTime, clock_::Now() - kLateStoreLimit);
}

std::string IdText(std::int64_t id) {
    return JTexts().articleId + std::to_string(id);
}

void Found(RunContext& run, std::int32_t number, const JournalAttempt& attempt, std::int64_t id,
           const char* settledBy, bool forReview = false) {
    const JournalTexts& t = JTexts();
    SettleAttempt(run, number, attempt.id,
                  forReview ? AttemptOutcome::ForReview : AttemptOutcome::Confirmed, id, settledBy);
    std::string row = forReview ? t.settledForReviewLeft + attempt.title + t.settledForReviewRight
                                : t.settledFoundLeft + attempt.title + t.settledFoundRight;
    if (id > 0) row += IdText(id);
    Row(run, number, row);
    if (Site(run, number).删除已更新文章) DeleteIfUnchanged(run, number, attempt.file);
}

void Missing(RunContext& run, std::int32_t number, const JournalAttempt& attempt, std::int64_t id,
             const char* settledBy) {
    const JournalTexts& t = JTexts();
    SettleAttempt(run, number, attempt.id, AttemptOutcome::Failed, id, settledBy);
    Row(run, number, t.settledMissingLeft + attempt.title + t.settledMissingRight);
}

void CannotTell(RunContext& run, std::int32_t number, const JournalAttempt& attempt) {
    const JournalTexts& t = JTexts();
    Row(run, number, t.settledUnknownLeft + attempt.title + t.settledUnknownRight);
}

// The article's file as it is now, when it is still the article that was sent.
bool FileStillThere(const JournalAttempt& attempt) {
    const auto now = ReadFileIdentity(attempt.file.path);
    return now && SameArticle(*now, attempt.file);
}

void SettleById(RunContext& run, std::int32_t number, const JournalAttempt& attempt,
                std::int64_t id) {
    const JournalTexts& t = JTexts();
    SiteConfig& site = Site(run, number);
    switch (run.ops.readArticle(site, id)) {
        case ArticleState::Published:
            Found(run, number, attempt, id, "id");
            return;
        case ArticleState::PendingReview:
            Found(run, number, attempt, id, "id", true);
            return;
        case ArticleState::Gone:
            Missing(run, number, attempt, id, "id");
            return;
        case ArticleState::Unclear:
            CannotTell(run, number, attempt);
            return;
        case ArticleState::Draft:
            break;
    }
    if (FileStillThere(attempt)) {
        // Published when its file comes up in this run: by its id, so never twice.
        Row(run, number, t.settledDraftLeft + attempt.title + t.settledDraftRight);
        return;
    }
    // Its file is gone or changed: the hidden draft would stay on the site for ever.
    if (run.ops.deleteArticle && run.ops.deleteArticle(site, id)) {
        SettleAttempt(run, number, attempt.id, AttemptOutcome::Failed, id, "id");
        Row(run, number, t.draftRemovedLeft + attempt.title + IdText(id));
    } else {
        CannotTell(run, number, attempt);
    }
}

}  // namespace

JournalSite JournalSiteOf(const SiteConfig& site) {
    return {site.域名, site.用户};
}

TakenId TakenBy(RunContext& run, std::int32_t number, std::int64_t attempt) {
    const JournalSite site = JournalSiteOf(Site(run, number));
    return [&journal = run.journal, site, attempt](std::int64_t id) {
        return journal.ArticleIdTaken(site, id, attempt);
    };
}

void SettleUnknownAttempts(RunContext& run, std::int32_t number) {
    SiteConfig& site = Site(run, number);
    if (!run.journal.IsOpen() || !run.ops.findArticle || !run.ops.readArticle) return;
    bool read = false;
    const auto unknown = run.journal.UnknownAttempts(JournalSiteOf(site), &read);
    if (!read) {
        // A journal that cannot be read cannot tell what was sent: nothing more is sent.
        JournalFailed(run, number);
        return;
    }
    for (const JournalAttempt& attempt : unknown) {
        PumpEvents();
        if (run.state.stopRequested.load() || site.run.stopRequested.load()) return;
        if (attempt.articleId > 0) {
            SettleById(run, number, attempt, attempt.articleId);
            continue;
        }
        // No id: the answer to the hidden draft was lost, or the attempt is from a journal
        // of the one-step publish. Look for the article, then for its draft.
        const TakenId taken = TakenBy(run, number, attempt.id);
        const ArticleSearch published = run.ops.findArticle(site, attempt.title, attempt.postDate,
                                                            ArticleList::Published, taken);
        if (published.result == ArticleSearch::Result::Found) {
            Found(run, number, attempt, published.id, "search");
            continue;
        }
        if (published.result == ArticleSearch::Result::CouldNotTell) {
            CannotTell(run, number, attempt);
            continue;
        }
        const ArticleSearch draft =
            run.ops.findArticle(site, attempt.title, attempt.postDate, ArticleList::Drafts, taken);
        if (draft.result == ArticleSearch::Result::Found) {
            NoteDraftId(run, number, attempt.id, draft.id);
            SettleById(run, number, attempt, draft.id);
        } else if (draft.result == ArticleSearch::Result::NotFound && SentLongAgo(attempt)) {
            Missing(run, number, attempt, 0, "search");
        } else {
            CannotTell(run, number, attempt);
        }
    }
}

void DropOutsideLinks(RunContext& run, std::int32_t number, const std::string& folder,
                      std::vector<std::string>& paths) {
    std::vector<std::string> kept;
    kept.reserve(paths.size());
    for (std::string& path : paths) {
        if (platform::LinkLeadsOutside(path, folder))
            Row(run, number, JTexts().linkOutside + path);
        else
            kept.push_back(std::move(path));
    }
    paths = std::move(kept);
}

JournalVerdict AskJournal(RunContext& run, std::int32_t number, const FileIdentity& file,
                          const std::string& title) {
    SiteConfig& site = Site(run, number);
    JournalVerdict verdict;
    const auto latest = run.journal.LatestFor(JournalSiteOf(site), file, title);
    const bool postedNow = site.run.publishedThisRun.count(ArticleKey(file, title)) != 0;
    // Stored for review is stored: the file is handled as for a published article.
    const bool stored = latest && (latest->outcome == AttemptOutcome::Confirmed ||
                                   latest->outcome == AttemptOutcome::ForReview);
    if (postedNow && !(stored && site.删除已更新文章)) {
        // A copy of an article this run published, or the same file listed again after a
        // re-login.
        Row(run, number, JTexts().postedThisRun + file.path);
        verdict.skip = true;
        return verdict;
    }
    if (!latest) return verdict;
    if (latest->outcome == AttemptOutcome::Unknown) {
        // With the draft's id only that article can be touched; on 5.x and 6.x the same
        // title and date bring back the same draft. A pro draft without its id could be
        // saved a second time.
        if (latest->articleId > 0 || site.adminKind == AdminKind::Classic) {
            verdict.resume = latest;
        } else {
            Row(run, number, JTexts().stillUnknown + file.path);
            verdict.skip = true;
        }
        return verdict;
    }
    // Without 删除已更新文章 the same files are meant to be posted run after run.
    if (!stored || !site.删除已更新文章) return verdict;
    Row(run, number, JTexts().alreadyPosted + file.path);
    DeleteIfUnchanged(run, number, file);
    verdict.skip = true;
    return verdict;
}

void DeleteIfUnchanged(RunContext& run, std::int32_t number, const FileIdentity& file) {
    // Read again right before: the entry deleted is the one whose bytes were just checked.
    const auto now = ReadFileIdentity(file.path);
    if (now && SameArticle(*now, file)) {
        run.ops.deleteFile(file.path, now->device, now->inode);  // a failed delete is ignored
        return;
    }
    // Gone already: nothing to say. Replaced or rewritten: it is not what was sent.
    if (now || platform::FileExists(file.path)) Row(run, number, JTexts().fileChanged + file.path);
}

std::int64_t BeginAttempt(RunContext& run, std::int32_t number, const FileIdentity& file,
                          const std::string& title, const std::string& postDate) {
    const std::int64_t id =
        run.journal.Begin(JournalSiteOf(Site(run, number)), file, title, postDate);
    if (id == 0) JournalFailed(run, number);
    return id;
}

void NoteDraftId(RunContext& run, std::int32_t number, std::int64_t attempt,
                 std::int64_t articleId) {
    if (!run.journal.SetArticleId(attempt, articleId)) JournalFailed(run, number);
}

void SettleAttempt(RunContext& run, std::int32_t number, std::int64_t id, AttemptOutcome outcome,
                   std::int64_t articleId, const std::string& settledBy) {
    if (!run.journal.Settle(id, outcome, articleId, settledBy)) JournalFailed(run, number);
}
