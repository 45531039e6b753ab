#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "core/platform/data_folder.h"

namespace platform::data_folder {
namespace {

// $XDG_DATA_HOME when it is an absolute path (the base directory rules ignore a relative
// one), else ~/.local/share; empty without a home.
std::filesystem::path UserDataBase() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".local" / "share";
    return {};
}

}  // namespace

bool IsSystemProgramFolder(const std::filesystem::path& folder) {
    const std::string& text = folder.native();
    for (const char* prefix : {"/usr/", "/bin", "/sbin"}) {
        const std::string_view p(prefix);
        if (text.compare(0, p.size(), p) == 0 &&
            (p.back() == '/' || text.size() == p.size() || text[p.size()] == '/'))
            return true;
    }
    return false;
}

namespace {

bool WritableByOthers(const struct stat& st) {
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

bool IsUsersOwn(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == ::geteuid() && !WritableByOthers(st) && ::access(folder.c_str(), W_OK) == 0;
}

bool KeptFromOthers(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return (st.st_uid == ::geteuid() || st.st_uid == 0) && !WritableByOthers(st);
}

std::filesystem::path UserFolder() {
    const auto base = UserDataBase();
    if (base.empty()) return {};
    const auto folder = base / "qingluan";
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    // The passwords' folder: the owner's alone from the start, whatever the umask; one
    // found open to others is closed, one of another user's is not taken.
    if (::mkdir(folder.c_str(), S_IRWXU) != 0) {
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            return {};
        if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(folder.c_str(), S_IRWXU) != 0)
            return {};
    }
    return folder;
}

}  // namespace platform::data_folder
