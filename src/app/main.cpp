// qingluan: the main window of the site-group updater.
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/screenshots.h"
#include "core/charset.h"
#include "core/platform/command_line.h"
#include "core/platform/core_dumps.h"
#include "core/platform/file_owner.h"
#include "core/platform/files.h"
#include "core/platform/paths.h"
#include "qingluan_version.h"
#include "settings/settings_file.h"

namespace {

const char* const kUsage =
    "usage: qingluan [--settings FILE] [--demo]\n"
    "  --settings FILE  the settings file, and with it the data folder (default:\n"
    "                   岚舟·青鸾助手.ini beside the program)\n"
    "  --demo           how to watch a whole update without a display\n";

const char* const kDemoHint =
    "qingluan: the demo runs a whole site-group update without a display: bash scripts/run --demo "
    "(or bash scripts/demo BUILD_DIR)\n";

struct Arguments {
    std::string settings;  // UTF-8, empty for the default
    bool demo = false;
    std::string screenshots;  // hidden: the picture script's output folder
};

// 0 to go on, otherwise the exit code (1 + 1 for a usage error). The arguments are UTF-8
// (on Windows taken from the wide command line, so a GBK path survives any code page).
int Parse(const std::vector<std::string>& argv, Arguments& out) {
    const std::size_t argc = argv.size();
    for (std::size_t i = 1; i < argc; ++i) {
        const std::string& arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--settings") {
            if (!value(out.settings)) return std::fputs(kUsage, stderr), 2;
        } else if (arg.rfind("--settings=", 0) == 0) {
            out.settings = arg.substr(11);
        } else if (arg == "--screenshots") {
            if (!value(out.screenshots)) return std::fputs(kUsage, stderr), 2;
        } else if (arg == "--demo") {
            out.demo = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return -1;
        } else if (arg == "--version") {
            std::puts("qingluan " QINGLUAN_VERSION);
            return -1;
        } else if (arg.rfind("-", 0) == 0 && arg.rfind("-platform", 0) != 0) {
            std::fprintf(stderr, "qingluan: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    return 0;
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

// The settings file and the data folder: --settings names both; otherwise the file sits
// beside the program, unless that folder cannot be written and holds none (an installed
// program), in which case the user's data folder holds it (platform::DefaultDataFolder).
bool BindSettings(const std::string& settingsUtf8) {
    std::string path;
    if (!settingsUtf8.empty()) {
        const auto gbk = charset::Utf8ToGbkStrict(settingsUtf8);
        if (!gbk) {
            std::fprintf(stderr, "qingluan: the settings path has characters outside GBK: %s\n",
                         settingsUtf8.c_str());
            return false;
        }
        const std::string folder = platform::ParentFolder(*gbk);
        platform::SetDataFolder(folder.empty() ? std::string(".") : folder);
        path = *gbk;
    } else {
        // The rule qingluan-cli and the scheduled-start service follow too.
        platform::SetDataFolder(platform::DefaultDataFolder(ProgramTitle() + ".ini"));
        path = SettingsFilePath();
    }
    // Run as another user (root on a user's file), the run lock, the journal and the logs
    // would become that user's and lock the owner out of every later run.
    if (const std::string owner = platform::ForeignOwner(path); !owner.empty()) {
        const std::string utf8Path = charset::GbkToUtf8(path);
        std::fprintf(stderr, "qingluan: %s belongs to %s: run qingluan as that user\n",
                     utf8Path.c_str(), owner.c_str());
        QMessageBox::critical(
            nullptr, QStringLiteral("岚舟："),
            QStringLiteral("设置文件 %1 属于用户 %2，请以该用户的身份运行本程序："
                           "以其他用户运行留下的运行锁、发布记录和日志会使该用户"
                           "以后无法再运行。")
                .arg(QString::fromStdString(utf8Path), QString::fromStdString(owner)));
        return false;
    }
    SettingsStore().Bind(path);
    return true;
}

#ifndef _WIN32
// A termination signal closes the program as a "yes" to the close query: the handler only
// writes a byte; the event loop reads it and runs the close.
int g_signalPipe[2] = {-1, -1};

extern "C" void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

bool InstallSignalPipe() {
    if (::pipe(g_signalPipe) != 0) return false;
    for (const int fd : g_signalPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return true;
}

void WatchSignals(MainWindow& window) {
    if (g_signalPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char bytes[16];
        [[maybe_unused]] const auto got = ::read(g_signalPipe[0], bytes, sizeof bytes);
        window.CloseQuery(false);
    });
}
#endif

}  // namespace

int main(int argc, char** argv) {
    platform::DisableCoreDumps();  // every site's password is in memory
    Arguments args;
    const bool console = platform::UseParentConsole();
    if (const int code = Parse(platform::Utf8Arguments(argc, argv), args))
        return code < 0 ? 0 : code;
    if (args.demo) {
        std::fputs(kDemoHint, stdout);
        return 0;
    }
    if (console) platform::ReleaseParentConsole();
    if (!HasDisplay()) {
        std::fputs("qingluan: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n", stderr);
        std::fputs(kDemoHint, stderr);
        return 1;
    }
#ifndef _WIN32
    // Before anything that takes time, so a signal that comes early still closes in order.
    InstallSignalPipe();
#endif

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qingluan"));
    // No application display name: X11 would append it to every caption
    // ("岚舟·青鸾助手 v1.1.0.0 — 岚舟·青鸾助手"), and each window's caption is its own.
    // Hiding the window to the notification area is no exit: only the close query ends.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!BindSettings(args.settings)) return 2;  // a usage error, or another user's file
    SettingsStore().SetWarningHandler([](const std::string& message, const std::string& detail) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("岚舟："), Q(message));
        box.setDetailedText(Q(detail));
        box.exec();
    });

    MainWindow window(SettingsStore());
#ifndef _WIN32
    WatchSignals(window);
#endif
    window.show();
    if (!args.screenshots.empty())
        return RunScreenshots(window, QString::fromStdString(args.screenshots));
    return app.exec();
}
