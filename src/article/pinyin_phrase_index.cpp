/*
 * Merges the compiled-in phrases with the extra ones into one byte-sorted list. It then counts the
 * phrases per first character into begin_ and keeps each phrase's first two characters as a number
 * in keys_. ReadingAt can thus narrow to one character's run, binary-search the key and compare
 * only the phrases that share it. Entries are views into owned_ or the compiled-in table, so
 * owned_ must not change after construction.
 */
#include "article/pinyin_phrase_index.h"

#include <algorithm>

#include "article/pinyin_phrases.h"
#include "article/pinyin_table.h"

namespace {

// The first two characters of a phrase as one number, in the table's byte order.
std::uint32_t Key(const char* bytes) {
    // Big-endian packing makes numeric order match unsigned byte order, so keys_ comes out sorted
    // like entries_ and lower_bound works; the caller must supply four readable bytes.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

bool ByteLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

}  // namespace

PinyinPhraseIndex::PinyinPhraseIndex(std::vector<std::pair<std::string, std::string>> extra)
    : owned_(std::move(extra)) {
    std::vector<Entry> added;
    added.reserve(owned_.size());
    for (const auto& [text, reading] : owned_) added.push_back({text, reading});
    std::sort(added.begin(), added.end(),
              [](const Entry& a, const Entry& b) { return ByteLess(a.text, b.text); });
    // Both lists in byte order: one merge, the file's entry kept where both have a phrase.
    entries_.reserve(kPinyinPhraseCount + added.size());
    std::size_t i = 0, j = 0;
    while (i < kPinyinPhraseCount || j < added.size()) {
        if (j == added.size() ||
            (i < kPinyinPhraseCount && ByteLess(kPinyinPhrases[i].text, added[j].text))) {
            entries_.push_back({kPinyinPhrases[i].text, kPinyinPhrases[i].reading});
            ++i;
        } else {
            // When both lists hold the same text, the compiled-in entry is skipped so only the
            // extra reading goes in.
            if (i < kPinyinPhraseCount && std::string_view(kPinyinPhrases[i].text) == added[j].text)
                ++i;
            entries_.push_back(added[j]);
            ++j;
        }
    }
    // Cells follow lead then trail byte, the same order as the sorted entries, so prefix sums give
    // each character's run: cell counts 3 and 2 make begin_ 0, 3, 5.
    std::array<std::uint32_t, kGb2312PinyinCells> counts{};
    keys_.reserve(entries_.size());
    for (const Entry& entry : entries_) {
        const auto* b = reinterpret_cast<const unsigned char*>(entry.text.data());
        ++counts[Gb2312PinyinCell(b[0], b[1])];
        keys_.push_back(Key(entry.text.data()));
    }
    for (std::size_t cell = 0; cell < kGb2312PinyinCells; ++cell)
        begin_[cell + 1] = begin_[cell] + counts[cell];
}

std::string_view PinyinPhraseIndex::ReadingAt(std::string_view line, std::size_t pos) const {
    // Fewer than four bytes cannot hold a two-character phrase, and Key reads four.
    if (pos + 4 > line.size()) return {};
    const auto lead = static_cast<unsigned char>(line[pos]);
    const auto trail = static_cast<unsigned char>(line[pos + 1]);
    if (!IsGb2312Hanzi(lead, trail)) return {};
    const std::size_t cell = Gb2312PinyinCell(lead, trail);
    const auto first = keys_.begin() + begin_[cell];
    const auto last = keys_.begin() + begin_[cell + 1];
    const std::uint32_t key = Key(line.data() + pos);
    const std::string_view rest = line.substr(pos);
    const Entry* best = nullptr;
    // Every phrase is made of double-byte characters, so equal bytes mean equal
    // characters at the same boundaries.
    for (auto it = std::lower_bound(first, last, key); it != last && *it == key; ++it) {
        const Entry& entry = entries_[static_cast<std::size_t>(it - keys_.begin())];
        // Only a strictly longer match replaces best, so of equal lengths the first found stays.
        if ((!best || entry.text.size() > best->text.size()) && rest.starts_with(entry.text))
            best = &entry;
    }
    return best ? best->reading : std::string_view();
}
