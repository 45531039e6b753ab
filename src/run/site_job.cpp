#include "run/site_job.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>

#include "core/events.h"
#include "core/format_now.h"
#include "core/platform/files.h"
#include "emlog/publish.h"
#include "emlog/rest_api.h"
#include "run/file_identity.h"
#include "run/journal_steps.h"
#include "run/journal_texts.h"
#include "run/outage_wait.h"
#include "run/publish_attempt.h"
#include "run/run_context.h"
#include "run/run_texts.h"

namespace {

constexpr std::int32_t kLoginTries = 3;
constexpr std::int32_t kFailuresBeforeRelogin = 5;
constexpr std::int32_t kPreparations = 3;

SiteConfig& Site(RunContext& run, std::int32_t site) {
    return run.sites[static_cast<std::size_t>(site) - 1];
}

void Row(RunContext& run, std::int32_t site, const std::string& message) {
    run.log.WriteLogRow(message, site);
}

// Ends the site as one that could not do its work, unless a stop explains the end.
void GiveUpSite(RunContext& run, std::int32_t number) {
    SiteConfig& site = Site(run, number);
    if (!StopAsked(run, site)) site.run.givenUp = true;
    FinishSite(run, number);
}

void PauseAfterPost(RunContext& run, const SiteConfig& site) {
    const double ms = static_cast<double>(site.间隔秒1) * 1000.0;
    PauseUnlessStopped(
        run, site, ms > 3.2e10 ? static_cast<std::int64_t>(3.2e10) : static_cast<std::int64_t>(ms));
}

// A started-by-button run asks the host (the window) for a login captcha's code, on the
// user-interface thread where its dialogs live; a job on a worker thread waits for the
// answer or for a stop. Unattended runs answer nothing, and the site is skipped.
CaptchaAsker CaptchaAskerFor(RunContext& run, std::int32_t number) {
    if (!run.state.attended) return {};
    return [&run, number](const SiteConfig& site, const std::string& picture) -> std::string {
        if (run.ui.OnUiThread()) return run.host.AskLoginCaptcha(number, picture);
        auto answer = std::make_shared<std::promise<std::string>>();
        std::future<std::string> code = answer->get_future();
        run.ui.Post([&run, number, picture, answer] {
            answer->set_value(run.host.AskLoginCaptcha(number, picture));
        });
        while (code.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            if (StopAsked(run, site)) return {};
        return code.get();
    };
}

// The row of a login failure that no retry can mend, null for one worth another try.
std::optional<std::string> FinalLoginRow(LoginResult result, const SiteConfig& site) {
    const RunTexts& t = Texts();
    switch (result) {
        case LoginResult::CaptchaRequired:
            return t.loginCaptcha;
        case LoginResult::Refused:
            return t.loginRefused;
        case LoginResult::SignInHidden:
            return t.loginHidden;
        case LoginResult::Elsewhere:
            return t.loginElsewhereLeft + site.foreignRedirect + t.loginElsewhereRight;
        case LoginResult::Ok:
        case LoginResult::Failed:
            break;
    }
    return std::nullopt;
}

}  // namespace

bool Prepare(RunContext& run, std::int32_t number, std::int32_t attempt) {
    const RunTexts& t = Texts();
    SiteConfig& site = Site(run, number);
    run.ops.resetSession(site);
    if (site.域名.empty() || site.用户.empty() || site.密码.empty()) {
        Row(run, number, t.missingData);
        GiveUpSite(run, number);
        return false;
    }
    Row(run, number,
        t.loginStart +
            (attempt >= 2 ? t.attemptLeft + std::to_string(attempt) + t.attemptRight : ""));
    bool loggedIn = false;
    for (std::int32_t i = 0; i < kLoginTries; ++i) {
        if (!WaitOutOutage(run, site)) {
            // Stopped while waiting for the site to come back: not a failed login.
            FinishSite(run, number);
            return false;
        }
        PumpEvents();
        const LoginResult result = run.ops.login(site, CaptchaAskerFor(run, number));
        loggedIn = result == LoginResult::Ok;
        NoteExchange(run, site, loggedIn);
        if (loggedIn) break;
        // The site's own answer settles these: every further try would meet the same
        // captcha, hidden page or other host, and a refused password repeated trips lockouts.
        if (const auto why = FinalLoginRow(result, site)) {
            Row(run, number, *why);
            GiveUpSite(run, number);
            return false;
        }
        Row(run, number, t.loginRetry);
        if (site.run.finished || run.state.stopRequested) break;
    }
    if (!loggedIn) {
        Row(run, number, t.loginGaveUp);
        GiveUpSite(run, number);
        return false;
    }
    if (!site.sessionOrigin.empty())
        Row(run, number, t.addressMovedLeft + site.sessionOrigin + t.addressMovedRight);
    // Kept for the editor and `sites show`, which offer the address to store; a login at
    // the typed address forgets an older move.
    run.journal.NoteLoginMove(JournalSiteOf(site), site.sessionOrigin);
    Row(run, number, t.loginOk);
    site.apiRefusal.clear();
    if (!site.API密钥.empty()) Row(run, number, UsesRestApi(site) ? t.viaApi : t.apiOnClassic);
    // On the window's thread a stop clicked during the login waits in the event queue:
    // see it now, not inside the next publish.
    PumpEvents();
    if (site.run.finished) return false;
    if (run.state.stopRequested) {
        FinishSite(run, number);
        return false;
    }
    // Attempts whose answer never came are settled with the site before anything is
    // sent again.
    SettleUnknownAttempts(run, number);
    if (run.state.stopRequested) {
        FinishSite(run, number);
        return false;
    }
    // The folder and filter as the scan completed them stay here: the record itself is
    // read meanwhile by the window's thread.
    ScanSource scanned;
    site.run.articlePaths = run.ops.listArticles(site, run.state.scanVariant.load(), scanned);
    DropOutsideLinks(run, number, scanned.folder, site.run.articlePaths);
    site.run.articleFolder = scanned.folder;
    site.run.articlesRead =
        static_cast<std::int32_t>(std::min<std::size_t>(site.run.articlePaths.size(), INT32_MAX));
    site.run.articlePicker.Reset();
    site.run.articlesDrawn = 0;
    run.ops.resetPreparation(site);
    const std::int32_t quota = SiteQuota(site, run.settings.Get());
    if (site.run.articlesRead == 0) {
        Row(run, number,
            t.noArticlesLeft + scanned.filter + t.noArticlesMiddle + scanned.folder +
                t.noArticlesRight);
        // An emptied folder is a finished job; a missing one is a setting to mend.
        if (!platform::FolderExists(site.文章目录) && !StopAsked(run, site))
            site.run.givenUp = true;
        return true;
    }
    // Appended piece by piece: GCC 12 at -O3 takes `" " + std::to_string(…)` (an insert
    // at the front) for an overlapping copy and warns.
    std::string row = t.listRead + std::to_string(site.run.articlesRead) + t.listQuotaLeft;
    if (quota > 0) {
        row += ' ';
        row += std::to_string(quota);
        row += t.pieces;
    } else {
        row += t.listQuotaAll;
    }
    Row(run, number, row);
    return true;
}

PostResult PostNext(RunContext& run, std::int32_t number, bool noWait) {
    const RunTexts& t = Texts();
    SiteConfig& site = Site(run, number);
    if (!site.启用 || site.run.finished) return PostResult::Continue;
    site.run.articlesDrawn += 1;
    if (site.run.articlesDrawn > site.run.articlesRead || StopAsked(run, site)) {
        FinishSite(run, number);
        return PostResult::Continue;
    }
    const std::int32_t k = site.run.articlePicker.Draw(1, site.run.articlesRead);
    const std::string path = site.run.articlePaths[static_cast<std::size_t>(k) - 1];
    // Read once from one descriptor: what is hashed is what is composed and sent, and a
    // link or FIFO planted since the folder was listed is neither followed nor waited on.
    platform::FileReadError readError = platform::FileReadError::None;
    const auto file = ReadArticleFile(path, site.run.articleFolder, &readError);
    if (!file) {
        using platform::FileReadError;
        const JournalTexts& j = JTexts();
        Row(run, number,
            (readError == FileReadError::LinkOutside  ? j.linkOutside
             : readError == FileReadError::NotRegular ? j.notRegular
             : readError == FileReadError::Changing   ? j.fileBusy
                                                      : t.missingArticle) +
                path);
        return PostResult::Continue;
    }
    const auto article = run.ops.compose(path, file->bytes, site);
    if (!article || article->body.empty()) {
        Row(run, number, t.missingArticle + path);
        return PostResult::Continue;
    }
    const std::string title = TitleForColumn(site, article->title);
    const JournalVerdict known = AskJournal(run, number, file->identity, title);
    if (known.skip) return PostResult::Continue;
    const AttemptEnd end = PublishArticle(run, number, file->identity, *article, known.resume);
    // Never sent: the article stays on disk and the next call finishes the site.
    if (end == AttemptEnd::NotSent) return PostResult::Continue;
    if (end == AttemptEnd::DailyLimit) {
        // Every save meets the same limit until tomorrow: no retries, no new login. The
        // file stays for the next run.
        Row(run, number, t.dailyLimit);
        FinishSite(run, number);
        return PostResult::Continue;
    }
    const bool posted = end == AttemptEnd::Published;
    if (end == AttemptEnd::StoredForReview) {
        site.run.forReview += 1;
        site.run.failStreak = 0;
        run.state.totalForReview += 1;
        Row(run, number, t.forReview + article->title);
        site.run.publishedThisRun.insert(ArticleKey(file->identity, title));
        if (site.删除已更新文章) DeleteIfUnchanged(run, number, file->identity);
        // Stored is an article of the quota, public or not.
        const std::int32_t quota = SiteQuota(site, run.settings.Get());
        if (quota > 0 && site.run.posted + site.run.forReview >= quota) FinishSite(run, number);
    } else if (posted) {
        site.run.posted += 1;
        site.run.failStreak = 0;
        run.state.totalPosted += 1;
        Row(run, number,
            t.postedLeft + std::to_string(site.run.posted) + t.postedCategory +
                std::to_string(article->category) + t.postedRight);
        site.run.publishedThisRun.insert(ArticleKey(file->identity, title));
        if (site.删除已更新文章) DeleteIfUnchanged(run, number, file->identity);
        const std::int32_t quota = SiteQuota(site, run.settings.Get());
        if (quota > 0 && site.run.posted + site.run.forReview >= quota) FinishSite(run, number);
    } else {
        Row(run, number, t.postFailed + article->title);
        // A closed API, a wrong key or the free edition's limit refuses every article
        // alike; only a refused article of its own ("parameter error") leaves the rest.
        if (UsesRestApi(site) && !site.apiRefusal.empty() && site.apiRefusal != "parameter error") {
            Row(run, number, t.apiRefusedLeft + site.apiRefusal + t.apiRefusedRight);
            GiveUpSite(run, number);
            return PostResult::Continue;
        }
        site.run.failStreak += 1;
        if (site.run.failStreak >= kFailuresBeforeRelogin) {
            site.run.failStreak = 0;
            return PostResult::Relogin;
        }
    }
    // A site that reached its quota is done: its pause would only hold back the end of
    // the run, which collects the job's thread before the summary.
    if (!noWait && !site.run.finished) PauseAfterPost(run, site);
    return PostResult::Continue;
}

void RunIndependentJob(RunContext& run, std::int32_t number) {
    SiteConfig& site = Site(run, number);
    for (std::int32_t attempt = 1; attempt <= kPreparations; ++attempt) {
        Prepare(run, number, attempt);
        for (;;) {
            if (site.run.finished) return;
            PumpEvents();
            if (PostNext(run, number, false) == PostResult::Relogin) break;
        }
    }
    // Every login since failed to publish often enough: stopped by failures.
    GiveUpSite(run, number);
}

bool AnySiteGivenUp(const SiteList& sites) {
    return std::any_of(sites.begin(), sites.end(),
                       [](const SiteConfig& site) { return site.run.givenUp.load(); });
}

void FinishSite(RunContext& run, std::int32_t number) {
    SiteConfig& site = Site(run, number);
    {
        std::lock_guard lock(run.state.finishMutex);
        if (site.run.finished) return;
        site.run.finished = true;
    }
    run.ui.Post([&run, number] {
        run.host.SetSiteRowEnabled(number, false);
        run.host.SetSiteStopEnabled(false);
    });
    site.run.articlePaths.clear();
    site.run.articlePaths.shrink_to_fit();
    if (run.ops.endSession) run.ops.endSession(site);
    if (site.run.started) {
        // The closing row goes out before the count drops, so it precedes the summary
        // that a count of 0 lets the controller write.
        Row(run, number, Texts().siteStopped + std::to_string(site.run.posted) + Texts().pieces);
        run.state.runningJobs -= 1;
    }
}
