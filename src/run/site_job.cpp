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
#include "run/file_identity.h"
#include "run/journal_steps.h"
#include "run/journal_texts.h"
#include "run/run_context.h"
#include "run/run_texts.h"

namespace {

constexpr std::int32_t kLoginTries = 3;
constexpr std::int32_t kPublishAttempts = 3;
constexpr std::int32_t kFailuresBeforeRelogin = 5;
constexpr std::int32_t kPreparations = 3;

SiteConfig& Site(RunContext& run, std::int32_t site) {
    return run.sites[static_cast<std::size_t>(site) - 1];
}

void Row(RunContext& run, std::int32_t site, const std::string& message) {
    run.log.WriteLogRow(message, site);
}

bool StopAsked(RunContext& run, const SiteConfig& site) {
    return run.state.stopRequested.load() || site.run.stopRequested.load();
}

// Ends the site as one that could not do its work, unless a stop explains the end.
void GiveUpSite(RunContext& run, std::int32_t number) {
    SiteConfig& site = Site(run, number);
    if (!StopAsked(run, site)) site.run.givenUp = true;
    FinishSite(run, number);
}

// Waits `ms`, ending early on a stop of the run and also on a stop of this site, which
// would otherwise sit out a long pause before it finishes.
void PauseUnlessStopped(RunContext& run, const SiteConfig& site, std::int64_t ms) {
    std::int64_t left = ms;
    while (left > 0 && !StopAsked(run, site)) {
        const std::int64_t slice = std::min<std::int64_t>(left, 10);
        WaitMs(slice, &run.state.stopRequested);
        left -= slice;
    }
}

void PauseAfterPost(RunContext& run, const SiteConfig& site) {
    const double ms = static_cast<double>(site.间隔秒1) * 1000.0;
    PauseUnlessStopped(
        run, site, ms > 3.2e10 ? static_cast<std::int64_t>(3.2e10) : static_cast<std::int64_t>(ms));
}

// Counts the exchanges in a row that got no answer at all. An answer of any kind, even
// one without the marker, means the site is up again.
void NoteExchange(RunContext& run, SiteConfig& site, bool succeeded) {
    if (succeeded || !run.ops.answered || run.ops.answered(site)) {
        site.run.silentFailures = 0;
    } else if (site.run.silentFailures < INT32_MAX) {
        site.run.silentFailures += 1;
    }
}

std::int64_t OutagePauseMs(const OutagePauses& pauses, std::int32_t silentFailures) {
    if (silentFailures <= 0) return 0;
    std::int64_t ms = std::max<std::int64_t>(pauses.firstMs, 0);
    for (std::int32_t i = 1; i < silentFailures && ms < pauses.maxMs; ++i) ms *= 2;
    return std::min(ms, pauses.maxMs);
}

// Cheap shared hosts restart their web servers often: after exchanges that got no answer
// the next try waits, longer each time, instead of spending the site's tries within a
// second of a short outage. False when a stop ended the wait.
bool WaitOutOutage(RunContext& run, const SiteConfig& site) {
    PauseUnlessStopped(run, site, OutagePauseMs(run.ops.outagePauses, site.run.silentFailures));
    return !StopAsked(run, site);
}

// One search for an article whose publish got no answer, and what it settles. Nothing
// is written while the search could not tell: the attempt stays unknown.
ArticleSearch::Result SearchLostAnswer(RunContext& run, std::int32_t number, std::int64_t attempt,
                                       const std::string& title, const std::string& postDate) {
    const JournalTexts& t = JTexts();
    SiteConfig& site = Site(run, number);
    if (!run.ops.findArticle) return ArticleSearch::Result::CouldNotTell;
    const ArticleSearch found = run.ops.findArticle(site, title, postDate);
    NoteExchange(run, site, found.result != ArticleSearch::Result::CouldNotTell);
    if (found.result == ArticleSearch::Result::Found) {
        SettleAttempt(run, number, attempt, AttemptOutcome::Confirmed, found.id, "search");
        Row(run, number, t.lostFoundLeft + title);
    } else if (found.result == ArticleSearch::Result::NotFound) {
        SettleAttempt(run, number, attempt, AttemptOutcome::Failed, 0, "search");
        Row(run, number, t.lostMissingLeft + title);
    }
    return found.result;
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
    Row(run, number, t.loginOk);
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
    // The identity before and after composing: a file being written meanwhile would be
    // published cut short.
    const auto identity = ReadFileIdentity(path);
    if (identity && KnownToJournal(run, number, *identity)) return PostResult::Continue;
    const auto article = run.ops.compose(path, site);
    if (!article || article->body.empty()) {
        Row(run, number, t.missingArticle + path);
        return PostResult::Continue;
    }
    if (!identity || ReadFileIdentity(path) != identity) {
        Row(run, number, JTexts().fileBusy + path);
        return PostResult::Continue;
    }
    // Every exchange for the article counts against its attempts: a publish, or after a
    // publish that got no answer the search that settles it before anything is resent.
    bool posted = false;
    std::int64_t lost = 0;  // the attempt whose answer was lost, until a search settles it
    std::string lostDate;
    for (std::int32_t i = 0; i < kPublishAttempts; ++i) {
        PumpEvents();  // a stop clicked since the last look is seen before anything is sent
        if (!WaitOutOutage(run, site)) {
            // Never sent: the article stays on disk and the next call finishes the site.
            if (i == 0) return PostResult::Continue;
            break;
        }
        if (lost != 0) {
            const auto settled = SearchLostAnswer(run, number, lost, article->title, lostDate);
            if (settled != ArticleSearch::Result::CouldNotTell) lost = 0;
            posted = settled == ArticleSearch::Result::Found;
            if (posted || StopAsked(run, site)) break;
            if (lost == 0 && !run.settings.Get().选择框失败时重复尝试) break;
            continue;
        }
        const std::string postDate = FormatNow(TimeFormat::DateTime);
        const std::int64_t attempt = BeginAttempt(run, number, *identity, article->title, postDate);
        if (attempt == 0) break;
        posted = run.ops.publish(site, article->title, article->body);
        const bool answered = posted || !run.ops.answered || run.ops.answered(site);
        NoteExchange(run, site, posted);
        if (posted) {
            SettleAttempt(run, number, attempt, AttemptOutcome::Confirmed);
        } else if (answered) {
            SettleAttempt(run, number, attempt, AttemptOutcome::Failed);
        } else {
            // The site may have stored it before the connection died: ask before resending,
            // whether or not failures are retried.
            lost = attempt;
            lostDate = postDate;
            continue;
        }
        if (posted || StopAsked(run, site) || !run.settings.Get().选择框失败时重复尝试) break;
        // After no answer the outage wait above takes the place of the short pause.
        if (i + 1 < kPublishAttempts && site.run.silentFailures == 0) WaitMs(100);
    }
    if (lost != 0) Row(run, number, JTexts().lostUnknownLeft + article->title);
    if (posted) {
        site.run.posted += 1;
        site.run.failStreak = 0;
        run.state.totalPosted += 1;
        Row(run, number,
            t.postedLeft + std::to_string(site.run.posted) + t.postedCategory +
                std::to_string(article->category) + t.postedRight);
        if (site.删除已更新文章) DeleteIfUnchanged(run, number, *identity);
        const std::int32_t quota = SiteQuota(site, run.settings.Get());
        if (quota > 0 && site.run.posted >= quota) FinishSite(run, number);
    } else {
        Row(run, number, t.postFailed + article->title);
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
