#include <cwchar>
#include <filesystem>
#include <string>

#include "core/platform/files.h"
#include "core/platform/paths.h"
#include "core/platform/windows_api.h"

namespace platform {
namespace {

// Creating a file is the only sure test: the folder's ACL, a read-only medium and the
// sharing of the folder all decide it. The probe removes itself when closed.
bool FolderWritable(const std::filesystem::path& folder) {
    const std::wstring probe =
        (folder / (L".qingluan-write-test-" + std::to_wstring(::GetCurrentProcessId()))).wstring();
    const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

std::filesystem::path Environment(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

// Program Files and the Windows folder: an administrator can write there, yet an
// installed program's settings (every site's password) do not belong to all users, nor
// would they be found again by the same user without administrator rights.
bool SystemProgramFolder(const std::filesystem::path& folder) {
    const std::wstring text = folder.lexically_normal().wstring();
    for (const wchar_t* name :
         {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"SystemRoot"}) {
        const std::wstring root = Environment(name).lexically_normal().wstring();
        if (root.empty() || text.size() < root.size()) continue;
        if (::_wcsnicmp(text.c_str(), root.c_str(), root.size()) == 0 &&
            (text.size() == root.size() || text[root.size()] == L'\\' || text[root.size()] == L'/'))
            return true;
    }
    return false;
}

}  // namespace

std::string DefaultDataFolder(std::string_view settingsFileName) {
    return DefaultDataFolderFor(ProgramFolder(), settingsFileName);
}

// Beside the program when it holds the settings or its folder can be written (a copy the
// user unpacked, or the per-user install); else "Qingluan" in the user's roaming AppData.
std::string DefaultDataFolderFor(std::string_view programFolder,
                                 std::string_view settingsFileName) {
    const std::string program(programFolder);
    const std::filesystem::path native = NativePath(program);
    if (FileExists(JoinPath(program, settingsFileName)) ||
        (!SystemProgramFolder(native) && FolderWritable(native)))
        return program;
    const std::filesystem::path base = Environment(L"APPDATA");
    if (base.empty()) return program;
    const std::filesystem::path folder = base / L"Qingluan";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return program;
    const auto gbk = GbkPath(folder);
    return gbk ? *gbk : program;
}

}  // namespace platform
