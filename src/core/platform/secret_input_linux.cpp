#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "core/platform/secret_input.h"

namespace platform {
namespace {

// The terminal's settings while the typing is hidden, for a signal handler to put back.
termios g_saved{};
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_previous[sizeof kEndingSignals / sizeof kEndingSignals[0]];

// Ctrl-C (or another signal that ends the program) at the prompt: the echo comes back
// first, then the signal does what it would have done without us. tcsetattr, sigaction
// and raise are async-signal-safe.
extern "C" void RestoreEchoAndResend(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
}

void GuardEcho(bool on) {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (on) {
            struct sigaction guard {};
            guard.sa_handler = RestoreEchoAndResend;
            sigemptyset(&guard.sa_mask);
            ::sigaction(kEndingSignals[i], &guard, &g_previous[i]);
        } else {
            ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
        }
    }
}

}  // namespace

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    const bool quiet = terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fputs(prompt.c_str(), stderr);
        std::fflush(stderr);
    }
    if (quiet) {
        g_saved = saved;
        GuardEcho(true);
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        silent.c_lflag |= ECHONL;  // the Enter still shows, so the next line starts fresh
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line)) || !line.empty();
    if (quiet) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        GuardEcho(false);
    }
    if (!read) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace platform
