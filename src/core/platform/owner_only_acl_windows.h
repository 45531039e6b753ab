#pragma once

// Windows only: the access lists that keep the passwords from other users of the machine.
#ifdef _WIN32
#include <filesystem>
#include <memory>

#include "core/platform/windows_api.h"

namespace platform::acl {

// A security descriptor whose protected access list lets only the current user and
// SYSTEM in (full control), for files created with it; empty when it cannot be built.
struct OwnerOnly {
    SECURITY_ATTRIBUTES attributes{};
    std::unique_ptr<unsigned char[]> storage;
    SECURITY_ATTRIBUTES* get() { return storage ? &attributes : nullptr; }
};
OwnerOnly OwnerOnlyAttributes();

// Replaces a file's access list with the owner-only one (inherited entries dropped).
bool MakeOwnerOnly(const std::filesystem::path& file);

// Whether a group of other users (Everyone, Authenticated Users, Users, Interactive) holds
// any of `rights` on the file or folder: a zip unpacked to C:\X inherits "Authenticated
// Users: Modify". A list that cannot be read counts as granting them. Read from the list's
// entries (GetEffectiveRightsFromAcl is unreliable, and a stub under Wine).
bool GrantsOtherUsers(const std::filesystem::path& path, ACCESS_MASK rights);

// Rights that let others add, replace or delete files in a folder, or change a file.
inline constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA |
                                             FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                                             GENERIC_WRITE | GENERIC_ALL;
// And those that let them read a file.
inline constexpr ACCESS_MASK kReadRights = FILE_READ_DATA | GENERIC_READ;

}  // namespace platform::acl
#endif
