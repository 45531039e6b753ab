/*
 * Turns a start press or a scheduled start into one blocking update run over the SiteList, and a
 * later press into a stop request. Admit takes the run lock of the settings file and opens the
 * publish journal, then Run resets the totals, and StartPhase either starts one worker thread per
 * enabled site or prepares each site on this thread. In sync-cycle mode CycleLoop then calls
 * PostNext for every site in rounds until no job is left running. Every wait goes through UiWait,
 * which keeps draining the relay and refreshing the live settings. At the end Run writes the
 * summary, restores the controls, closes the journal and releases the lock, in that order.
 */
#include "run/run_controller.h"

#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/events.h"
#include "core/format_now.h"
#include "core/number_text.h"
#include "core/shown_name.h"
#include "run/journal_texts.h"
#include "run/publish_history.h"
#include "run/run_texts.h"
#include "run/shutdown_countdown.h"
#include "run/site_job.h"
#include "settings/settings_file.h"

// Holds the threads of independent-mode jobs; JoinWorkers empties it at the end of each run.
struct RunController::Workers {
    std::vector<std::thread> threads;
};

// m_context only binds references to members, so an ops table that SetSiteOps puts into m_ops is
// seen by jobs started after the call.
RunController::RunController(SiteList& sites, RunHost& host)
    : m_sites(sites),
      m_host(host),
      m_log(sites, host, m_ui),
      m_settings(host, m_ui),
      m_ops(DefaultSiteOps()),
      m_context{sites, host, m_ui, m_state, m_log, m_settings, m_ops, m_journal},
      m_workers(std::make_unique<Workers>()) {}

// Raising the run-wide stop flag before the join lets jobs that test it end, so the join can
// return.
RunController::~RunController() {
    // Only reached with workers alive if the owner is torn down mid-run.
    m_state.stopRequested = true;
    JoinWorkers();
}

void RunController::StartButtonClicked() {
    // Set before StartOrStop, so a press that only stops a running run still changes the variant
    // that later preparations read.
    m_state.scanVariant = ScanVariant::PatternScan;
    StartOrStop(RunOrigin::Button);
}

void RunController::StartButtonRightPressed() {
    m_state.scanVariant = ScanVariant::FindFileScan;
    StartOrStop(RunOrigin::Button);
}

// Run blocks until the run ends while pumping events, so a second press reaches this method
// re-entrantly and takes this branch; it only raises flags, and the outer Run ends the run.
void RunController::StartOrStop(RunOrigin origin) {
    if (IsRunning()) {
        m_host.SetStartCaption(Texts().stoppingCaption);
        m_state.stopRequested = true;
        m_phase = Phase::Stopping;
        return;
    }
    Run(origin);
}

namespace {

// An empty settings path means the default settings file.
std::string Settings(const std::string& settingsPath) {
    return settingsPath.empty() ? SettingsFilePath() : settingsPath;
}

}  // namespace

// Lock first, then journal: when the journal fails, the lock is released again so that later
// starts are not refused. The refusal is cleared first, so LastRefusal is empty after an admitted
// run.
bool RunController::Admit(RunOrigin origin) {
    const JournalTexts& t = JTexts();
    m_refusal.clear();
    // One run per settings file, whoever starts it (window, scheduler, command line,
    // service): two would post the same folders twice.
    const std::string lockPath = RunLockPathFor(Settings(m_settingsPath));
    const auto locked = m_runLock.Acquire(lockPath, true);
    // InUse means another run holds the file and shows runLocked; any other failure shows
    // lockFailed followed by the lock path.
    if (locked != platform::FileLock::Result::Locked) {
        Refuse(origin,
               locked == platform::FileLock::Result::InUse ? t.runLocked : t.lockFailed + lockPath);
        return false;
    }
    const std::string journalPath = JournalPathFor(Settings(m_settingsPath));
    std::string error;
    if (!m_journal.Open(journalPath, error)) {
        m_runLock.Release();
        Refuse(origin,
               t.journalFailedLeft + journalPath + " (" + error + ")" + t.journalFailedRight);
        return false;
    }
    // Pruning happens only after both the lock and the journal are held.
    PruneJournal();
    return true;
}

void RunController::PruneJournal() {
    // For example, 30 days gives a cutoff of now minus 720 hours, formatted as DateTime and passed
    // to Prune.
    const std::int32_t days = TextToInt(m_settings.Get().发布记录保留天数);
    if (days <= 0) return;  // kept for ever
    // A journal that cannot be pruned still records the run: the next start tries again.
    m_journal.Prune(FormatNow(TimeFormat::DateTime,
                              clock_::Now() - std::chrono::hours(24) * static_cast<int>(days)));
}

void RunController::Refuse(RunOrigin origin, const std::string& refusal) {
    // A scheduled start has no one to answer a message box, so its refusal becomes a log row with
    // an empty site column; a button start gets the host's refusal message.
    const std::string message = ShownName(refusal);  // it names the lock or journal path
    m_refusal = message;
    if (origin == RunOrigin::Scheduler)
        m_host.AppendLogRow(FormatNow(TimeFormat::Time), "", message);
    else
        m_host.ShowRunRefused(message);
}

void RunController::Run(RunOrigin origin) {
    const RunTexts& t = Texts();
    if (!Admit(origin)) return;
    // The rows that workers post are run by the Drain calls this thread makes for the rest of the
    // run.
    m_ui.BindToCurrentThread();
    m_host.SetStartCaption(t.stopCaption);
    m_state.stopRequested = false;
    // Only a button start counts as attended; a scheduled run is never asked for a login captcha.
    m_state.attended = origin == RunOrigin::Button;
    m_phase = Phase::Running;
    m_host.SetSiteStopVisible(true);
    // The site stop button stays disabled until SiteSelectionChanged finds a selected site that
    // can still be stopped.
    m_host.SetSiteStopEnabled(false);
    m_host.SetRunControlsEnabled(false);
    m_state.totalPosted = 0;
    m_state.totalForReview = 0;
    m_startTick = clock_::TickMs();

    // The mode is read once, so the run keeps the mode it started in.
    const bool syncCycle = m_settings.Get().同步循环;
    StartPhase(syncCycle);
    if (syncCycle && !m_state.stopRequested) CycleLoop();

    // Read again, so quota edits made during the run appear in the summary.
    const BasicSettings settings = m_settings.Get();
    m_log.WriteRunSummary(m_state.totalPosted, m_startTick, settings, m_state.totalForReview);
    // Drains the summary rows into the view before the controls are enabled again.
    m_ui.Drain();

    m_host.SetRunControlsEnabled(true);
    m_host.SetSiteStopVisible(false);
    m_host.SetStartCaption(t.startCaption);
    m_phase = Phase::Idle;
    m_journal.Close();
    m_runLock.Release();

    // Read after the summary, so checking 选择框完成关机 during the run still leads to the shutdown.
    const BasicSettings now = m_settings.Get();
    // The settings are saved before the modal countdown, because the countdown can end in a
    // shutdown.
    if (now.选择框完成关机) {
        m_host.SaveAllSettings();
        ShutdownCountdown countdown(m_shutdown);
        m_host.RunShutdownCountdown(countdown);
    } else if (origin == RunOrigin::Button) {
        std::string message = t.doneMessage + std::to_string(m_state.totalPosted) + t.doneMiddle +
                              FormatDuration(clock_::TickMs() - m_startTick);
        if (m_state.totalForReview > 0)
            message +=
                t.doneReviewLeft + std::to_string(m_state.totalForReview) + t.doneReviewRight;
        m_host.ShowCompletionMessage(message);
    } else if (m_host.ViewLogCaption() == t.closeLog) {
        m_log.ToggleLogWindow();
    }
}

void RunController::StartPhase(bool syncCycle) {
    const RunTexts& t = Texts();
    m_log.OpenRunLog();
    m_ui.Drain();
    m_host.SetLogWindowVisible(true);
    m_host.SetViewLogCaption(t.closeLog);
    m_host.BringLogToFront();
    m_log.WriteLogRow(t.runStart + FormatNow(TimeFormat::DateTime), 0);
    if (syncCycle) m_log.WriteLogRow(t.preparing, 0);
    // Every site is reset, enabled or not, so the summary never shows counts left from an earlier
    // run; unchecked rows are greyed for the rest of the run.
    for (std::size_t i = 0; i < m_sites.size(); ++i) {
        PumpEvents();
        const auto row = static_cast<std::int32_t>(i + 1);
        if (!m_host.IsSiteRowChecked(row)) m_host.SetSiteRowEnabled(row, false);
        SiteRunStats& stats = m_sites[i].run;
        stats.started = false;
        stats.finished = false;
        stats.stopRequested = false;
        stats.givenUp = false;
        stats.posted = 0;
        stats.forReview = 0;
        stats.articlesRead = 0;
        // A streak left from an earlier run would cost this run a login after one failure.
        stats.failStreak = 0;
        stats.silentFailures = 0;
        stats.publishedThisRun.clear();
    }
    m_state.runningJobs = 0;
    // j is kept after the loop for the forcedStop row. When a stop is noticed while waiting after
    // site 2 is started, j advances to 3 before the check at the loop head breaks, so the row
    // names site 3. A loop that runs to the end leaves j at size+1, and SiteText gives an empty
    // site column for that.
    std::int32_t j = 1;
    for (; static_cast<std::size_t>(j) <= m_sites.size(); ++j) {
        if (m_state.stopRequested) break;
        PumpEvents();
        m_ui.Drain();
        SiteConfig& site = m_sites[static_cast<std::size_t>(j) - 1];
        if (!site.启用 || site.run.finished) continue;
        // The job is counted before its worker starts, so the throttle loop and the final wait
        // already see it.
        m_state.runningJobs += 1;
        site.run.started = true;
        if (syncCycle) {
            Prepare(m_context, j, 0);
            continue;
        }
        StartWorker(j);
        // Throttle: with 同时站点数 "3" and 3 jobs running, this keeps waiting; once one job ends the
        // count is 2, 3 > 2 breaks the loop, and the next site starts. The limit is read on every
        // pass, so an edit made during the run takes effect.
        UiWait(100);
        for (;;) {
            if (TextToInt(m_settings.Get().同时站点数) > m_state.runningJobs.load()) break;
            UiWait(100);
            PumpEvents();
            if (m_state.stopRequested) break;
        }
    }
    if (!syncCycle) {
        while (m_state.runningJobs.load() > 0) UiWait(100);
        JoinWorkers();
        m_ui.Drain();
    }
    if (syncCycle && m_state.stopRequested) {
        // No cycle follows to close them: every site prepared so far gets its closing row
        // here, and the count of running jobs ends at 0.
        for (std::size_t i = 0; i < m_sites.size(); ++i)
            if (m_sites[i].run.started) FinishSite(m_context, static_cast<std::int32_t>(i + 1));
    }
    if (m_state.stopRequested)
        m_log.WriteLogRow(t.forcedStop, j);
    else if (syncCycle)
        m_log.WriteLogRow(t.prepared, 0);
}

// Each round gives every site one PostNext call. The loop ends only when the jobs have brought
// runningJobs down to 0.
void RunController::CycleLoop() {
    while (m_state.runningJobs.load() > 0) {
        for (std::size_t i = 0; i < m_sites.size(); ++i)
            PostNext(m_context, static_cast<std::int32_t>(i + 1), true);
        // 循环间隔秒 is a 32-bit float, so the default 0.01 waits 9 ms.
        const float seconds = SaturateToFloat(TextToNumber(m_settings.Get().循环间隔秒));
        const double ms = static_cast<double>(seconds) * 1000.0;
        // A stop cuts the interval short. The cap keeps the conversion to int64 in range; for
        // example "1e30" waits 3.2e10 ms.
        UiWait(ms > 3.2e10 ? static_cast<std::int64_t>(3.2e10) : static_cast<std::int64_t>(ms),
               &m_state.stopRequested);
    }
}

void RunController::StartWorker(std::int32_t site) {
    // The thread captures this; every thread is joined in JoinWorkers before the run returns and
    // before the destructor finishes.
    m_workers->threads.emplace_back([this, site] { RunIndependentJob(m_context, site); });
}

// Waits in slices of at most 10 ms: 25 ms becomes about 10, 10 and 5. A stop flag that is already
// set returns after one drain, without waiting.
void RunController::UiWait(std::int64_t ms, const std::atomic<bool>* stop) {
    const std::int64_t start = clock_::TickMs();
    for (;;) {
        m_ui.Drain();
        m_settings.Refresh();
        if (stop && stop->load()) return;
        const std::int64_t left = ms - (clock_::TickMs() - start);
        if (left <= 0) return;
        WaitMs(left < 10 ? left : 10);
    }
}

void RunController::JoinWorkers() {
    // Every job has finished by now (the count is 0); joining only collects the threads.
    for (auto& thread : m_workers->threads)
        if (thread.joinable()) thread.join();
    // Cleared so that the next run starts with no threads.
    m_workers->threads.clear();
}

void RunController::RequestSiteStop(std::int32_t selectedSite) {
    // 0 (no selection) or a row past the list disables the stop button.
    if (selectedSite < 1 || static_cast<std::size_t>(selectedSite) > m_sites.size()) {
        m_host.SetSiteStopEnabled(false);
        return;
    }
    SiteConfig& site = m_sites[static_cast<std::size_t>(selectedSite) - 1];
    // Only sets the site's own flag; the job that reads it ends the site, and a disabled or
    // finished site is left alone.
    if (site.启用 && !site.run.finished) site.run.stopRequested = true;
}

void RunController::SiteSelectionChanged(std::int32_t selectedSite) {
    // Outside a run the stop button is hidden, so it is not touched.
    if (!IsRunning()) return;
    const bool valid =
        selectedSite >= 1 && static_cast<std::size_t>(selectedSite) <= m_sites.size();
    const SiteConfig* site = valid ? &m_sites[static_cast<std::size_t>(selectedSite) - 1] : nullptr;
    m_host.SetSiteStopEnabled(site && site->启用 && !site->run.finished);
}
