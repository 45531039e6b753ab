#pragma once

#include <string>
#include <string_view>

// A file name, path, title or any text from outside as one row of the log (window, file,
// terminal) shows it: each control character (line ends, tab, escape, …) becomes \n, \r,
// \t or \xNN, so a name can neither end its row and forge the next one nor drive the
// terminal. Works on GBK and UTF-8 alike: neither uses bytes below 0x20 or 0x7F inside a
// character.
std::string ShownName(std::string_view text);
