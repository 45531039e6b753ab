/*
 * Walks in-system text character by character. CharLength is the single step that CountChars,
 * PrefixBytes and Left all take, so they agree on where characters start and end. The rest are
 * byte-level helpers: a zero cut-off, replacing text, and folding ASCII case for searches.
 */
#include "core/gbk_text.h"

#include <algorithm>

namespace gbk {

bool IsFourByteGb18030(std::string_view text) {
    if (text.size() < 4) return false;
    auto in = [&](std::size_t i, unsigned char low, unsigned char high) {
        const auto c = static_cast<unsigned char>(text[i]);
        return c >= low && c <= high;
    };
    // Bytes 81 30 81 30 match and give 4; bytes 81 40 fail at the second byte and fall back to the
    // two-byte rule.
    return in(0, 0x81, 0xFE) && in(1, 0x30, 0x39) && in(2, 0x81, 0xFE) && in(3, 0x30, 0x39);
}

std::size_t CharLength(std::string_view text, std::size_t pos, bool crlfAsOne) {
    if (pos >= text.size()) return 0;
    const auto c = static_cast<unsigned char>(text[pos]);
    if (IsLeadByte(c)) {
        if (IsFourByteGb18030(text.substr(pos))) return 4;
        // A lead byte takes the next byte whatever it is; a lead byte in the last position counts
        // as 1, so a walk never steps past the end.
        return pos + 1 < text.size() ? 2 : 1;
    }
    // With crlfAsOne, "a\r\nb" counts 3 characters; without it, it counts 4.
    if (crlfAsOne && c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') return 2;
    return 1;
}

std::size_t CountChars(std::string_view text, bool crlfAsOne) {
    std::size_t n = 0;
    // CharLength returns at least 1 while pos is inside the text, so the loop always advances.
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos, crlfAsOne)) ++n;
    return n;
}

std::size_t PrefixBytes(std::string_view text, std::size_t chars, bool crlfAsOne) {
    std::size_t pos = 0;
    // The walk stops when the count runs out or the text ends. For text "中a" (two bytes, then one)
    // and chars 1, the result is 2.
    for (; chars > 0 && pos < text.size(); --chars) pos += CharLength(text, pos, crlfAsOne);
    return pos;
}

std::string_view Left(std::string_view text, std::size_t chars, bool crlfAsOne) {
    return text.substr(0, PrefixBytes(text, chars, crlfAsOne));
}

std::string_view UntilZero(std::string_view text) {
    const auto zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    // An empty `from` would match at every position, so the text is returned unchanged.
    if (from.empty()) return std::string(text);
    out.reserve(text.size());
    std::size_t start = 0;
    // Searching resumes after each match, and inserted text is never rescanned. For example, "aaa"
    // with "aa" replaced by "b" gives "ba".
    for (auto hit = text.find(from); hit != std::string_view::npos; hit = text.find(from, start)) {
        out.append(text, start, hit - start).append(to);
        start = hit + from.size();
    }
    out.append(text, start);
    return out;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = AsciiLower(c);
    return out;
}

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    // A `from` past the end gives npos. A `from` equal to the size, with an empty needle, returns
    // the size.
    if (from > hay.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    const auto it =
        std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(), needle.begin(),
                    needle.end(), [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
    return it == hay.end() ? std::string_view::npos : static_cast<std::size_t>(it - hay.begin());
}

}  // namespace gbk
