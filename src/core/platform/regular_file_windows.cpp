/*
 * Windows counterpart of the checked whole-file read and the identity-checked delete.
 * ReadRegularFile opens the path's own entry without following reparse points and judges a reparse
 * point against gbkFolder. It then opens the canonical target for reading, reads it in chunks, and
 * compares write time and size before and after. The identity it returns is the volume serial
 * number and 64-bit file index of the path's own entry. DeleteIfSameEntry reads that identity and
 * marks the entry for deletion through a single handle.
 */
#include <algorithm>
#include <filesystem>

#include "core/platform/file_links.h"
#include "core/platform/paths.h"
#include "core/platform/regular_file.h"
#include "core/platform/windows_api.h"

namespace platform {
namespace {

// Closes the handle on scope exit; a failed CreateFileW yields INVALID_HANDLE_VALUE, which Ok
// reports and the destructor skips.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool Ok() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// The entry itself, not what a link or junction names.
HANDLE OpenEntry(const std::filesystem::path& path, DWORD access) {
    // Sharing read, write and delete leaves the file usable by others meanwhile;
    // FILE_FLAG_BACKUP_SEMANTICS lets a directory open too, so it is refused as NotRegular rather
    // than reported Missing.
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::uint64_t IndexOf(const BY_HANDLE_FILE_INFORMATION& info) {
    // The two 32-bit halves as one number, e.g. high 1 and low 2 give 4294967298.
    return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

std::int64_t ModifiedNs(const BY_HANDLE_FILE_INFORMATION& info) {
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime;
    // FILETIME counts 100 ns ticks from 1601, so this is nanoseconds from 1601, not from 1970 as
    // on Linux.
    return static_cast<std::int64_t>(ticks) * 100;
}

std::optional<FileRead> Fail(FileReadError* error, FileReadError why) {
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace

std::optional<FileRead> ReadRegularFile(std::string_view gbkPath, std::string_view gbkFolder,
                                        std::size_t maxBytes, FileReadError* error) {
    if (error) *error = FileReadError::None;
    const std::filesystem::path path = NativePath(gbkPath);
    // Only attributes are asked for here: the handle is for looking at the entry, not reading it.
    const Handle entry(OpenEntry(path, FILE_READ_ATTRIBUTES));
    BY_HANDLE_FILE_INFORMATION entryInfo{};
    if (!entry.Ok() || !GetFileInformationByHandle(entry.Get(), &entryInfo))
        return Fail(error, FileReadError::Missing);
    std::filesystem::path target = path;
    // Symbolic links and junctions both carry this attribute.
    if (entryInfo.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        std::error_code ec;
        if (gbkFolder.empty() || LinkLeadsOutside(gbkPath, gbkFolder))
            return Fail(error, FileReadError::LinkOutside);
        // canonical follows every link in the path; a dangling link or another error is reported
        // as Missing.
        target = std::filesystem::canonical(path, ec);
        if (ec) return Fail(error, FileReadError::Missing);
    } else if (entryInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return Fail(error, FileReadError::NotRegular);
    }
    // Opened with reparse points not followed, so if a link was swapped in for the target the
    // handle holds the link and the check below refuses it.
    const Handle file(OpenEntry(target, GENERIC_READ));
    BY_HANDLE_FILE_INFORMATION before{};
    if (!file.Ok() || !GetFileInformationByHandle(file.Get(), &before))
        return Fail(error, FileReadError::Missing);
    // FILE_TYPE_DISK rules out pipes and character devices; a directory or reparse point found now
    // is refused too.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK ||
        (before.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return Fail(error, FileReadError::NotRegular);
    const std::uint64_t size =
        (static_cast<std::uint64_t>(before.nFileSizeHigh) << 32) | before.nFileSizeLow;
    if (size > maxBytes) return Fail(error, FileReadError::TooLarge);
    FileRead read;
    read.bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < read.bytes.size()) {
        DWORD n = 0;
        const DWORD want =
            static_cast<DWORD>(std::min<std::size_t>(read.bytes.size() - got, 1u << 30));
        // n == 0 is end of file. A failure or early end leaves got short, which the check below
        // reports as Changing.
        if (!ReadFile(file.Get(), read.bytes.data() + got, want, &n, nullptr) || n == 0) break;
        got += n;
    }
    BY_HANDLE_FILE_INFORMATION after{};
    // A short read, or a write time or size differing between the two looks, means the buffer may
    // mix old and new contents.
    if (!GetFileInformationByHandle(file.Get(), &after) || got != read.bytes.size() ||
        ModifiedNs(after) != ModifiedNs(before) || after.nFileSizeLow != before.nFileSizeLow ||
        after.nFileSizeHigh != before.nFileSizeHigh)
        return Fail(error, FileReadError::Changing);
    // Identity of the path's own entry, not of the target, matching what DeleteIfSameEntry reads
    // from the path.
    read.device = entryInfo.dwVolumeSerialNumber;
    read.inode = IndexOf(entryInfo);
    read.modifiedNs = ModifiedNs(after);
    return read;
}

bool DeleteIfSameEntry(std::string_view gbkPath, std::uint64_t device, std::uint64_t inode) {
    // Checked and removed through one handle: nothing can come between.
    const Handle entry(OpenEntry(NativePath(gbkPath), DELETE | FILE_READ_ATTRIBUTES));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!entry.Ok() || !GetFileInformationByHandle(entry.Get(), &info)) return false;
    // Missing, unopenable or a different entry: nothing is deleted.
    if (info.dwVolumeSerialNumber != device || IndexOf(info) != inode) return false;
    // The disposition marks the entry for deletion; it goes once the last handle to it closes,
    // here when entry leaves scope unless another handle is still open.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(entry.Get(), FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

}  // namespace platform
