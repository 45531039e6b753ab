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

}  // namespace platform
