#pragma once

#include <filesystem>

// What the one rule for the default data folder (DefaultDataFolderFor in paths.h) asks of
// each system.
namespace platform::data_folder {

// One of the system's own program folders (/usr/…, /bin, /sbin; Program Files and the
// Windows folder): writable for root or an administrator, yet an installed program's
// settings, every site's password among them, do not belong there.
bool IsSystemProgramFolder(const std::filesystem::path& folder);

// Whether this user may create files in the folder.
bool IsWritable(const std::filesystem::path& folder);

// The user's own folder for the program's data, created if missing and kept from other
// users; empty when the system gives no such place.
std::filesystem::path UserFolder();

}  // namespace platform::data_folder
