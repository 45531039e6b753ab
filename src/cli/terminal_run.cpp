#include "cli/terminal_run.h"

#include <cstdio>

#include "core/charset.h"
#include "core/clock.h"
#include "core/events.h"
#include "core/platform/files.h"
#include "run/shutdown_countdown.h"
#include "settings/config_store.h"
#include "settings/settings_file.h"
#include "settings/site_records.h"

namespace {

volatile std::sig_atomic_t g_signals = 0;

extern "C" void OnStopSignal(int signal) {
#ifdef _WIN32
    // Windows' C runtime resets the handler before calling it.
    std::signal(signal, OnStopSignal);
#else
    (void)signal;
#endif
    g_signals = g_signals + 1;
}

}  // namespace

void InstallStopSignals() {
#ifdef _WIN32
    // Ctrl+C and Ctrl+Break of the console; the C runtime calls the handler on a thread
    // of its own, which only counts.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGBREAK, OnStopSignal);
#else
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

std::sig_atomic_t StopSignalCount() {
    return g_signals;
}

void PrintLineNow(const std::string& gbk) {
    PrintGbkLine(gbk);
    std::fflush(stdout);
}

bool LoadRunInputs(const CliContext& context, RunInputs& inputs, int& exitCode) {
    if (!platform::FileExists(context.settingsPath)) {
        exitCode = CliFail("settings file not found: " + charset::GbkToUtf8(context.settingsPath));
        return false;
    }
    ConfigStore store;
    store.Bind(context.settingsPath, ConfigStore::BindMode::ReadOnly);
    if (!platform::ReadWholeFile(context.settingsPath) || !store.IsBound()) {
        exitCode =
            CliFail("cannot read the settings file: " + charset::GbkToUtf8(context.settingsPath));
        return false;
    }
    LoadBasicSettings(store, inputs.settings);
    inputs.sites.clear();
    // As at start-up: the stored row is selected when it lies inside the list.
    const std::int32_t row = LoadSiteRecords(store, inputs.sites);
    inputs.selectedRow = row >= 0 && static_cast<std::size_t>(row) < inputs.sites.size() ? row : -1;
    return true;
}

TerminalHost::TerminalHost(BasicSettings settings, const CliContext& context, const SiteList& sites)
    : HeadlessRunHost(std::move(settings), sites), m_context(context) {}

void TerminalHost::AppendLogRow(const std::string& time, const std::string& site,
                                const std::string& message) {
    PrintLineNow(time + "\t" + site + "\t" + message);
}

void TerminalHost::ShowCompletionMessage(const std::string& message) {
    PrintLineNow(message);
}

void TerminalHost::ShowRunRefused(const std::string& message) {
    std::fprintf(stderr, "qingluan-cli: %s\n", charset::GbkToUtf8(message).c_str());
}

// A run changes nothing that is saved, and its own mode and site choice stay its own:
// the closing save writes the file as it is now, so sites added, removed or edited by
// other commands during the run stay as they made them.
void TerminalHost::SaveAllSettings() {
    ConfigStore store;
    if (!store.Bind(m_context.settingsPath)) return;
    BasicSettings settings;
    LoadBasicSettings(store, settings);
    SiteList sites;
    const std::int32_t row = LoadSiteRecords(store, sites);
    ::SaveAllSettings(store, settings, sites,
                      row >= 0 && static_cast<std::size_t>(row) < sites.size() ? row : -1);
}

void TerminalHost::RunShutdownCountdown(ShutdownCountdown& countdown) {
    const std::sig_atomic_t seen = g_signals;
    PrintLineNow(ShutdownCountdown::Title());
    PrintLineNow(countdown.LabelText());
    while (countdown.TimerRunning()) {
        while (g_signals == seen && clock_::TickMs() < countdown.NextTickDueMs()) WaitMs(10);
        if (g_signals != seen) {
            PrintLineNow(countdown.StopClicked());
            return;
        }
        countdown.Tick([&] { PrintLineNow(countdown.LabelText()); });
    }
}
