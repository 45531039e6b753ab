#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/platform/files.h"
#include "core/platform/paths.h"

namespace platform {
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

// A folder of the system's own programs: writable for root, yet an installed program's
// settings (every site's password) do not belong there, nor would removing the package
// take them away.
bool SystemProgramFolder(const std::string& folder) {
    for (const char* prefix : {"/usr/", "/bin", "/sbin"}) {
        const std::string_view p(prefix);
        if (folder.compare(0, p.size(), p) == 0 &&
            (p.back() == '/' || folder.size() == p.size() || folder[p.size()] == '/'))
            return true;
    }
    return false;
}

}  // namespace

std::string DefaultDataFolder(std::string_view settingsFileName) {
    return DefaultDataFolderFor(ProgramFolder(), settingsFileName);
}

std::string DefaultDataFolderFor(std::string_view programFolder,
                                 std::string_view settingsFileName) {
    const std::string program(programFolder);
    if (FileExists(JoinPath(program, settingsFileName)) ||
        (!SystemProgramFolder(NativePath(program)) &&
         ::access(NativePath(program).c_str(), W_OK) == 0))
        return program;
    const auto base = UserDataBase();
    if (base.empty()) return program;
    const auto folder = base / "qingluan";
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    // The passwords' folder: the owner's alone from the start, whatever the umask.
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && !std::filesystem::is_directory(folder, ec))
        return program;
    const auto gbk = GbkPath(folder);
    return gbk ? *gbk : program;
}

}  // namespace platform
