#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/regular_file.h"

// What makes an article file the one that was read: its path, its size, its modification
// time and a hash of its bytes, and the folder entry it was read through. A file replaced,
// rewritten or still being written between two looks has another identity.
struct FileIdentity {
    std::string path;  // GBK
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds of the file clock
    std::string hash;             // 16 lowercase hex digits of the bytes' FNV-1a 64
    // The folder entry (device and inode, on Windows volume and file index); 0 when not
    // known (an identity from the journal, which does not keep them).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The same article: the same bytes in the same folder, whatever the file's name or time.
bool SameArticle(const FileIdentity& a, const FileIdentity& b);

// A key of the article (its folder, hash and size, and its title) for sets of articles.
std::string ArticleKey(const FileIdentity& file, const std::string& title);

// An article file as read: its identity and the bytes it was hashed from.
struct ArticleFile {
    FileIdentity identity;
    std::string bytes;
};

// Reads the file from one descriptor (see platform::ReadRegularFile): a link is followed
// only to a regular file inside `folder`, a FIFO or device is refused without waiting.
std::optional<ArticleFile> ReadArticleFile(std::string_view gbkPath, std::string_view gbkFolder,
                                           platform::FileReadError* error = nullptr);

// The identity alone; links followed only inside the file's own folder.
std::optional<FileIdentity> ReadFileIdentity(std::string_view gbkPath);

std::string BytesHash(std::string_view bytes);
