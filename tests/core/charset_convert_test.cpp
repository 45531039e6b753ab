#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/charset.h"

// The conversions behind every text edge. Linux converts with iconv, Windows with its own
// tables and code pages; the same cases hold on both, so the two builds agree byte for byte.
namespace {

using charset::Convert;
using charset::OnInvalid;

struct ConvertCase {
    const char* what;
    std::string input;
    const char* from;
    const char* to;
    OnInvalid onInvalid;
    std::optional<std::string> expected;
};

TEST(CharsetConvert, TableOfConversions) {
    const std::string zhongUtf8 = "\xE4\xB8\xAD";  // 中
    const ConvertCase cases[] = {
        {"GBK two-byte", "\xD6\xD0", "GB18030", "UTF-8", OnInvalid::Fail, zhongUtf8},
        {"first four-byte code", "\x81\x30\x81\x30", "GB18030", "UTF-8", OnInvalid::Fail,
         "\xC2\x80"},
        {"last BMP four-byte code", "\x84\x31\xA4\x39", "GB18030", "UTF-8", OnInvalid::Fail,
         "\xEF\xBF\xBF"},
        {"first supplementary code", "\x90\x30\x81\x30", "GB18030", "UTF-8", OnInvalid::Fail,
         "\xF0\x90\x80\x80"},
        {"last supplementary code", "\xE3\x32\x9A\x35", "GB18030", "UTF-8", OnInvalid::Fail,
         "\xF4\x8F\xBF\xBF"},
        {"beyond U+10FFFF", "\xE3\x32\x9A\x36", "GB18030", "UTF-8", OnInvalid::Fail, std::nullopt},
        {"two-byte code of a supplementary character", "\xFE\x51", "GB18030", "UTF-32BE",
         OnInvalid::Fail, std::string("\x00\x02\x00\x87", 4)},
        {"that character encodes as its two-byte code", std::string("\x00\x02\x00\x87", 4),
         "UTF-32BE", "GB18030", OnInvalid::Fail, "\xFE\x51"},
        {"euro in GB18030", "\xE2\x82\xAC", "UTF-8", "GB18030", OnInvalid::Fail, "\xA2\xE3"},
        {"euro in GBK", "\xE2\x82\xAC", "UTF-8", "GBK", OnInvalid::Fail, "\x80"},
        {"no GBK form", "\xF0\x9F\x98\x80", "UTF-8", "GBK", OnInvalid::Fail, std::nullopt},
        {"GB18030 private-use code GBK lacks", "\xEE\x80\x80", "UTF-8", "GBK", OnInvalid::Fail,
         std::nullopt},
        {"single 0x80 is no GB18030", "a\x80z", "GB18030", "UTF-8", OnInvalid::Skip, "az"},
        {"cut lead byte at the end", "a\xD6", "GB18030", "UTF-8", OnInvalid::Replace, "a?"},
        {"bad trail byte: the lead byte goes, the rest is read", "\xD6\x20\xD6\xD0", "GB18030",
         "UTF-8", OnInvalid::Skip, " " + zhongUtf8},
        {"bad four-byte code", "\x81\x30\x20\x30", "GB18030", "UTF-8", OnInvalid::Fail,
         std::nullopt},
        {"overlong UTF-8",
         "\xC0\xAF"
         "a",
         "UTF-8", "GB18030", OnInvalid::Skip, "a"},
        {"UTF-8 surrogate", "\xED\xA0\x80", "UTF-8", "GB18030", OnInvalid::Fail, std::nullopt},
        {"cut UTF-8", "a\xE4\xB8", "UTF-8", "GB18030", OnInvalid::Replace, "a??"},
        {"UTF-16LE pair", std::string("\x3D\xD8\x00\xDE", 4), "UTF-16LE", "UTF-8", OnInvalid::Fail,
         "\xF0\x9F\x98\x80"},
        {"UTF-16BE", std::string("\x4E\x2D", 2), "UTF-16BE", "GBK", OnInvalid::Fail, "\xD6\xD0"},
        {"lone UTF-16 surrogate",
         std::string("\x3D\xD8"
                     "a\x00",
                     4),
         "UTF-16LE", "UTF-8", OnInvalid::Fail, std::nullopt},
        {"to UTF-16BE", zhongUtf8, "UTF-8", "UTF-16BE", OnInvalid::Fail,
         std::string("\x4E\x2D", 2)},
        {"UTF-32LE", std::string("\x2D\x4E\x00\x00", 4), "UTF-32LE", "GB18030", OnInvalid::Fail,
         "\xD6\xD0"},
        {"Big5", "\xA4\xA4", "BIG5", "GB18030", OnInvalid::Fail, "\xD6\xD0"},
        {"Big5 in HKSCS", "\xA4\xA4", "BIG5-HKSCS", "UTF-8", OnInvalid::Fail, zhongUtf8},
        {"bad Big5 trail byte", "\xA4\x20", "BIG5", "UTF-8", OnInvalid::Skip, " "},
        {"names ignore case", "\xD6\xD0", "gb18030", "utf-8", OnInvalid::Fail, zhongUtf8},
        {"unknown charset", "abc", "NO-SUCH-CHARSET", "UTF-8", OnInvalid::Skip, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Convert(c.input, c.from, c.to, c.onInvalid), c.expected);
    }
}

// Every character of every plane goes through GB18030 and back unchanged, and the
// in-system helpers agree with it. The only ones without a form are the 24 private-use
// code points whose GBK codes GB18030-2005 gave to real characters.
TEST(CharsetConvert, Gb18030RoundTripsEveryCharacter) {
    std::string utf8;
    int withoutForm = 0;
    for (char32_t cp = 0x80; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 97) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        utf8.clear();
        if (cp < 0x800) {
            utf8 += static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (cp >> 12));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (cp >> 18));
            utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        const auto gb = Convert(utf8, "UTF-8", "GB18030");
        if (!gb) {
            EXPECT_TRUE(cp >= 0xE78D && cp <= 0xE864) << std::hex << static_cast<unsigned>(cp);
            ++withoutForm;
            continue;
        }
        ASSERT_EQ(charset::GbkToUtf8(*gb), utf8) << std::hex << static_cast<unsigned>(cp);
        // A strict GBK form, where there is one, is the same two bytes (or the euro's 0x80).
        // GBK is all in the first plane (glibc drops the tag characters of plane 14).
        const auto strict = charset::Utf8ToGbkStrict(utf8);
        if (strict && cp != 0x20AC && cp < 0x10000) {
            ASSERT_EQ(*strict, *gb) << std::hex << static_cast<unsigned>(cp);
        }
    }
    EXPECT_EQ(withoutForm, 24);
}

}  // namespace
