/*
 * No system mapping here: every call returns std::nullopt, even for empty text.
 */
#include "core/platform/traditional_chinese.h"

namespace platform {

std::optional<std::string> SystemTraditionalUtf8(std::string_view) {
    return std::nullopt;
}

}  // namespace platform
