#pragma once

#include <string>
#include <vector>

// The program's arguments as UTF-8, as the command line's parser expects them. Windows
// hands main() its arguments in the ANSI code page, which loses names outside it (a GBK
// file name on a system with another code page); the wide command line keeps them.
namespace platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Lets the console show the UTF-8 the program prints (Windows' console otherwise reads
// it in the OEM code page), and writes its output bytes as they are, line ends included.
// Nothing to do on Linux.
void UseUtf8Console();

// A window program on Windows has no console: what it prints (--help, --version, a usage
// error) goes to the console it was started from, unless its output is redirected.
// Returns whether it attached to one; ReleaseParentConsole lets it go before the window
// opens, so Qt's own messages do not land in the user's prompt. Nothing on Linux.
bool UseParentConsole();
void ReleaseParentConsole();

}  // namespace platform
