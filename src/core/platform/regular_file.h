#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Article files are read from one open descriptor, so what is hashed, composed and later
// deleted is one file: a link or a FIFO planted in the article folder after it was listed
// can neither publish another file nor hang the run.
namespace platform {

struct FileRead {
    std::string bytes;
    // The folder entry itself (a link's own when the entry is a link): what a deletion
    // checks right before it removes the entry.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;  // of the file the bytes came from
};

enum class FileReadError {
    None,
    Missing,      // no such entry, or it cannot be opened
    NotRegular,   // a folder, FIFO, socket or device
    LinkOutside,  // a link that does not end at a regular file inside the folder
    TooLarge,
    Changing,  // written to while it was read
};

// Reads a regular file whole without blocking on it. A symbolic link is followed only when
// its target is a regular file inside `gbkFolder` (never when the folder is empty).
std::optional<FileRead> ReadRegularFile(std::string_view gbkPath, std::string_view gbkFolder,
                                        std::size_t maxBytes, FileReadError* error = nullptr);

// Removes the folder entry when it is still the one read (device and inode, on Windows the
// volume and file index); false when it is another one, gone, or cannot be removed.
bool DeleteIfSameEntry(std::string_view gbkPath, std::uint64_t device, std::uint64_t inode);

}  // namespace platform
