#include "core/platform/command_line.h"
#include "core/platform/windows_api.h"
// after <windows.h>, which it needs
#include <shellapi.h>
// _setmode
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>

namespace platform {
namespace {

std::string Utf8(const wchar_t* wide) {
    const int size = static_cast<int>(std::wcslen(wide));
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide, size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
    return out;
}

void UseUtf8Console() {
    ::SetConsoleOutputCP(CP_UTF8);
    // The same bytes as on Linux: in text mode every "\n" became "\r\n", so a CR LF the
    // program writes on purpose (a text's own line ends) came out as CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool UseParentConsole() {
    // Output already going to a file, a pipe or a console keeps its way.
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && ::GetFileType(out) != FILE_TYPE_UNKNOWN) return false;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    if (!std::freopen("CONOUT$", "w", stdout) || !std::freopen("CONOUT$", "w", stderr)) {
        ::FreeConsole();
        return false;
    }
    UseUtf8Console();
    return true;
}

void ReleaseParentConsole() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::FreeConsole();
}

}  // namespace platform
