#pragma once

#include <string>
#include <string_view>

namespace platform {

// The user who owns the file, when that is not the user running the program: their name,
// else "uid N". Empty when the file is ours or missing, and on Windows. A run as another
// user (root on a user's settings) would leave the run lock, the journal and the logs to
// that user, and lock the file's owner out of their own runs.
std::string ForeignOwner(std::string_view gbkPath);

}  // namespace platform
