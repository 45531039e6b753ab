#pragma once

#include <optional>
#include <string>

namespace platform {

// One line of standard input without its line end, for a password. On a terminal the
// prompt goes to stderr and the typing is not echoed; from a pipe or a file the line is
// read as it is, with no prompt. std::nullopt when input ends before anything is read.
std::optional<std::string> ReadSecretLine(const std::string& prompt);

}  // namespace platform
