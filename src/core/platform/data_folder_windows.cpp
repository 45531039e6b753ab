#include <cwchar>
#include <filesystem>
#include <string>

#include "core/platform/data_folder.h"
#include "core/platform/owner_only_acl_windows.h"
#include "core/platform/windows_api.h"

namespace platform::data_folder {
namespace {

std::filesystem::path Environment(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

bool IsSystemProgramFolder(const std::filesystem::path& folder) {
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

namespace {

// Creating a file is the only sure test: the folder's access list, a read-only medium and
// the sharing of the folder all decide it. The probe removes itself when closed.
bool IsWritable(const std::filesystem::path& folder) {
    const std::wstring probe =
        (folder / (L".qingluan-write-test-" + std::to_wstring(::GetCurrentProcessId()))).wstring();
    const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

}  // namespace

// Others reading the folder is no matter: the files that hold passwords get an access
// list of their own (the owner and SYSTEM). Others changing it is.
bool IsUsersOwn(const std::filesystem::path& folder) {
    return IsWritable(folder) && !acl::GrantsOtherUsers(folder, acl::kChangeRights);
}

bool KeptFromOthers(const std::filesystem::path& folder) {
    return !acl::GrantsOtherUsers(folder, acl::kChangeRights);
}

// %APPDATA%\Qingluan: the user's roaming application data, closed to other users.
std::filesystem::path UserFolder() {
    const std::filesystem::path base = Environment(L"APPDATA");
    if (base.empty()) return {};
    const std::filesystem::path folder = base / L"Qingluan";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec) ? folder : std::filesystem::path();
}

}  // namespace platform::data_folder
