#pragma once

#include <optional>
#include <string>
#include <string_view>

// Simplified to traditional Chinese by the system's own mapping, for builds without
// OpenCC: LCMapStringEx on Windows (character by character, no phrases). std::nullopt
// where the system has no such mapping (Linux, which uses OpenCC) or refuses the text.
namespace platform {

std::optional<std::string> SystemTraditionalUtf8(std::string_view utf8);

}  // namespace platform
