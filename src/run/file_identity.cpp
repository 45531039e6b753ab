#include "run/file_identity.h"

#include <filesystem>

#include "core/platform/files.h"
#include "core/platform/paths.h"

std::string BytesHash(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = kHex[h & 15];
    return out;
}

std::optional<FileIdentity> ReadFileIdentity(std::string_view gbkPath) {
    const auto native = platform::NativePath(gbkPath);
    std::error_code ec;
    const auto before = std::filesystem::last_write_time(native, ec);
    if (ec) return std::nullopt;
    const auto bytes = platform::ReadWholeFile(gbkPath);
    if (!bytes) return std::nullopt;
    // A writer busy while the bytes were read shows as a time that moved.
    const auto after = std::filesystem::last_write_time(native, ec);
    if (ec || after != before) return std::nullopt;
    FileIdentity identity;
    identity.path = std::string(gbkPath);
    identity.size = static_cast<std::int64_t>(bytes->size());
    identity.modifiedNs = static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(after.time_since_epoch()).count());
    identity.hash = BytesHash(*bytes);
    return identity;
}
