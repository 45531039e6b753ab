/*
 * Checks that a settings save killed at a random moment leaves the file holding either all of the
 * old bytes or all of the new bytes. The test saves 1000 "old" sites as a baseline. It times one
 * save of the "new" sites, then runs 20 rounds. Each round resets the file to the old bytes,
 * starts a process that saves the new list in a loop, kills it after 0.4 to 1.6 times the measured
 * save time, and compares the file. On POSIX the saver is a fork; on Windows it is this program
 * started again, which reports through a marker file that it has begun.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include "core/platform/windows_api.h"
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "settings/settings_file.h"
#include "settings/site_records.h"
#include "settings_test_support.h"

namespace {

// Every record embeds version in its 密码 and 标签数据, so "old" and "new" lists give different bytes;
// 1000 records make one save take measurable time.
SiteList Sites(const std::string& version) {
    SiteList sites(1000);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        sites[i].域名 = "blog" + std::to_string(i) + ".example";
        sites[i].用户 = "admin";
        sites[i].密码 = version + std::to_string(i);
        sites[i].标签数据 = version + "\r\ntag";
    }
    return sites;
}

// The old bytes are written first so the save replaces existing content; with old empty this
// produces the baseline file.
std::string SaveOver(const std::string& file, const std::string& old, const SiteList& sites) {
    WriteFile(file, old);
    ConfigStore store;
    store.Bind(file);
    SaveAllSettings(store, BasicSettings{}, sites, 0);
    return ReadFile(file);
}

#ifdef _WIN32
// Windows cannot fork: the saver is this test program started again with the file in
// kSaveLoopVariable, running this test, which then saves until it is killed.
constexpr const char* kSaveLoopVariable = "QINGLUAN_TEST_SAVE_LOOP";

struct Saver {
    PROCESS_INFORMATION process{};
    bool started = false;
};

// The variable is set only around CreateProcessW, which inherits this process's environment, so
// only the child sees it; the gtest filter makes the child run just this test.
Saver StartSaver(const std::string& file) {
    wchar_t program[MAX_PATH];
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command =
        L"\"" + std::wstring(program) +
        L"\" --gtest_filter=SettingsReliability.KilledGlobalSaveLeavesOldOrNewBytes";
    test_env::SetVariable(kSaveLoopVariable, file);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    Saver saver;
    saver.started =
        ::CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                         nullptr, nullptr, &startup, &saver.process) != 0;
    test_env::UnsetVariable(kSaveLoopVariable);
    return saver;
}
#endif

// A global save killed at random moments leaves exactly the old or the new bytes.
TEST(SettingsReliability, KilledGlobalSaveLeavesOldOrNewBytes) {
#ifdef _WIN32
    // Set only in the child: it writes the marker, then saves forever and never returns, leaving
    // the parent to end it.
    if (const char* target = std::getenv(kSaveLoopVariable)) {
        const SiteList next = Sites("new");
        ConfigStore store;
        store.Bind(target);
        WriteFile(std::string(target) + ".started", "");
        for (;;) SaveAllSettings(store, BasicSettings{}, next, 0);
    }
#endif
    TempFolder folder;
    const std::string file = folder / "s.ini";
    const std::string old = SaveOver(file, "", Sites("old"));
    const SiteList next = Sites("new");
    const auto start = std::chrono::steady_clock::now();
    // Times one save over the old bytes; every kill delay below is a fraction of this duration.
    const std::string fresh = SaveOver(file, old, next);
    const auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    // If both states had equal bytes the final check could not tell a completed save from an
    // untouched file.
    ASSERT_NE(old, fresh);

    constexpr int kRounds = 20;
    // A fixed seed repeats the same sequence of kill fractions on every run.
    std::mt19937 random(42);
    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each round starts from the old bytes, so finding them means no save had replaced the
        // file yet.
        WriteFile(file, old);
#ifdef _WIN32
        // A process starts slowly on Windows: the kill is timed from the saver's first
        // words, a marker file written just before it starts saving.
        const std::string started = file + ".started";
        std::filesystem::remove(started);
        Saver saver = StartSaver(file);
        ASSERT_TRUE(saver.started);
        // Waits at most 2000 × 5 ms, about 10 s, for the marker.
        for (int wait = 0; wait < 2000 && !std::filesystem::exists(started); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // at lies in [0.4, 1.6); with saveUs 20000 and a draw of 0.5, at is 1.0 and the kill comes
        // 20000 µs after the marker.
        const double at = 0.4 + 1.2 * std::uniform_real_distribution<double>()(random);
        std::this_thread::sleep_for(
            std::chrono::microseconds(static_cast<std::int64_t>(static_cast<double>(saveUs) * at)));
        ::TerminateProcess(saver.process.hProcess, 9);
        ::WaitForSingleObject(saver.process.hProcess, INFINITE);
        ::CloseHandle(saver.process.hThread);
        ::CloseHandle(saver.process.hProcess);
#else
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves this branch only through SIGKILL, so it never runs the rest of the
        // test.
        if (child == 0) {
            ConfigStore store;
            store.Bind(file);
            // Saving again writes the same new bytes; repeating makes more kills land
            // while the file is being written.
            for (;;) SaveAllSettings(store, BasicSettings{}, next, 0);
        }
        const double at = 0.4 + 1.2 * std::uniform_real_distribution<double>()(random);
        usleep(static_cast<useconds_t>(static_cast<double>(saveUs) * at));
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child ensures it no longer writes before the file is read.
        waitpid(child, &status, 0);
#endif
        const std::string now = ReadFile(file);
        // Any content other than the two known versions is reported as torn, with its size.
        ASSERT_TRUE(now == old || now == fresh)
            << "round " << round << ": torn file of " << now.size() << " bytes";
        (now == old ? sawOld : sawNew)++;
    }
    // Counts show whether the kills landed both before and after the file was replaced.
    std::printf("old %d, new %d of %d killed saves\n", sawOld, sawNew, kRounds);
}

}  // namespace
