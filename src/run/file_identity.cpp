/*
 * Reads an article file once and keeps its identity (path, size, modification time, content hash
 * and folder entry) together with the bytes. SameArticle and ArticleKey look only at folder, hash
 * and size, so a renamed or re-timed copy in the same folder is the same article.
 */
#include "run/file_identity.h"

#include "article/text_decoding.h"
#include "core/platform/paths.h"

std::string BytesHash(std::string_view bytes) {
    // FNV-1a 64 with its usual offset basis and prime. Each byte is taken as unsigned, so GBK high
    // bytes hash alike whether char is signed or not.
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the last digit backwards, four bits at a time, so the 16 digits are the hash in
    // zero-padded big-endian hex.
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = kHex[h & 15];
    return out;
}

bool SameArticle(const FileIdentity& a, const FileIdentity& b) {
    return a.hash == b.hash && a.size == b.size &&
           platform::ParentFolder(a.path) == platform::ParentFolder(b.path);
}

std::string ArticleKey(const FileIdentity& file, const std::string& title) {
    // NUL separators keep the fields apart, so folder "ab" with one hash can never give the same
    // key as folder "a" with another.
    return platform::ParentFolder(file.path) + '\0' + file.hash + '\0' + std::to_string(file.size) +
           '\0' + title;
}

std::optional<ArticleFile> ReadArticleFile(std::string_view gbkPath, std::string_view gbkFolder,
                                           platform::FileReadError* error) {
    auto read = platform::ReadRegularFile(gbkPath, gbkFolder, kMaxArticleFileBytes, error);
    if (!read) return std::nullopt;
    ArticleFile file;
    file.identity.path = std::string(gbkPath);
    file.identity.size = static_cast<std::int64_t>(read->bytes.size());
    file.identity.modifiedNs = read->modifiedNs;
    file.identity.hash = BytesHash(read->bytes);
    file.identity.device = read->device;
    file.identity.inode = read->inode;
    file.bytes = std::move(read->bytes);
    return file;
}

std::optional<FileIdentity> ReadFileIdentity(std::string_view gbkPath) {
    // The file's own parent folder is the bound a link may not leave.
    auto file = ReadArticleFile(gbkPath, platform::ParentFolder(gbkPath));
    if (!file) return std::nullopt;
    return std::move(file->identity);
}
