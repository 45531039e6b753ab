#pragma once

#include <string_view>

namespace platform {

// Whether `gbkPath`, with every symbolic link on its way resolved (the file itself or a
// folder above it), lies outside `gbkFolder`, or cannot be resolved. A plain file in the
// folder or below it gives false.
bool LinkLeadsOutside(std::string_view gbkPath, std::string_view gbkFolder);

}  // namespace platform
