/*
 * Names a file's owner when that owner is not the effective user: stat gives the uid, and the
 * password database gives its name.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/platform/file_owner.h"
#include "core/platform/paths.h"

namespace platform {

std::string ForeignOwner(std::string_view gbkPath) {
    struct stat st {};
    if (::stat(NativePath(gbkPath).c_str(), &st) != 0 || st.st_uid == ::geteuid()) return {};
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    // With no entry or an empty name, the number alone is returned, e.g. "uid 1001".
    return "uid " + std::to_string(st.st_uid);
}

}  // namespace platform
