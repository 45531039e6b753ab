/*
 * Converts text between the named encodings without iconv. Convert looks up each name's Kind, then
 * walks the input one character at a time, decoding it to a code point and encoding that code
 * point into the target, so every pair of supported encodings goes through one loop. UTF forms are
 * handled by arithmetic. GB18030 and GBK share one two-byte table, with a bit set marking the
 * codes GBK also has, plus a sorted table of four-byte ranges. Big5 is handed to the system's code
 * page 950 one character at a time. The reverse two-byte map is built on first use and shared by
 * both GB encoders.
 */
#include "core/platform/windows_api.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/charset.h"
#include "core/platform/gb18030_table.h"

// Windows has no iconv. GB18030 and GBK go through tables taken from glibc's converters,
// so both systems give the same bytes (code page 54936 is missing under Wine, and 936
// differs from glibc's GBK); Big5 goes through the system's code page 950.
namespace charset {
namespace {

enum class Kind { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be, Gb18030, Gbk, Big5 };

// Compares names ignoring ASCII case, so "utf-8" matches "UTF-8"; names of different lengths never
// match, and bytes outside A-Z are compared as they are.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Linear search over a fixed list; a name not in it makes Convert return nullopt for the whole
// call.
std::optional<Kind> KindOf(std::string_view name) {
    static constexpr struct {
        std::string_view name;
        Kind kind;
    } kNames[] = {
        {"UTF-8", Kind::Utf8},
        {"UTF8", Kind::Utf8},
        {"UTF-16LE", Kind::Utf16Le},
        {"UTF-16BE", Kind::Utf16Be},
        {"UTF-32LE", Kind::Utf32Le},
        {"UTF-32BE", Kind::Utf32Be},
        {"GB18030", Kind::Gb18030},
        {"GBK", Kind::Gbk},
        {"CP936", Kind::Gbk},
        {"BIG5", Kind::Big5},
        // Windows has no HKSCS code page; 950 reads the Big5 part of it.
        {"BIG5-HKSCS", Kind::Big5},
    };
    for (const auto& entry : kNames)
        if (SameName(name, entry.name)) return entry.kind;
    return std::nullopt;
}

// One character read from the input; length 0 when the bytes there are invalid or cut
// short.
struct Decoded {
    char32_t cp = 0;
    // Number of input bytes the character takes, so the caller knows where the next one starts.
    std::size_t length = 0;
};

unsigned char Byte(std::string_view s, std::size_t pos) {
    return static_cast<unsigned char>(s[pos]);
}

// Rejects surrogate halves and values past the Unicode range, which UTF-8 and UTF-32 bytes can
// spell out.
bool IsScalar(char32_t cp) {
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

Decoded DecodeUtf8(std::string_view s, std::size_t pos) {
    const unsigned char b0 = Byte(s, pos);
    if (b0 < 0x80) return {b0, 1};
    std::size_t length;
    char32_t cp;
    char32_t least;
    // Lead bytes C0, C1 and F5..FF are rejected at once. `least` catches the remaining overlong
    // forms once the bits are gathered: E0 80 80 gives 0, which is below 0x800.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, least = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the input is invalid, and no byte past the end is read.
    if (s.size() - pos < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = Byte(s, pos + i);
        if ((b & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < least || !IsScalar(cp)) return {};
    return {cp, length};
}

char16_t Unit16(std::string_view s, std::size_t pos, bool little) {
    const unsigned lo = Byte(s, pos + (little ? 0 : 1));
    const unsigned hi = Byte(s, pos + (little ? 1 : 0));
    return static_cast<char16_t>(lo | (hi << 8));
}

Decoded DecodeUtf16(std::string_view s, std::size_t pos, bool little) {
    if (s.size() - pos < 2) return {};
    const char16_t first = Unit16(s, pos, little);
    // A unit outside D800..DFFF is a character by itself. Otherwise it must be a high surrogate
    // followed by a low one: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (first < 0xD800 || first > 0xDFFF) return {first, 2};
    if (first > 0xDBFF || s.size() - pos < 4) return {};
    const char16_t second = Unit16(s, pos + 2, little);
    if (second < 0xDC00 || second > 0xDFFF) return {};
    return {0x10000 + ((char32_t(first) - 0xD800) << 10) + (second - 0xDC00), 4};
}

Decoded DecodeUtf32(std::string_view s, std::size_t pos, bool little) {
    if (s.size() - pos < 4) return {};
    char32_t cp = 0;
    for (std::size_t i = 0; i < 4; ++i)
        cp |= char32_t(Byte(s, pos + (little ? i : 3 - i))) << (8 * i);
    if (!IsScalar(cp)) return {};
    return {cp, 4};
}

// Index of a two-byte code in the tables, or -1.
int TwoByteIndex(unsigned char lead, unsigned char trail) {
    // Trails 40..7E and 80..FE form the columns, with 7F skipped, so trail 80 gets column 63,
    // right after 7E's column 62. Each lead from 81 on starts a new row.
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F) return -1;
    const int column = trail < 0x7F ? trail - 0x40 : trail - 0x41;
    return (lead - 0x81) * static_cast<int>(kGb18030TwoByteTrails) + column;
}

// One bit per two-byte index, lowest bit first within each byte. A set bit means GBK has that code
// as well.
bool IsGbk(std::size_t index) {
    return (kGbkTwoByte[index / 8] >> (index % 8)) & 1;
}

// The linear index of a four-byte code below the supplementary planes (81308130) or
// from 90308130 on (the supplementary planes).
constexpr char32_t kFourByteSupplementaryStart = 189000;

Decoded DecodeGb18030(std::string_view s, std::size_t pos) {
    const unsigned char b0 = Byte(s, pos);
    if (b0 < 0x80) return {b0, 1};
    if (b0 == 0x80 || b0 == 0xFF || s.size() - pos < 2) return {};
    const unsigned char b1 = Byte(s, pos + 1);
    // A second byte of 30..39 marks a four-byte code. Its linear index counts codes in byte order
    // with 10, 126 and 10 values in the lower positions: 81 30 81 30 is 0, and 90 30 81 30 is 15 *
    // 12600 = 189000.
    if (b1 >= 0x30 && b1 <= 0x39) {
        if (s.size() - pos < 4) return {};
        const unsigned char b2 = Byte(s, pos + 2);
        const unsigned char b3 = Byte(s, pos + 3);
        if (b2 < 0x81 || b2 > 0xFE || b3 < 0x30 || b3 > 0x39) return {};
        const char32_t linear =
            (((b0 - 0x81) * 10 + (b1 - 0x30)) * 126 + (b2 - 0x81)) * 10 + (b3 - 0x30);
        if (linear >= kFourByteSupplementaryStart) {
            // From that start the code points run on without gaps, so linear 189000 is U+10000.
            const char32_t cp = 0x10000 + (linear - kFourByteSupplementaryStart);
            if (cp > 0x10FFFF) return {};
            return {cp, 4};
        }
        const Gb18030Range* end = kGb18030Ranges + kGb18030RangeCount;
        // The ranges are sorted by linear start. upper_bound finds the first range starting past
        // the value, and the one before it is the only candidate. A value past that range's length
        // falls in a gap and is invalid.
        const Gb18030Range* range = std::upper_bound(
            kGb18030Ranges, end, linear,
            [](char32_t value, const Gb18030Range& r) { return value < r.linear; });
        if (range == kGb18030Ranges) return {};
        --range;
        if (linear - range->linear >= range->length) return {};
        return {range->first + (linear - range->linear), 4};
    }
    const int index = TwoByteIndex(b0, b1);
    // A zero entry marks a two-byte code that has no character.
    if (index < 0 || kGb18030TwoByte[index] == 0) return {};
    return {kGb18030TwoByte[index], 2};
}

Decoded DecodeGbk(std::string_view s, std::size_t pos) {
    const unsigned char b0 = Byte(s, pos);
    if (b0 < 0x80) return {b0, 1};
    // In GBK the single byte 80 decodes as the euro sign, while DecodeGb18030 rejects it.
    if (b0 == 0x80) return {0x20AC, 1};
    if (s.size() - pos < 2) return {};
    const int index = TwoByteIndex(b0, Byte(s, pos + 1));
    if (index < 0 || !IsGbk(static_cast<std::size_t>(index))) return {};
    return {kGb18030TwoByte[index], 2};
}

Decoded DecodeBig5(std::string_view s, std::size_t pos) {
    const unsigned char b0 = Byte(s, pos);
    if (b0 < 0x80) return {b0, 1};
    if (b0 < 0x81 || b0 > 0xFE || s.size() - pos < 2) return {};
    const unsigned char b1 = Byte(s, pos + 1);
    // A trail outside 40..7E and A1..FE is refused without asking the system.
    if (!((b1 >= 0x40 && b1 <= 0x7E) || (b1 >= 0xA1 && b1 <= 0xFE))) return {};
    wchar_t wide[2];
    // MB_ERR_INVALID_CHARS makes the call fail instead of substituting a default character, so n
    // is 0 for a pair that has no mapping.
    const int n = ::MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, s.data() + pos, 2, wide, 2);
    // A user-defined code (a private-use character) stands for no character of its own.
    if (n != 1 || (wide[0] >= 0xE000 && wide[0] <= 0xF8FF)) return {};
    return {static_cast<char32_t>(wide[0]), 2};
}

Decoded Decode(Kind kind, std::string_view s, std::size_t pos) {
    switch (kind) {
        case Kind::Utf8:
            return DecodeUtf8(s, pos);
        case Kind::Utf16Le:
            return DecodeUtf16(s, pos, true);
        case Kind::Utf16Be:
            return DecodeUtf16(s, pos, false);
        case Kind::Utf32Le:
            return DecodeUtf32(s, pos, true);
        case Kind::Utf32Be:
            return DecodeUtf32(s, pos, false);
        case Kind::Gb18030:
            return DecodeGb18030(s, pos);
        case Kind::Gbk:
            return DecodeGbk(s, pos);
        case Kind::Big5:
            return DecodeBig5(s, pos);
    }
    // Only reached for a value outside the enumerators.
    return {};
}

// Code point → two-byte index; where two codes share a character, the first one (glibc's
// encoder takes it too).
const std::unordered_map<char32_t, std::uint16_t>& TwoByteCodes() {
    // Built once, on the first call, from every non-zero entry. emplace leaves an existing key
    // untouched, which is how the first index is kept.
    static const auto codes = [] {
        std::unordered_map<char32_t, std::uint16_t> map;
        map.reserve(kGb18030TwoByteCodes);
        for (std::size_t i = 0; i < kGb18030TwoByteCodes; ++i)
            if (kGb18030TwoByte[i] != 0)
                map.emplace(kGb18030TwoByte[i], static_cast<std::uint16_t>(i));
        return map;
    }();
    return codes;
}

// Inverse of TwoByteIndex. The row gives the lead byte; a column below 63 maps back to trails from
// 40 and a column from 63 on to trails from 80. For example, index 63 gives 81 80.
void PutTwoByte(std::size_t index, std::string& out) {
    const std::size_t column = index % kGb18030TwoByteTrails;
    out += static_cast<char>(0x81 + index / kGb18030TwoByteTrails);
    out += static_cast<char>(column < 0x3F ? 0x40 + column : 0x41 + column);
}

// Inverse of the linear formula in DecodeGb18030, dividing by 12600, 1260 and 10 in turn: 189000
// gives digits 15, 0, 0, 0, so 90 30 81 30.
void PutFourByte(char32_t linear, std::string& out) {
    const char bytes[4] = {
        static_cast<char>(0x81 + linear / 12600), static_cast<char>(0x30 + linear / 1260 % 10),
        static_cast<char>(0x81 + linear / 10 % 126), static_cast<char>(0x30 + linear % 10)};
    out.append(bytes, 4);
}

bool EncodeGb18030(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    // The two-byte map is tried first, so a code point that has a two-byte form never gets a
    // four-byte one.
    const auto& codes = TwoByteCodes();
    if (const auto it = codes.find(cp); it != codes.end()) {
        PutTwoByte(it->second, out);
        return true;
    }
    // Supplementary code points are computed directly from their fixed offset, with no table
    // lookup.
    if (cp >= 0x10000) {
        PutFourByte(kFourByteSupplementaryStart + (cp - 0x10000), out);
        return true;
    }
    // The ranges are scanned by first code point; a code point in none of them has no form and
    // fails.
    for (std::size_t i = 0; i < kGb18030RangeCount; ++i) {
        const Gb18030Range& range = kGb18030Ranges[i];
        if (cp >= range.first && cp - range.first < range.length) {
            PutFourByte(range.linear + (cp - range.first), out);
            return true;
        }
    }
    return false;
}

bool EncodeGbk(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    if (cp == 0x20AC) {
        out += '\x80';
        return true;
    }
    const auto& codes = TwoByteCodes();
    const auto it = codes.find(cp);
    // A two-byte code that only GB18030 has is refused, so that character counts as unmappable in
    // GBK.
    if (it == codes.end() || !IsGbk(it->second)) return false;
    PutTwoByte(it->second, out);
    return true;
}

bool EncodeBig5(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    // Only one UTF-16 unit is passed to code page 950, so a code point above FFFF has no form.
    if (cp > 0xFFFF) return false;
    const wchar_t wide = static_cast<wchar_t>(cp);
    char bytes[4];
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS stops a look-alike substitution and usedDefault reports the default
    // character; either way, or any result other than two bytes, counts as unmappable.
    const int n = ::WideCharToMultiByte(950, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes,
                                        nullptr, &usedDefault);
    if (n != 2 || usedDefault) return false;
    out.append(bytes, 2);
    return true;
}

// Writes the low `size` bytes of unit, least significant first when little is set.
void PutUnit(std::uint32_t unit, int size, bool little, std::string& out) {
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (little ? i : size - 1 - i);
        out += static_cast<char>((unit >> shift) & 0xFF);
    }
}

bool Encode(Kind kind, char32_t cp, std::string& out) {
    switch (kind) {
        case Kind::Utf8:
            if (cp < 0x80) {
                out += static_cast<char>(cp);
            } else if (cp < 0x800) {
                out += static_cast<char>(0xC0 | (cp >> 6));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                out += static_cast<char>(0xE0 | (cp >> 12));
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (cp >> 18));
                out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            }
            return true;
        case Kind::Utf16Le:
        case Kind::Utf16Be: {
            const bool little = kind == Kind::Utf16Le;
            if (cp < 0x10000) {
                PutUnit(cp, 2, little, out);
            } else {
                // Splits into a surrogate pair: U+1F600 gives D800 + 0x3D and DC00 + 0x200, so
                // D83D DE00.
                PutUnit(0xD800 + ((cp - 0x10000) >> 10), 2, little, out);
                PutUnit(0xDC00 + ((cp - 0x10000) & 0x3FF), 2, little, out);
            }
            return true;
        }
        case Kind::Utf32Le:
            PutUnit(cp, 4, true, out);
            return true;
        case Kind::Utf32Be:
            PutUnit(cp, 4, false, out);
            return true;
        case Kind::Gb18030:
            return EncodeGb18030(cp, out);
        case Kind::Gbk:
            return EncodeGbk(cp, out);
        case Kind::Big5:
            return EncodeBig5(cp, out);
    }
    return false;
}

}  // namespace

std::optional<std::string> Convert(std::string_view bytes, const char* from, const char* to,
                                   OnInvalid onInvalid, std::string_view replacement) {
    const auto source = KindOf(from);
    const auto target = KindOf(to);
    // An unknown name on either side returns nullopt before any input is read.
    if (!source || !target) return std::nullopt;
    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 16);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Decoded decoded = Decode(*source, bytes, pos);
        // As iconv is driven on Linux: a bad byte is dropped or replaced on its own, and
        // the reading goes on with the next byte.
        const std::size_t size = out.size();
        if (decoded.length != 0 && Encode(*target, decoded.cp, out)) {
            pos += decoded.length;
            continue;
        }
        // Drops anything appended for this character, so no part of a failed encoding stays in the
        // output.
        out.resize(size);
        // Fail drops the whole result. With any other mode the output so far is kept and reading
        // goes on.
        if (onInvalid == OnInvalid::Fail) return std::nullopt;
        if (onInvalid == OnInvalid::Replace) out.append(replacement);
        // A character without a form in the target goes whole, not byte by byte.
        pos += decoded.length != 0 ? decoded.length : 1;
    }
    return out;
}

}  // namespace charset
