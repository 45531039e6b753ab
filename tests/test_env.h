#pragma once

// What tests need from the system, spelled once for Linux and Windows: the process's id,
// environment variables (Windows has no setenv), and paths from UTF-8 names.

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace test_env {

// Whether files carry Unix permission bits. Windows has none: a user's files are kept
// private by the access list of the folder they are in.
#ifdef _WIN32
inline constexpr bool kFileModes = false;
#else
inline constexpr bool kFileModes = true;
#endif

// What the program puts between a folder and a name.
#ifdef _WIN32
inline constexpr const char* kSeparator = "\\";
#else
inline constexpr const char* kSeparator = "/";
#endif

// A path as the program spells it; '/' is never part of a GBK character.
inline std::string NativeSeparators(std::string path) {
    for (char& c : path)
        if (c == '/') c = kSeparator[0];
    return path;
}

inline int ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(::getpid());
#endif
}

inline void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

// On Windows an empty value removes the variable.
inline void UnsetVariable(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

// A new empty folder of the test's own under the system's temporary folder.
inline std::string MakeTempFolder() {
    const std::string base = (std::filesystem::temp_directory_path() / "qingluan-").string();
#ifdef _WIN32
    // No mkdtemp: a name of the process and a counter, skipping any left by an earlier
    // process of the same id (Wine hands out the same few ids again and again).
    static std::atomic<unsigned> counter{0};
    for (;;) {
        std::string path = base + std::to_string(ProcessId()) + "-" + std::to_string(++counter);
        if (std::filesystem::create_directory(path)) return path;
    }
#else
    std::string pattern = base + "XXXXXX";
    return ::mkdtemp(pattern.data());
#endif
}

// A path from a UTF-8 name. A plain std::string is read in the system's code page on
// Windows, which would give a Chinese file name as mojibake.
inline std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace test_env
