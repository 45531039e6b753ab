/*
 * Drives the scheduler window: the time points kept in a file, an auto-start flag in the config
 * store, and a once-a-second tick that starts an update run through SchedulerRun. Times are turned
 * into local seconds (days since 1970 × 86400 + second of day), so all comparisons happen on one
 * integer line. Saves compare the window's list with m_savedBytes, the list as last read or
 * written, and merge it with the file as it is now. StartTask sets m_lastTick and the timer, each
 * Tick looks for a ticked entry due in (m_lastTick, now], and m_firedDay keeps each time of day to
 * one firing per calendar day.
 */
#include "scheduler/scheduled_start.h"

#include <algorithm>

#include "core/charset.h"
#include "core/format_now.h"
#include "run/run_controller.h"
#include "scheduler/scheduler_texts.h"
#include "settings/config_store.h"

namespace {

constexpr std::int64_t kDay = 86400;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // January and February count as months of the previous year, so a leap day comes last and doy
    // counts from March 1. For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080,
    // and 584388 + 135080 − 719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The local wall clock as one count of seconds, so that "the second of day s on day d"
// is d × 86400 + s whatever the time zone.
std::int64_t LocalSeconds(clock_::WallTime when) {
    const LocalTime t = ToLocalTime(when);
    return DaysFromCivil(t.year, t.month, t.day) * kDay + t.hour * 3600 + t.minute * 60 + t.second;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Rounds toward negative infinity. FloorDiv(-1, 86400) is -1 where plain division gives 0, so
    // a second before 1970 still falls on day -1.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

const SchedulerTexts& T() {
    return SchedulerText();
}

const std::string& BasicSection() {
    // Section and key names are converted to GBK once, on first use, and then kept.
    static const std::string name = charset::Utf8ToGbk("基本配置");
    return name;
}
const std::string& AutoStartKey() {
    static const std::string name = charset::Utf8ToGbk("自动开启计划任务");
    return name;
}

}  // namespace

SchedulerRun RunThrough(RunController& controller) {
    // Both lambdas hold the controller by reference, so it must outlive the returned SchedulerRun.
    return {[&controller] { return controller.IsRunning(); },
            [&controller] { controller.StartOrStop(RunOrigin::Scheduler); }};
}

bool ReadAutoStart(ConfigStore& store, bool fallback) {
    store.SelectSection(BasicSection());
    return store.ReadLogical(AutoStartKey(), fallback);
}

bool SaveAutoStart(ConfigStore& store, bool on) {
    store.SelectSection(BasicSection());
    return store.WriteLogical(AutoStartKey(), on);
}

ScheduledStart::ScheduledStart(SchedulerView& view, std::string timePointPath, SchedulerRun run,
                               ConfigStore* store)
    : m_view(view), m_path(std::move(timePointPath)), m_run(std::move(run)), m_store(store) {}

void ScheduledStart::Created() {
    ReloadFromFile();
    // The checkbox's present state is passed as the fallback for ReadAutoStart.
    if (m_store) m_view.SetAutoStartChecked(ReadAutoStart(*m_store, m_view.AutoStartChecked()));
}

void ScheduledStart::ReloadFromFile() {
    const TimePointList entries = ReadTimePointFile(m_path);
    // Keeps the list as read in its formatted form; saves compare the window's list against these
    // bytes to see whether anything was edited.
    m_savedBytes = FormatTimePoints(entries);
    ShowEntries(entries);
}

void ScheduledStart::ShowEntries(const TimePointList& entries) {
    m_view.ClearEntries();
    for (const TimePoint& entry : entries) m_view.AppendEntry(entry);
}

bool ScheduledStart::SaveTimePoints(bool report) {
    const TimePointList mine = m_view.Entries();
    // Unchanged since the last read or write: the file may hold points another writer
    // (qingluan-cli schedule add) put there since, which a rewrite would drop.
    if (FormatTimePoints(mine) == m_savedBytes) return true;
    const TimePointList merged =
        MergeTimePoints(ParseTimePoints(m_savedBytes), mine, ReadTimePointFile(m_path));
    std::string error;
    // On failure m_savedBytes stays unchanged, so a later save still sees the edits and tries
    // again.
    if (!WriteTimePointFile(m_path, merged, &error)) {
        if (report) m_view.ShowMessage(T().saveFailed + charset::Utf8ToGbk(error));
        return false;
    }
    m_savedBytes = FormatTimePoints(merged);
    // The view is redrawn only when the merge brought in something the window's list lacked.
    if (merged != mine) ShowEntries(merged);
    return true;
}

bool ScheduledStart::SaveIfChanged(bool report) {
    // Short-circuits: an unchanged list returns true without calling SaveTimePoints.
    return FormatTimePoints(m_view.Entries()) == m_savedBytes || SaveTimePoints(report);
}

void ScheduledStart::ReadNowClicked() {
    m_view.SetTimeText(FormatNow(TimeFormat::Time));
}

void ScheduledStart::AddClicked() {
    m_view.AppendEntry({m_view.TimeText(), 0, true});
}

void ScheduledStart::ModifyClicked() {
    const std::int32_t row = m_view.SelectedRow();
    if (row < 0) return;
    m_view.SetEntryText(row, m_view.TimeText());
}

void ScheduledStart::DeleteClicked() {
    const std::int32_t row = m_view.SelectedRow();
    if (row < 0) return;
    m_view.RemoveEntry(row);
    const TimePointList entries = m_view.Entries();
    if (entries.empty()) return;
    // Selects the row that moved into the deleted one's place, or the new last row. Deleting row 3
    // of rows 0–3 leaves three rows, and min(3, 2) selects row 2.
    const std::int32_t next = std::min(row, static_cast<std::int32_t>(entries.size()) - 1);
    m_view.SelectRow(next);
    m_view.SetTimeText(entries[static_cast<std::size_t>(next)].text);
}

void ScheduledStart::ClearClicked() {
    if (m_view.AskOkCancel(T().askClear)) m_view.ClearEntries();
}

void ScheduledStart::TaskButtonClicked() {
    // The task's state is read from the button's caption: the start caption means the task is
    // stopped.
    if (m_view.TaskCaption() == T().startTask)
        StartTask();
    else
        StopTask();
}

void ScheduledStart::AutoStartClicked() {
    if (m_store) SaveAutoStart(*m_store, m_view.AutoStartChecked());
}

void ScheduledStart::UsageClicked() {
    m_view.ShowMessage(T().usageText);
}

void ScheduledStart::SelectionChanged() {
    const std::int32_t row = m_view.SelectedRow();
    const TimePointList entries = m_view.Entries();
    if (row >= 0 && static_cast<std::size_t>(row) < entries.size())
        m_view.SetTimeText(entries[static_cast<std::size_t>(row)].text);
}

void ScheduledStart::StartTask() {
    SaveTimePoints();
    // The start counts as the previous tick: a point between it and the first tick fires.
    m_lastTick = LocalSeconds(clock_::Now());
    m_view.SetTaskCaption(T().stopTask);
    m_view.SetTimerPeriod(1000);
}

void ScheduledStart::StopTask() {
    // Only the caption changes here; the timer keeps running until Tick sees a caption other than
    // stopTask.
    m_view.SetTaskCaption(T().stopping);
}

bool ScheduledStart::AutoStart() {
    if (!m_view.AutoStartChecked() || TaskActive()) return false;
    StartTask();
    return true;
}

bool ScheduledStart::CloseAsked() {
    SaveTimePoints();
    return TaskActive();
}

void ScheduledStart::Tick() {
    // A stop was asked: this tick ends the task, and still checks the points once.
    if (m_view.TaskCaption() != T().stopTask) {
        m_view.SetTaskCaption(T().startTask);
        m_view.SetUsageCaption(T().usage);
        // A period of 0 makes TaskActive false, but the rest of this tick still runs.
        m_view.SetTimerPeriod(0);
    }
    const clock_::WallTime now = clock_::Now();
    m_view.SetTimeText(FormatNow(TimeFormat::Time, now));
    const std::int64_t second = LocalSeconds(now);
    // With no earlier tick, the interval is just the current second.
    const std::int64_t after = m_lastTick.value_or(second - 1);
    m_lastTick = second;
    const TimePointList entries = m_view.Entries();
    const std::int32_t due = DueEntry(entries, after, second);
    if (due >= 0) Fire(entries[static_cast<std::size_t>(due)]);
}

std::int32_t ScheduledStart::DueEntry(const TimePointList& entries, std::int64_t after,
                                      std::int64_t now) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].ticked) continue;
        const auto ofDay = SecondOfDay(entries[i].text);
        if (!ofDay) continue;
        // The latest moment of that time of day at or before now.
        const std::int64_t today = FloorDiv(now, kDay);
        std::int64_t moment = today * kDay + *ofDay;
        // For example, at 08:00 a 09:00 entry moves back to yesterday's 09:00, which lies at or
        // before `after` once the task has been running.
        if (moment > now) moment -= kDay;
        if (moment <= after) continue;
        const std::int64_t day = FloorDiv(moment, kDay);
        const auto fired = m_firedDay.find(*ofDay);
        // A clock set back within the same day finds this time of day already fired.
        if (fired != m_firedDay.end() && fired->second >= day) continue;
        // Taken for the day even when a run is going on: passed over, not postponed.
        m_firedDay[*ofDay] = day;
        if (m_run.isRunning()) continue;
        return static_cast<std::int32_t>(i);
    }
    return -1;
}

void ScheduledStart::Fire(const TimePoint& entry) {
    m_view.SetUsageCaption(T().fired + entry.text);
    m_view.Beep();
    m_run.start();
    // Points that came while the run went on are passed over, also when no tick arrived
    // during it.
    m_lastTick = std::max(m_lastTick.value_or(0), LocalSeconds(clock_::Now()));
}

std::optional<ScheduledStart::Next> ScheduledStart::NextTimePoint(clock_::WallTime now) const {
    const std::int64_t second = LocalSeconds(now);
    const TimePointList entries = m_view.Entries();
    std::optional<Next> next;
    std::int64_t best = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].ticked) continue;
        const auto ofDay = SecondOfDay(entries[i].text);
        if (!ofDay) continue;
        std::int64_t moment = FloorDiv(second, kDay) * kDay + *ofDay;
        const auto fired = m_firedDay.find(*ofDay);
        // A time already passed today, or already fired today, moves to tomorrow. At 10:00, a
        // 09:00 entry comes tomorrow and an unfired 11:00 entry comes today.
        if (moment <= second ||
            (fired != m_firedDay.end() && fired->second >= FloorDiv(moment, kDay)))
            moment += kDay;
        // On equal moments the earlier row is kept.
        if (next && moment >= best) continue;
        best = moment;
        const auto whole = std::chrono::floor<std::chrono::seconds>(now);
        // `now` is floored to whole seconds before the offset is added, so `when` falls exactly on
        // the point's second.
        next = Next{static_cast<std::int32_t>(i), entries[i].text,
                    whole + std::chrono::seconds(moment - second)};
    }
    return next;
}
