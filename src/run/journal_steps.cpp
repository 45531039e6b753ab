#include "run/journal_steps.h"

#include "core/events.h"
#include "core/platform/file_links.h"
#include "core/platform/files.h"
#include "run/journal_texts.h"
#include "run/run_context.h"

namespace {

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

}  // namespace

JournalSite JournalSiteOf(const SiteConfig& site) {
    return {site.域名, site.用户};
}

void SettleUnknownAttempts(RunContext& run, std::int32_t number) {
    const JournalTexts& t = JTexts();
    SiteConfig& site = Site(run, number);
    if (!run.journal.IsOpen() || !run.ops.findArticle) return;
    for (const JournalAttempt& attempt : run.journal.UnknownAttempts(JournalSiteOf(site))) {
        PumpEvents();
        if (run.state.stopRequested.load() || site.run.stopRequested.load()) return;
        const ArticleSearch found = run.ops.findArticle(site, attempt.title, attempt.postDate);
        switch (found.result) {
            case ArticleSearch::Result::Found: {
                SettleAttempt(run, number, attempt.id, AttemptOutcome::Confirmed, found.id,
                              "search");
                std::string row = t.settledFoundLeft + attempt.title + t.settledFoundRight;
                if (found.id > 0) row += t.articleId + std::to_string(found.id);
                Row(run, number, row);
                if (site.删除已更新文章) DeleteIfUnchanged(run, number, attempt.file);
                break;
            }
            case ArticleSearch::Result::NotFound:
                SettleAttempt(run, number, attempt.id, AttemptOutcome::Failed, 0, "search");
                Row(run, number, t.settledMissingLeft + attempt.title + t.settledMissingRight);
                break;
            case ArticleSearch::Result::CouldNotTell:
                Row(run, number, t.settledUnknownLeft + attempt.title + t.settledUnknownRight);
                break;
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

bool KnownToJournal(RunContext& run, std::int32_t number, const FileIdentity& file) {
    SiteConfig& site = Site(run, number);
    const auto latest = run.journal.LatestFor(JournalSiteOf(site), file);
    if (!latest) return false;
    if (latest->outcome == AttemptOutcome::Unknown) {
        Row(run, number, JTexts().stillUnknown + file.path);
        return true;
    }
    // Without 删除已更新文章 the same files are meant to be posted run after run.
    if (latest->outcome != AttemptOutcome::Confirmed || !site.删除已更新文章) return false;
    Row(run, number, JTexts().alreadyPosted + file.path);
    DeleteIfUnchanged(run, number, file);
    return true;
}

void DeleteIfUnchanged(RunContext& run, std::int32_t number, const FileIdentity& file) {
    const auto now = ReadFileIdentity(file.path);
    if (now && *now == file) {
        run.ops.deleteFile(file.path);  // a failed delete is ignored, as before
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

void SettleAttempt(RunContext& run, std::int32_t number, std::int64_t id, AttemptOutcome outcome,
                   std::int64_t articleId, const std::string& settledBy) {
    if (!run.journal.Settle(id, outcome, articleId, settledBy)) JournalFailed(run, number);
}
