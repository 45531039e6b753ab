#include "core/platform/file_links.h"

#include <filesystem>

#include "core/platform/paths.h"

namespace platform {

bool LinkLeadsOutside(std::string_view gbkPath, std::string_view gbkFolder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = NativePath(gbkPath);
    const fs::path target = fs::canonical(path, ec);
    if (ec) return true;
    const fs::path folder = fs::canonical(NativePath(gbkFolder), ec);
    if (ec) return true;
    // Component by component, so "/a/bc" is not taken for a file under "/a/b".
    auto t = target.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++t)
        if (t == target.end() || *t != *f) return true;
    return false;
}

}  // namespace platform
