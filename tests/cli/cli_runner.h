#pragma once

// Runs the built qingluan-cli as a user runs it, with its output captured in files of a
// test's own folder.

#ifdef _WIN32
#include "core/platform/windows_api.h"
#else
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_env.h"

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

#ifdef _WIN32
inline std::wstring Wide(const std::string& utf8) {
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// One argument as CommandLineToArgvW reads it back: quoted, a quote escaped, and the
// backslashes before a quote doubled.
inline std::wstring WindowsQuote(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

inline HANDLE InheritedFile(const std::filesystem::path& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         write ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
}
#endif

// The program with the arguments (UTF-8), stdin from `in` when given, stdout and stderr
// into files; its exit code, -1 when it did not exit by itself.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path* in, const std::filesystem::path& out,
                      const std::filesystem::path& err) {
#ifdef _WIN32
    // No shell between: CreateProcess with the files as the standard handles.
    std::wstring command = WindowsQuote(Wide(program));
    for (const auto& arg : args) command += L" " + WindowsQuote(Wide(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in ? InheritedFile(*in, false) : ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = InheritedFile(out, true);
    startup.hStdError = InheritedFile(err, true);
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &process) != 0;
    if (in) ::CloseHandle(startup.hStdInput);
    ::CloseHandle(startup.hStdOutput);
    ::CloseHandle(startup.hStdError);
    if (!started) return -1;
    DWORD code = 0;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    const bool exited = ::GetExitCodeProcess(process.hProcess, &code) != 0;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return exited ? static_cast<int>(code) : -1;
#else
    std::string command = ShellQuote(program);
    for (const auto& arg : args) command += " " + ShellQuote(arg);
    if (in) command += " <" + ShellQuote(in->string());
    command += " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

#ifdef _WIN32
inline const std::string kCliProgram = QINGLUAN_BINARY_DIR "/src/qingluan-cli.exe";
#else
inline const std::string kCliProgram = QINGLUAN_BINARY_DIR "/src/qingluan-cli";
#endif

// qingluan-cli <args…> as given; stdout and stderr land in workDir. With `input`, stdin
// reads it (from a file in workDir).
inline CliResult RunCliArgs(const std::filesystem::path& workDir,
                            const std::vector<std::string>& args,
                            const std::string* input = nullptr) {
    const auto inPath = workDir / "stdin";
    if (input) std::ofstream(inPath, std::ios::binary) << *input;
    const auto outPath = workDir / "stdout";
    const auto errPath = workDir / "stderr";
    CliResult result;
    result.exitCode = RunProgram(kCliProgram, args, input ? &inPath : nullptr, outPath, errPath);
    result.out = ReadAll(outPath);
    result.err = ReadAll(errPath);
    return result;
}

// qingluan-cli --settings <settings> <args…>; stdout and stderr land in workDir.
inline CliResult RunCli(const std::filesystem::path& workDir, const std::filesystem::path& settings,
                        const std::vector<std::string>& args, const std::string* input = nullptr) {
    std::vector<std::string> all = {"--settings", settings.string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunCliArgs(workDir, all, input);
}
