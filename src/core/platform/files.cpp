/*
 * Whole-file reads and writes, existence checks and owner-only permissions on GBK paths, each
 * converting the path with NativePath at the call and reporting failure through its return value.
 * Writes share one helper that differs only in open mode. Owner-only files get POSIX modes and, on
 * Windows, an access list as well. CreateOwnerOnlyFile creates the file empty and then relies on
 * MakeOwnerOnly to narrow it.
 */
#include "core/platform/files.h"

#include <filesystem>
#include <fstream>

#include "core/platform/owner_only_acl_windows.h"
#include "core/platform/paths.h"

namespace platform {

std::optional<std::string> ReadWholeFile(std::string_view gbkPath, std::size_t maxBytes) {
    std::ifstream in(NativePath(gbkPath), std::ios::binary);
    if (!in) return std::nullopt;
    // The size comes from seeking to the end; tellg gives -1 when that fails, which is refused
    // like an oversized file.
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > maxBytes) return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // An empty file skips the read and yields an empty string, not nullopt.
    if (size > 0 && !in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

namespace {
bool WriteWith(std::string_view gbkPath, std::string_view bytes, std::ios::openmode mode) {
    std::ofstream out(NativePath(gbkPath), std::ios::binary | mode);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the check makes a write error show in the stream state here rather than only
    // when the stream closes.
    out.flush();
    return static_cast<bool>(out);
}
}  // namespace

bool WriteWholeFile(std::string_view gbkPath, std::string_view bytes) {
    return WriteWith(gbkPath, bytes, std::ios::trunc);
}

bool AppendToFile(std::string_view gbkPath, std::string_view bytes) {
    return WriteWith(gbkPath, bytes, std::ios::app);
}

bool DeleteFileAt(std::string_view gbkPath) {
    std::error_code ec;
    // remove returns false for a missing file, so deleting what is not there reports failure.
    return std::filesystem::remove(NativePath(gbkPath), ec) && !ec;
}

bool FileExists(std::string_view gbkPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(NativePath(gbkPath), ec);
}

bool FolderExists(std::string_view gbkPath) {
    std::error_code ec;
    return std::filesystem::is_directory(NativePath(gbkPath), ec);
}

bool CreateFolders(std::string_view gbkPath) {
    std::error_code ec;
    const auto native = NativePath(gbkPath);
    std::filesystem::create_directories(native, ec);
    // Success is judged by the folder existing afterwards, so one that was already there counts as
    // created.
    return std::filesystem::is_directory(native, ec);
}

bool MakeOwnerOnly(std::string_view gbkPath) {
    std::error_code ec;
    std::filesystem::permissions(
        NativePath(gbkPath),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, ec);
#ifdef _WIN32
    // The modes are only the read-only mark there; the access list keeps others out.
    return !ec && acl::MakeOwnerOnly(NativePath(gbkPath));
#else
    return !ec;
#endif
}

bool OpenToOthers(std::string_view gbkPath) {
#ifdef _WIN32
    std::error_code ec;
    if (!std::filesystem::is_regular_file(NativePath(gbkPath), ec)) return false;
    return acl::GrantsOtherUsers(NativePath(gbkPath), acl::kReadRights | acl::kChangeRights);
#else
    using std::filesystem::perms;
    std::error_code ec;
    const auto status = std::filesystem::status(NativePath(gbkPath), ec);
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    // Any group or others bit counts, read, write or execute alike; e.g. mode 0640 gives true and
    // 0600 gives false.
    return (status.permissions() & (perms::group_all | perms::others_all)) != perms::none;
#endif
}

bool CreateOwnerOnlyFile(std::string_view gbkPath) {
    {
        // Created empty, so nothing is readable before the mode is narrowed.
        std::ofstream out(NativePath(gbkPath), std::ios::binary | std::ios::app);
        if (!out) return false;
    }
    return MakeOwnerOnly(gbkPath);
}

}  // namespace platform
