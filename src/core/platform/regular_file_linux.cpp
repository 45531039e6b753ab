/*
 * Reads a whole regular file into memory and checks that the bytes come from the entry that was
 * looked at and did not change during the read. It also deletes an entry only while the path still
 * names that entry. ReadRegularFile looks at the path without following links and accepts a link
 * only when gbkFolder is given and LinkLeadsOutside does not refuse it. It then opens the resolved
 * target and reads it in a loop. Size, modification time and device/inode are compared before and
 * after the read. The device and inode it returns belong to the path's own entry (the link itself
 * for a link), and DeleteIfSameEntry compares against exactly those.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "core/platform/file_links.h"
#include "core/platform/paths.h"
#include "core/platform/regular_file.h"

namespace platform {
namespace {

// Nanoseconds since the epoch, e.g. 2 s and 5 ns give 2000000005; only compared for equality and
// returned.
std::int64_t ModifiedNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Closes the descriptor when it leaves scope, so every early return in ReadRegularFile closes it;
// a negative value from a failed open is never closed, and copying is deleted so no descriptor is
// closed twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Records the reason when error is not null and returns the empty result, so each failure is a
// single return statement.
std::optional<FileRead> Fail(FileReadError* error, FileReadError why) {
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace

std::optional<FileRead> ReadRegularFile(std::string_view gbkPath, std::string_view gbkFolder,
                                        std::size_t maxBytes, FileReadError* error) {
    // Set first so a successful read leaves None behind.
    if (error) *error = FileReadError::None;
    const std::string path = NativePath(gbkPath).string();
    struct stat entry {};
    // lstat rather than stat: a link shows up as a link, so where it leads is judged before it is
    // followed.
    if (::lstat(path.c_str(), &entry) != 0) return Fail(error, FileReadError::Missing);
    std::string target = path;
    if (S_ISLNK(entry.st_mode)) {
        // An empty folder accepts no link at all.
        if (gbkFolder.empty() || LinkLeadsOutside(gbkPath, gbkFolder))
            return Fail(error, FileReadError::LinkOutside);
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr)
            return Fail(error, FileReadError::Missing);
        target = resolved;
    } else if (!S_ISREG(entry.st_mode)) {
        return Fail(error, FileReadError::NotRegular);
    }
    // O_NONBLOCK: a FIFO swapped in after the look above opens at once instead of waiting
    // for a writer; O_NOFOLLOW: a link swapped in is refused.
    const Descriptor fd(::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        // ELOOP comes from O_NOFOLLOW: the resolved target, which had no links, became one after
        // the look.
        return Fail(error, errno == ELOOP ? FileReadError::LinkOutside : FileReadError::Missing);
    }
    struct stat before {};
    if (::fstat(fd.Get(), &before) != 0) return Fail(error, FileReadError::Missing);
    if (!S_ISREG(before.st_mode)) return Fail(error, FileReadError::NotRegular);
    // Refused before the buffer is sized, so a huge file allocates nothing.
    if (static_cast<std::uint64_t>(before.st_size) > maxBytes)
        return Fail(error, FileReadError::TooLarge);
    FileRead read;
    read.bytes.resize(static_cast<std::size_t>(before.st_size));
    std::size_t got = 0;
    // read may return fewer bytes than asked. EINTR is retried, while end of file or an error
    // stops the loop with got short, and the check below reports that as Changing.
    while (got < read.bytes.size()) {
        const ssize_t n = ::read(fd.Get(), read.bytes.data() + got, read.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    struct stat after {};
    // A short read, or a size or time differing between the two fstat calls, means the buffer may
    // mix old and new contents.
    if (::fstat(fd.Get(), &after) != 0 || got != read.bytes.size() ||
        after.st_size != before.st_size || ModifiedNs(after) != ModifiedNs(before))
        return Fail(error, FileReadError::Changing);
    // The entry must still be what was looked at: a regular file replaced meanwhile (by a
    // link or another file) is not what the descriptor read.
    struct stat again {};
    if (::lstat(path.c_str(), &again) != 0 || again.st_dev != entry.st_dev ||
        again.st_ino != entry.st_ino)
        return Fail(error, FileReadError::Changing);
    // For a plain file the descriptor must point at the inode lstat saw. For a link, entry
    // describes the link itself, whose inode always differs from its target's, so this check is
    // skipped.
    if (!S_ISLNK(entry.st_mode) && (before.st_dev != entry.st_dev || before.st_ino != entry.st_ino))
        return Fail(error, FileReadError::Changing);
    // Identity of the path's own entry, the form DeleteIfSameEntry compares with.
    read.device = static_cast<std::uint64_t>(entry.st_dev);
    read.inode = static_cast<std::uint64_t>(entry.st_ino);
    read.modifiedNs = ModifiedNs(after);
    return read;
}

// Returns false when the path is missing, now names another device/inode, or unlink fails; unlink
// removes a link itself, never its target.
bool DeleteIfSameEntry(std::string_view gbkPath, std::uint64_t device, std::uint64_t inode) {
    const std::string path = NativePath(gbkPath).string();
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) return false;
    if (static_cast<std::uint64_t>(entry.st_dev) != device ||
        static_cast<std::uint64_t>(entry.st_ino) != inode)
        return false;
    return ::unlink(path.c_str()) == 0;
}

}  // namespace platform
