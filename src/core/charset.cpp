/*
 * Wraps Convert in the fixed directions the system needs. Decoding names "GB18030" so that kept
 * four-byte sequences survive, while the strict encoder names "GBK" and fails instead of dropping.
 * The UTF-16 and UTF-32 helpers choose their byte order at run time from a probe of the host.
 */
#include "core/charset.h"

#include <cstring>

namespace charset {

std::string GbkToUtf8(std::string_view gbk) {
    // Invalid bytes are replaced by the given text, which is U+FFFD already in UTF-8, so the
    // output stays valid UTF-8.
    return Convert(gbk, "GB18030", "UTF-8", OnInvalid::Replace, "\xEF\xBF\xBD").value_or("");
}

std::string Utf8ToGbk(std::string_view utf8) {
    return Convert(utf8, "UTF-8", "GB18030", OnInvalid::Skip).value_or("");
}

std::optional<std::string> Utf8ToGbkStrict(std::string_view utf8) {
    return Convert(utf8, "UTF-8", "GBK", OnInvalid::Fail);
}

namespace {
const char* Utf16Host() {
    const char16_t probe = 1;
    // A char16_t holding 1 has 1 as its first byte only on a little-endian host.
    return *reinterpret_cast<const unsigned char*>(&probe) == 1 ? "UTF-16LE" : "UTF-16BE";
}
}  // namespace

std::string Utf16ToGbk(std::u16string_view utf16) {
    const std::string_view bytes(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2);
    return Convert(bytes, Utf16Host(), "GB18030", OnInvalid::Skip).value_or("");
}

std::u16string GbkToUtf16(std::string_view gbk) {
    const auto bytes = Convert(gbk, "GB18030", Utf16Host(), OnInvalid::Skip).value_or("");
    // The size is halved, so an odd trailing byte is never copied.
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

namespace {
std::string CodePointTo(char32_t cp, const char* target, std::string_view fallback) {
    if (cp < 0x80) return std::string(1, static_cast<char>(cp));
    const std::string_view bytes(reinterpret_cast<const char*>(&cp), sizeof cp);
    // The code point's bytes are in host order, so the UTF-32 name copies the 'L' or 'B' at index
    // 6 of "UTF-16LE" or "UTF-16BE".
    const char* utf32 = Utf16Host()[6] == 'L' ? "UTF-32LE" : "UTF-32BE";
    auto out = Convert(bytes, utf32, target, OnInvalid::Fail);
    // A failed or empty conversion gives the fallback.
    return out && !out->empty() ? *out : std::string(fallback);
}
}  // namespace

std::string CodePointToGbk(char32_t cp, std::string_view fallback) {
    return CodePointTo(cp, "GBK", fallback);
}

std::string CodePointToGb18030(char32_t cp, std::string_view fallback) {
    // Surrogates and values past U+10FFFF are refused here, before any conversion.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::string(fallback);
    return CodePointTo(cp, "GB18030", fallback);
}

}  // namespace charset
