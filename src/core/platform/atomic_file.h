#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileLock;

// Replaces a file's whole content so that readers, a killed process or a power cut see
// either the old or the new bytes: a temporary file beside it (name + a unique part +
// ".tmp", so writers in two processes never share one) is written and flushed, renamed
// over the file, and the folder is flushed. A new file is readable
// by its owner only (0600 on POSIX); a rewritten one keeps its mode there. On Windows the
// file always gets an access list of its owner and SYSTEM alone. With `lock`, the lock
// moves to the new file. On failure the old file is untouched, the result is false and
// *error (when given) says why.
bool ReplaceFileAtomically(std::string_view gbkPath, std::string_view bytes,
                           std::string* error = nullptr, FileLock* lock = nullptr);

// ReplaceFileAtomically for a file at a name others may guess (the failed-login page): a
// link found at the path is replaced itself, never followed, and the new file is the
// caller's, readable by its owner only.
bool ReplaceFileNotFollowingLinks(std::string_view gbkPath, std::string_view bytes,
                                  std::string* error = nullptr);

// Several files replaced the same way; each file on its own is old or new. Stops at the
// first failure (files before it are already replaced).
struct FileContent {
    std::string gbkPath;
    std::string bytes;
};
bool ReplaceFilesAtomically(const std::vector<FileContent>& files, std::string* error = nullptr);

}  // namespace platform
