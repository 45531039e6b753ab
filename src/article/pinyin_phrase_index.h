#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "article/pinyin_table.h"

// The phrases ToPinyin matches: the compiled-in table, and the phrase file's when one is
// loaded (a phrase in both takes the file's reading).
class PinyinPhraseIndex {
public:
    // extra: GBK phrases of two or more GB2312 hanzi with their readings.
    explicit PinyinPhraseIndex(std::vector<std::pair<std::string, std::string>> extra = {});

    // The readings of the longest phrase that starts at pos of line, or empty.
    std::string_view ReadingAt(std::string_view line, std::size_t pos) const;

private:
    struct Entry {
        std::string_view text;
        std::string_view reading;
    };
    // Sorted by bytes, so the phrases that begin with a character are one run of it
    // (begin_[cell] … begin_[cell + 1]), and inside it those that begin with the same two
    // characters: a lookup is a binary search over numbers and a few comparisons.
    std::vector<std::pair<std::string, std::string>> owned_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> keys_;
    std::array<std::uint32_t, kGb2312PinyinCells + 1> begin_{};
};

// The index ToPinyin reads with now (pinyin_phrase_file.cpp decides which).
std::shared_ptr<const PinyinPhraseIndex> CurrentPinyinPhrases();
