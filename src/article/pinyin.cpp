/*
 * Converts GBK text to pinyin. ToPinyin walks each line one character at a time. Where no phrase
 * is in progress, it asks the current phrase index for a word starting at that position, then uses
 * that word's syllables one per character. Other characters take their first reading from
 * PinyinReadings. PinyinReadings looks up GB2312 hanzi by table cell and other GBK codes by binary
 * search.
 */
#include "article/pinyin.h"

#include <algorithm>

#include "article/pinyin_gbk_table.h"
#include "article/pinyin_phrase_index.h"
#include "article/pinyin_table.h"
#include "core/gbk_text.h"

namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The next syllable of a phrase's readings; advances past it.
std::string_view NextSyllable(std::string_view& readings) {
    const std::size_t space = readings.find(' ');
    const std::string_view syllable = readings.substr(0, space);
    readings.remove_prefix(space == std::string_view::npos ? readings.size() : space + 1);
    return syllable;
}

}  // namespace

std::string_view PinyinReadings(unsigned char lead, unsigned char trail) {
    if (IsGb2312Hanzi(lead, trail)) return kGb2312Pinyin[Gb2312PinyinCell(lead, trail)];
    // The rest of GBK: traditional forms (並, 丟) and rarer characters, which would
    // otherwise stay Chinese inside a pinyin alias.
    const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
    const auto* end = kGbkPinyin + kGbkPinyinCount;
    const auto* hit =
        std::lower_bound(kGbkPinyin, end, code,
                         [](const GbkPinyin& entry, std::uint16_t c) { return entry.code < c; });
    if (hit == end || hit->code != code) return {};
    return hit->readings;
}

std::string_view FirstPinyinReading(unsigned char lead, unsigned char trail) {
    const std::string_view all = PinyinReadings(lead, trail);
    // With a single reading, find gives npos and substr keeps the whole text.
    return all.substr(0, all.find(' '));
}

std::string ToPinyin(std::string_view text, std::int32_t caseMode, bool initialsOnly,
                     std::string_view separator) {
    if (caseMode < static_cast<std::int32_t>(PinyinCase::FirstSyllable) ||
        caseMode > static_cast<std::int32_t>(PinyinCase::Lower))
        return {};
    const auto mode = static_cast<PinyinCase>(caseMode);
    std::string out;
    out.reserve(text.size() * 3);
    // Held as a shared_ptr for the whole call, so loading or unloading the phrase file meanwhile
    // cannot free the index being read.
    const std::shared_ptr<const PinyinPhraseIndex> phrases = CurrentPinyinPhrases();
    std::size_t converted = 0;  // over the whole call: mode 1 capitalises only the first
    std::size_t lineStart = 0;
    while (true) {
        const std::size_t lf = text.find('\n', lineStart);
        std::string_view line = text.substr(
            lineStart, lf == std::string_view::npos ? std::string_view::npos : lf - lineStart);
        // Only a CR directly before an LF is dropped; a last line with no LF keeps a final CR as
        // text.
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t count = gbk::CountChars(line);
        bool previousConverted = false;
        std::string_view phrase;  // the syllables left of the phrase being read
        std::size_t pos = 0;
        for (std::size_t i = 1; i <= count; ++i) {
            // A phrase's syllables are spent one per character until they run out, so positions
            // inside a word are not looked up again.
            if (phrase.empty()) phrase = phrases->ReadingAt(line, pos);
            const std::size_t length = gbk::CharLength(line, pos);
            const std::string_view c = line.substr(pos, length);
            pos += length;
            std::string_view reading;
            if (!phrase.empty())
                reading = NextSyllable(phrase);
            else if (length == 2)
                reading = FirstPinyinReading(static_cast<unsigned char>(c[0]),
                                             static_cast<unsigned char>(c[1]));
            if (reading.empty()) {
                out.append(c);
                previousConverted = false;
                continue;
            }
            ++converted;
            std::string p(reading);
            if (mode == PinyinCase::EverySyllable ||
                (mode == PinyinCase::FirstSyllable && converted == 1))
                p[0] = Upper(p[0]);
            if (mode == PinyinCase::Upper)
                for (auto& ch : p) ch = Upper(ch);
            if (initialsOnly) p.resize(1);
            // With separator "-", "中a文" gives "zhong-" (not the line's end), then "a", then "-wen"
            // with nothing after it: "zhong-a-wen".
            if (i != 1 && !previousConverted) out.append(separator);
            out.append(p);
            if (i != count) out.append(separator);
            previousConverted = true;
        }
        if (lf == std::string_view::npos) break;
        // Text ending in an LF still gets CR LF; the empty line after it adds nothing.
        out.append("\r\n");
        lineStart = lf + 1;
    }
    return out;
}
