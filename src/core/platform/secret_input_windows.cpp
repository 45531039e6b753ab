/*
 * Windows form of ReadSecretLine: on a console, echo is off while the line is read and the saved
 * mode is put back afterwards. The handle and mode are kept in globals because the control
 * handler, which receives no context, must restore them if Ctrl-C ends the program meanwhile.
 */
#include <cstdio>
#include <iostream>

#include "core/platform/secret_input.h"
#include "core/platform/windows_api.h"

namespace platform {
namespace {

HANDLE g_input = INVALID_HANDLE_VALUE;
DWORD g_savedMode = 0;

// Ctrl-C or Ctrl-Break at the prompt: the echo comes back before the default handler
// ends the program.
BOOL WINAPI RestoreEcho(DWORD) {
    ::SetConsoleMode(g_input, g_savedMode);
    // FALSE passes the event on, so the default handler still ends the program.
    return FALSE;
}

}  // namespace

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    // GetConsoleMode fails for a pipe or file, which is then read as it is, with no prompt.
    const bool console = ::GetConsoleMode(input, &saved) != 0;
    if (console) {
        std::fputs(prompt.c_str(), stderr);
        std::fflush(stderr);
        g_input = input;
        g_savedMode = saved;
        ::SetConsoleCtrlHandler(RestoreEcho, TRUE);
        ::SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    }
    std::string line;
    // A last line without a line end still counts: getline fails at end of input, but line holds
    // the text.
    const bool read = static_cast<bool>(std::getline(std::cin, line)) || !line.empty();
    if (console) {
        ::SetConsoleMode(input, saved);
        ::SetConsoleCtrlHandler(RestoreEcho, FALSE);
        // Echo was off, so the Enter never showed; this line end starts the next output on a new
        // row.
        std::fputs("\n", stderr);
    }
    if (!read) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace platform
