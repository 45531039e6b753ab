/*
 * Keeps the run's log in two places at once: lines in a GBK text file under the data folder's log
 * folder, named after the run's start time, and rows in the host's view posted through the
 * UiRelay. WriteLogRow writes the file line and queues the view row under one mutex, so both keep
 * the same order across threads. OpenRunLog starts each run, and WriteRunSummary ends it by
 * enabling the site rows again, writing the per-site table and closing the file. FormatDuration
 * turns milliseconds into one number with the largest fitting unit.
 */
#include "run/run_log.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/charset.h"
#include "core/clock.h"
#include "core/events.h"
#include "core/format_now.h"
#include "core/gbk_text.h"
#include "core/number_text.h"
#include "core/platform/files.h"
#include "core/platform/paths.h"
#include "core/shown_name.h"
#include "run/run_host.h"
#include "run/run_texts.h"
#include "run/ui_relay.h"

namespace {

// Two decimals at most, no trailing zeros or point.
std::string TwoDecimals(double value) {
    // "%.2f" then trimming: 2.50 gives "2.5", 3.00 gives "3", and -0.001 prints "-0.00", trims to
    // "-0" and becomes "0".
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    if (out == "-0") out = "0";
    return out;
}

// Below only when the value is less than the limit by more than 1e-7, so a value equal to the
// limit moves on to the next unit.
bool Below(double value, double limit) {
    return value < limit - 0.0000001;
}

}  // namespace

// 90000 ms is 90 s, which is not below 60, so 1.5 minutes gives "1.5" and the minutes unit;
// 5400000 ms gives 1.5 hours. Months are counted as 30 days, and years as 12 such months.
std::string FormatDuration(std::int64_t d) {
    const RunTexts& t = Texts();
    if (d < 1000) return std::to_string(d) + t.millis;
    const double s = static_cast<double>(d) / 1000.0;
    if (Below(s, 60)) return TwoDecimals(s) + t.seconds;
    const double m = s / 60;
    if (Below(m, 60)) return TwoDecimals(m) + t.minutes;
    const double h = m / 60;
    if (Below(h, 24)) return TwoDecimals(h) + t.hours;
    const double days = h / 24;
    if (Below(days, 30)) return TwoDecimals(days) + t.days;
    const double months = days / 30;
    if (Below(months, 12)) return TwoDecimals(months) + t.months;
    return TwoDecimals(months / 12) + t.years;
}

std::int32_t SiteQuota(const SiteConfig& site, const BasicSettings& settings) {
    return settings.启用全局更新数量 ? TextToInt(settings.全局更新数量) : site.更新数量;
}

RunLog::RunLog(const SiteList& sites, RunHost& host, UiRelay& ui)
    : m_sites(sites), m_host(host), m_ui(ui) {}

void RunLog::OpenRunLog() {
    // The colons of the time become '-' in the file name.
    std::string name = FormatNow(TimeFormat::DateTime);
    for (char& c : name)
        if (c == ':') c = '-';
    static const std::string folderName = charset::Utf8ToGbk("日志");
    const std::string folder = platform::JoinPath(platform::DataFolder(), folderName);
    std::string path = platform::JoinPath(folder, name + ".txt");
    {
        std::lock_guard lock(m_mutex);
        // The previous run's file is closed, and clear() resets the stream flags so a failed
        // earlier open does not spoil this one.
        if (m_file.is_open()) m_file.close();
        m_file.clear();
        // A folder or file that cannot be made drops the file lines; the view goes on.
        if (platform::CreateFolders(folder)) {
            // Two runs in the same second share the name: the second one adds to the file
            // instead of wiping the first one's log.
            std::error_code ec;
            // A missing file sets ec; in that case no blank separator line is written.
            const auto existing = std::filesystem::file_size(platform::NativePath(path), ec);
            // The rows name every site and its user: not for other local users.
            platform::CreateOwnerOnlyFile(path);
            m_file.open(platform::NativePath(path), std::ios::binary | std::ios::app);
            if (m_file.is_open() && !ec && existing > 0) m_file << "\r\n";
        }
        // The path is kept even when the file could not be made; LocateLogFile checks that the
        // file exists.
        m_path = path;
    }
    const std::string caption = Texts().locatePrefix + platform::FileNameOf(path);
    // Posted, so the host calls run on the thread that drains the relay.
    m_ui.Post([this, caption] {
        m_host.SetLocateCaption(caption);
        m_host.ClearLogView();
    });
}

std::string RunLog::SiteText(std::int32_t site) const {
    if (site == 0) return Texts().globalSite;
    if (site < 1 || static_cast<std::size_t>(site) > m_sites.size()) return {};
    const SiteConfig& config = m_sites[static_cast<std::size_t>(site) - 1];
    return config.域名 + "(" + config.用户 + ")";
}

void RunLog::WriteLogRow(const std::string& message, std::int32_t site) {
    // Rows carry file names and titles from the article folder: a line end in one must
    // not forge rows in the view, the file or the terminal.
    const std::string text = ShownName(gbk::UntilZero(message));
    std::lock_guard lock(m_mutex);
    const std::string time = FormatNow(TimeFormat::Time);
    const std::string siteText = ShownName(SiteText(site));
    if (m_file.is_open()) {
        const std::string line =
            text.empty() ? std::string(35, '-') : time + "\t" + siteText + "\t" + text;
        m_file << line << "\r\n";
        m_file.flush();
    }
    // Queued under the same lock, so the view gets rows in the order of the file.
    m_ui.Post([this, time, siteText, text] { m_host.AppendLogRow(time, siteText, text); });
}

void RunLog::WriteRunSummary(std::int32_t totalPosted, std::int64_t startTick,
                             const BasicSettings& settings, std::int32_t totalForReview) {
    const RunTexts& t = Texts();
    // These undo the greying that StartPhase did for unchecked rows.
    for (std::size_t i = 0; i < m_sites.size(); ++i)
        m_ui.Post([this, i] { m_host.SetSiteRowEnabled(static_cast<std::int32_t>(i + 1), true); });
    WriteLogRow(t.runEnd + FormatNow(TimeFormat::DateTime), 0);
    WriteLogRow(t.tableHead, 0);
    for (std::size_t i = 0; i < m_sites.size(); ++i) {
        const SiteConfig& site = m_sites[i];
        if (!site.启用) continue;
        const std::int32_t quota = SiteQuota(site, settings);
        // With no quota the read count stands in: quota 0 and 12 articles read shows 12 as both
        // the set figure and the read figure.
        const std::int32_t shown = quota > 0 ? quota : site.run.articlesRead;
        WriteLogRow(t.summaryPosted + std::to_string(site.run.posted) + t.summaryQuota +
                        std::to_string(shown) + t.summaryRead +
                        std::to_string(site.run.articlesRead) + t.summaryRight,
                    static_cast<std::int32_t>(i + 1));
        // Pumped after each site, so a long table keeps the window responsive and the view up to
        // date.
        PumpEvents();
        m_ui.Drain();
    }
    if (totalForReview > 0)
        WriteLogRow(t.reviewTotalLeft + std::to_string(totalForReview) + t.reviewTotalRight, 0);
    WriteLogRow(t.totalLeft + std::to_string(totalPosted) + t.totalMiddle +
                    FormatDuration(clock_::TickMs() - startTick),
                0);
    std::lock_guard lock(m_mutex);
    // Closed under the lock; later rows still reach the view but no longer reach the file.
    if (m_file.is_open()) m_file.close();
}

void RunLog::ToggleLogWindow() {
    // The caption is the state: it decides whether the window is shown or hidden.
    if (m_host.ViewLogCaption() == Texts().viewLog) {
        m_host.SetLogWindowVisible(true);
        m_host.SetViewLogCaption(Texts().closeLog);
        m_host.BringLogToFront();
    } else {
        m_host.SetLogWindowVisible(false);
        m_host.SetViewLogCaption(Texts().viewLog);
    }
}

void RunLog::LocateLogFile() {
    const std::string path = FilePath();
    // Nothing happens before the first run or when the file is gone.
    if (!path.empty() && platform::FileExists(path)) m_host.RevealFile(path);
}

std::string RunLog::FilePath() const {
    std::lock_guard lock(m_mutex);
    return m_path;
}
