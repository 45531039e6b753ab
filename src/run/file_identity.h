#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What makes an article file the one that was read: its path, its size, its modification
// time and a hash of its bytes. A file replaced, rewritten or still being written between
// two looks has another identity.
struct FileIdentity {
    std::string path;  // GBK
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds of the file clock
    std::string hash;             // 16 lowercase hex digits of the bytes' FNV-1a 64

    bool operator==(const FileIdentity&) const = default;
};

// The file's identity now, following a link to its target; nullopt when it cannot be
// read.
std::optional<FileIdentity> ReadFileIdentity(std::string_view gbkPath);

std::string BytesHash(std::string_view bytes);
