/*
 * Linux hands main its arguments unchanged, so they pass through and the console helpers do
 * nothing.
 */
#include "core/platform/command_line.h"

namespace platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}

bool UseParentConsole() {
    return false;
}

void ReleaseParentConsole() {}

}  // namespace platform
