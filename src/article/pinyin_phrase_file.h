#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// More phrases for ToPinyin from a data file installed beside the program (never compiled
// in: its words come from an LGPL-3 list). Without the file ToPinyin reads with the
// compiled-in phrases alone.
//
// The file is UTF-8, one phrase a line: the phrase, one space, its syllables separated
// by single spaces (lower-case ASCII, ü as v). Its first line is kPinyinPhraseFileHeader,
// its last "# end: N phrases"; other lines starting with '#' are comments. A phrase is two
// or more GB2312 hanzi. A file that breaks any of this is not used at all.

inline constexpr std::string_view kPinyinPhraseFileName = "pinyin-more-phrases.txt";
inline constexpr std::string_view kPinyinPhraseFileHeader = "# qingluan pinyin phrases 1";

struct PinyinPhraseFileState {
    std::string path;         // GBK; empty when no file was found (or none was asked for)
    std::size_t phrases = 0;  // in use from the file
    std::string error;        // why the file found is not used; empty when it is
};

// The phrases of a file's bytes, GBK, with their readings; std::nullopt and the reason
// ("line 12: …") in *error when the file is damaged.
std::optional<std::vector<std::pair<std::string, std::string>>> ParsePinyinPhraseFile(
    std::string_view utf8, std::string* error);

// Reads the file at gbkPath and, when it is whole, reads with its phrases from now on
// (a phrase in both takes the file's reading). A missing or damaged file leaves the
// compiled-in phrases alone. Returns the state it leaves.
PinyinPhraseFileState LoadPinyinPhraseFile(std::string_view gbkPath);

// Back to the compiled-in phrases alone; no file is looked for any more.
void UnloadPinyinPhraseFile();

// Where the file is looked for, in this order: beside the program, then in
// <program folder>/../share/qingluan (the data folder of an install under a prefix:
// /usr/bin and /usr/share/qingluan).
std::vector<std::string> PinyinPhraseFileCandidates(std::string_view programFolder);

// The state of the phrase file. On the first use of ToPinyin (or this) without an earlier
// Load or Unload, the first candidate that exists for the running program is loaded.
PinyinPhraseFileState PinyinPhraseFile();
