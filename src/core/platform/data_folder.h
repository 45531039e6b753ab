#pragma once

#include <filesystem>

// What the one rule for the default data folder (DefaultDataFolderFor in paths.h) asks of
// each system.
namespace platform::data_folder {

// One of the system's own program folders (/usr/…, /bin, /sbin; Program Files and the
// Windows folder): writable for root or an administrator, yet an installed program's
// settings, every site's password among them, do not belong there.
bool IsSystemProgramFolder(const std::filesystem::path& folder);

// Whether the folder is this user's to keep the passwords in: the user may create files
// there and no other user may (on POSIX: the user owns it and neither group nor others
// may write it). A folder open to all (0777, a shared drive) or another user's is not,
// even when the user can write it: others could read, replace or plant files there.
bool IsUsersOwn(const std::filesystem::path& folder);

// Whether no other user can change what the folder holds: the user's or the system's
// (root's) and not writable by group or others. Settings found in such a folder are kept.
bool KeptFromOthers(const std::filesystem::path& folder);

// The user's own folder for the program's data, created if missing and kept from other
// users; empty when the system gives no such place.
std::filesystem::path UserFolder();

}  // namespace platform::data_folder
