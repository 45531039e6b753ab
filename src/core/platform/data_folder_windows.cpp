#include <filesystem>
#include <string>

#include "core/platform/files.h"
#include "core/platform/paths.h"
#include "core/platform/windows_api.h"

namespace platform {
namespace {

// Whether this user may create files in the folder. Windows decides by the folder's
// access list, which neither the read-only attribute nor _waccess tells, so a file is
// tried: made new and gone again when its handle closes.
bool FolderWritable(const std::filesystem::path& folder) {
    const std::filesystem::path probe =
        folder / (L".qingluan-write-test-" + std::to_wstring(::GetCurrentProcessId()));
    const HANDLE file =
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

// The user's roaming application data folder (%APPDATA%); empty when unset.
std::filesystem::path UserDataBase() {
    std::wstring value(32768, L'\0');
    const DWORD n =
        ::GetEnvironmentVariableW(L"APPDATA", value.data(), static_cast<DWORD>(value.size()));
    if (n == 0 || n >= value.size()) return {};
    value.resize(n);
    return std::filesystem::path(value);
}

}  // namespace

std::string DefaultDataFolder(std::string_view settingsFileName) {
    return DefaultDataFolderFor(ProgramFolder(), settingsFileName);
}

// The folder a user unpacked the program into is the user's own: the settings stay
// beside the program. Installed under Program Files, which only administrators may write,
// they go to the user's AppData instead.
std::string DefaultDataFolderFor(std::string_view programFolder,
                                 std::string_view settingsFileName) {
    const std::string program(programFolder);
    if (FileExists(JoinPath(program, settingsFileName)) || FolderWritable(NativePath(program)))
        return program;
    const auto base = UserDataBase();
    if (base.empty()) return program;
    const auto folder = base / L"qingluan";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return program;
    const auto gbk = GbkPath(folder);
    return gbk ? *gbk : program;
}

}  // namespace platform
