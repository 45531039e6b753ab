#include "run/publish_attempt.h"

#include "core/events.h"
#include "core/format_now.h"
#include "emlog/publish.h"
#include "run/journal_steps.h"
#include "run/journal_texts.h"
#include "run/outage_wait.h"
#include "run/run_context.h"

namespace {

constexpr std::int32_t kPublishAttempts = 3;

SiteConfig& Site(RunContext& run, std::int32_t site) {
    return run.sites[static_cast<std::size_t>(site) - 1];
}

void Row(RunContext& run, std::int32_t site, const std::string& message) {
    run.log.WriteLogRow(message, site);
}

// The state of one attempt as the steps go on.
struct Attempt {
    std::int64_t journalId = 0;  // 0 until the first request is about to leave
    std::int64_t articleId = 0;  // the hidden draft's id once the site gave it
    std::string title;
    std::string postDate;
    bool refused = false;  // the last answer was one of the site's known refusals
};

// Gives up a hidden draft that will not be published now: read first, since a publish
// whose answer was refused or unclear may have gone through after all.
AttemptEnd Abandon(RunContext& run, std::int32_t number, const Attempt& a) {
    const JournalTexts& t = JTexts();
    SiteConfig& site = Site(run, number);
    const ArticleState state = run.ops.readArticle(site, a.articleId);
    NoteExchange(run, site, state != ArticleState::Unclear);
    if (state == ArticleState::Published) {
        SettleAttempt(run, number, a.journalId, AttemptOutcome::Confirmed, a.articleId, "id");
        return AttemptEnd::Published;
    }
    if (state == ArticleState::PendingReview) {
        SettleAttempt(run, number, a.journalId, AttemptOutcome::ForReview, a.articleId, "id");
        return AttemptEnd::StoredForReview;
    }
    if (state == ArticleState::Gone) {
        SettleAttempt(run, number, a.journalId, AttemptOutcome::Failed, a.articleId, "id");
        return AttemptEnd::Failed;
    }
    if (state == ArticleState::Draft && run.ops.deleteArticle(site, a.articleId)) {
        SettleAttempt(run, number, a.journalId, AttemptOutcome::Failed, a.articleId, "id");
        Row(run, number, t.draftRemovedLeft + a.title + t.articleId + std::to_string(a.articleId));
        return AttemptEnd::Failed;
    }
    // Still there and not removed, or not readable: the next run settles it by its id.
    Row(run, number, t.lostUnknownLeft + a.title);
    return AttemptEnd::Unknown;
}

}  // namespace

AttemptEnd PublishArticle(RunContext& run, std::int32_t number, const FileIdentity& file,
                          const ArticleText& article, const std::optional<JournalAttempt>& resume) {
    const JournalTexts& t = JTexts();
    SiteConfig& site = Site(run, number);
    Attempt a;
    if (resume) {
        a.journalId = resume->id;
        a.articleId = resume->articleId;
        a.title = resume->title;
        a.postDate = resume->postDate;
    } else {
        a.title = TitleForColumn(site, article.title);
        // Fixed once: every resend of this attempt carries the same date, which is what
        // lets 5.x recognise a draft saved twice and a search find the article.
        a.postDate = FormatNow(TimeFormat::DateTime);
    }
    const PostFields fields = BuildPostFields(site, a.title, article.body, a.postDate);
    const bool retry = run.settings.Get().选择框失败时重复尝试;
    // On pro a draft whose save got an unclear answer is never saved again, only looked for.
    bool lookForDraft = false;
    for (std::int32_t i = 0; i < kPublishAttempts; ++i) {
        PumpEvents();  // a stop clicked since the last look is seen before anything is sent
        if (!WaitOutOutage(run, site)) break;
        if (a.journalId == 0) {
            a.journalId = BeginAttempt(run, number, file, a.title, a.postDate);
            if (a.journalId == 0) return AttemptEnd::Unknown;  // nothing sent; the run stops
        }
        if (a.articleId == 0 && lookForDraft) {
            const ArticleSearch found = run.ops.findArticle(
                site, a.title, a.postDate, ArticleList::Drafts, TakenBy(run, number, a.journalId));
            NoteExchange(run, site, found.result != ArticleSearch::Result::CouldNotTell);
            if (found.result == ArticleSearch::Result::CouldNotTell) continue;
            if (found.result == ArticleSearch::Result::NotFound) {
                // Not found may still be a save on its way: nothing public is made until
                // the next run can tell.
                Row(run, number, t.lostUnknownLeft + a.title);
                return AttemptEnd::Unknown;
            }
            a.articleId = found.id;
            NoteDraftId(run, number, a.journalId, a.articleId);
            Row(run, number, t.draftAdoptedLeft + a.title);
        } else if (a.articleId == 0) {
            const DraftSaved draft = run.ops.saveDraft(site, fields);
            NoteExchange(run, site, draft.verdict == StepVerdict::Done);
            a.refused = draft.verdict == StepVerdict::Refused;
            if (draft.verdict == StepVerdict::DailyLimit) {
                // Nothing stored, and every save today meets the same answer.
                SettleAttempt(run, number, a.journalId, AttemptOutcome::Failed);
                return AttemptEnd::DailyLimit;
            }
            if (draft.verdict == StepVerdict::Refused) {
                if (!retry || StopAsked(run, site)) break;
                if (i + 1 < kPublishAttempts && site.run.silentFailures == 0) WaitMs(100);
                continue;
            }
            if (draft.verdict == StepVerdict::Unclear) {
                // 5.x and 6.x: the same title and date bring back the same draft's id, so
                // it is simply sent again, whether or not failures are retried. Pro stores
                // every save: its draft is looked for in the draft list instead.
                lookForDraft = site.adminKind == AdminKind::Pro;
                continue;
            }
            a.articleId = draft.id;
            NoteDraftId(run, number, a.journalId, a.articleId);
            if (StopAsked(run, site)) break;
        }
        const StepVerdict published = run.ops.publishDraft(site, fields, a.articleId);
        NoteExchange(run, site, published == StepVerdict::Done);
        a.refused = published == StepVerdict::Refused;
        if (published == StepVerdict::Done) {
            SettleAttempt(run, number, a.journalId, AttemptOutcome::Confirmed, a.articleId);
            return AttemptEnd::Published;
        }
        if (published == StepVerdict::StoredForReview) {
            SettleAttempt(run, number, a.journalId, AttemptOutcome::ForReview, a.articleId);
            return AttemptEnd::StoredForReview;
        }
        if (published == StepVerdict::DailyLimit) {
            // The limit counts the hidden draft too, so it can stop the publish of a draft
            // just saved: that draft is given up like any refused one.
            a.refused = true;
            const AttemptEnd end = Abandon(run, number, a);
            return end == AttemptEnd::Published || end == AttemptEnd::StoredForReview
                       ? end
                       : AttemptEnd::DailyLimit;
        }
        if (published == StepVerdict::Unclear) {
            // The site may have published it behind a lost or garbled answer: ask by its id.
            const ArticleState state = run.ops.readArticle(site, a.articleId);
            NoteExchange(run, site, state != ArticleState::Unclear);
            if (state == ArticleState::Published) {
                SettleAttempt(run, number, a.journalId, AttemptOutcome::Confirmed, a.articleId,
                              "id");
                Row(run, number, t.lostFoundLeft + a.title);
                return AttemptEnd::Published;
            }
            if (state == ArticleState::PendingReview) {
                SettleAttempt(run, number, a.journalId, AttemptOutcome::ForReview, a.articleId,
                              "id");
                Row(run, number, t.lostFoundLeft + a.title);
                return AttemptEnd::StoredForReview;
            }
            if (state == ArticleState::Gone) {
                SettleAttempt(run, number, a.journalId, AttemptOutcome::Failed, a.articleId, "id");
                Row(run, number, t.lostMissingLeft + a.title);
                return AttemptEnd::Failed;
            }
            // Still a draft, or the site did not say: sending the publish again can only
            // update this draft, whether or not failures are retried.
            continue;
        }
        if (!retry || StopAsked(run, site)) break;
        if (i + 1 < kPublishAttempts && site.run.silentFailures == 0) WaitMs(100);
    }
    if (a.journalId == 0) return AttemptEnd::NotSent;
    if (a.articleId > 0) {
        // Stopped with the draft saved: the next run publishes it by its id.
        if (StopAsked(run, site) && !a.refused) return AttemptEnd::Unknown;
        return Abandon(run, number, a);
    }
    if (a.refused) {
        SettleAttempt(run, number, a.journalId, AttemptOutcome::Failed);
        return AttemptEnd::Failed;
    }
    Row(run, number, t.lostUnknownLeft + a.title);
    return AttemptEnd::Unknown;
}
