#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "core/charset.h"
#include "core/gbk_text.h"
#include "core/number_text.h"
#include "core/shown_name.h"

namespace {

const std::string kZhong = "\xD6\xD0";  // 中 in GBK

TEST(GbkText, CountsDoubleByteCharactersAndCrLf) {
    const std::string text = "a" + kZhong + "\r\nb\xB0";  // lone lead byte at the end
    EXPECT_EQ(gbk::CountChars(text), 6u);
    EXPECT_EQ(gbk::CountChars(text, true), 5u);
    EXPECT_EQ(gbk::Left(text, 2), "a" + kZhong);
    // A trail byte 0x5C ('\\') belongs to its character.
    EXPECT_EQ(gbk::PrefixBytes("\x81\x5Cx", 1), 2u);
}

// Characters GBK lacks travel as four-byte GB18030 sequences: one character each, never
// cut in half, while a double-byte character whose neighbour is a digit stays two bytes.
TEST(GbkText, FourByteSequencesAreOneCharacter) {
    const std::string emoji = charset::Utf8ToGbk("😀");
    ASSERT_EQ(emoji.size(), 4u);
    const std::string text = kZhong + emoji + "1" + kZhong + "2";
    EXPECT_EQ(gbk::CountChars(text), 5u);
    struct Case {
        std::size_t chars;
        std::string left;
    };
    const std::vector<Case> cases = {
        {1, kZhong},
        {2, kZhong + emoji},
        {3, kZhong + emoji + "1"},
        {4, kZhong + emoji + "1" + kZhong},
    };
    for (const auto& c : cases) EXPECT_EQ(gbk::Left(text, c.chars), c.left) << c.chars;
    // A four-byte form cut off at the end is not one: its pieces walk as before.
    EXPECT_EQ(gbk::CountChars(emoji.substr(0, 3)), 2u);
    EXPECT_TRUE(gbk::IsFourByteGb18030(charset::Utf8ToGbk("𠮷")));
    EXPECT_FALSE(gbk::IsFourByteGb18030(kZhong + kZhong));
}

// Names from the article folder in a log row: control characters escaped, every other
// byte (GBK and UTF-8 characters, a Windows path's backslashes) kept as it is.
TEST(ShownName, EscapesControlCharactersOnly) {
    const struct {
        std::string name, shown;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"a\nb\rc\td", R"(a\nb\rc\td)"},
        {"\x1b[31mred\x07", R"(\x1B[31mred\x07)"},
        {std::string("nul\0x", 5), R"(nul\x00x)"},
        {"del\x7f", R"(del\x7F)"},
        {kZhong + "\n" + kZhong, kZhong + R"(\n)" + kZhong},
        {"\xE4\xB8\xAD.txt", "\xE4\xB8\xAD.txt"},  // UTF-8
        {R"(C:\docs\a.txt)", R"(C:\docs\a.txt)"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.shown;
}

TEST(GbkText, UntilZeroAndFindNoCase) {
    EXPECT_EQ(gbk::UntilZero(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(gbk::FindNoCase("xx<HeAd>", "<head>"), 2u);
    EXPECT_EQ(gbk::FindNoCase("abc", "d"), std::string::npos);
    EXPECT_EQ(gbk::ReplaceAll("a--b--", "--", "+"), "a+b+");
}

TEST(Charset, RoundTripsAndStrictness) {
    EXPECT_EQ(charset::GbkToUtf8(kZhong), "中");
    EXPECT_EQ(charset::Utf8ToGbk("中"), kZhong);
    // 😀 has no GBK form: lossless through GB18030, refused by the strict conversion.
    const std::string emoji = charset::Utf8ToGbk("😀");
    EXPECT_EQ(emoji.size(), 4u);
    EXPECT_EQ(charset::GbkToUtf8(emoji), "😀");
    EXPECT_FALSE(charset::Utf8ToGbkStrict("😀"));
    EXPECT_EQ(charset::CodePointToGbk(0x4E2D), kZhong);
    EXPECT_EQ(charset::CodePointToGbk(0x1F600, "?"), "?");
    EXPECT_EQ(charset::GbkToUtf16(kZhong), u"中");
    EXPECT_EQ(charset::Utf16ToGbk(u"中a"), kZhong + "a");
    // Invalid input is replaced, not a failure of the whole text.
    EXPECT_EQ(charset::GbkToUtf8("a\xFF"), "a\xEF\xBF\xBD");
}

TEST(NumberText, LeadingNumberOrZero) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"5", 5},      {"0.01", 0.01}, {"  -3.5x", -3.5}, {"abc", 0}, {"", 0},
        {"1e3", 1000}, {"1e", 1},      {"+.5", 0.5},      {".", 0},   {"12abc", 12},
        {"0x10", 0},   {"inf", 0},     {"-", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << c.text;
    EXPECT_EQ(TextToInt("1e30"), INT32_MAX);
    EXPECT_EQ(TextToInt("-7.9"), -7);
    EXPECT_EQ(FormatNumber(900), "900");
    EXPECT_EQ(FormatNumber(-1), "-1");
    EXPECT_EQ(FormatNumber(static_cast<double>(0.01f)), "0.009999999776483");
}

// Beyond double range a number is 0 when too small and the largest double when too
// large, whatever the exponent's sign alone would suggest.
TEST(NumberText, OutOfRangeIsZeroOrTheLargestFinite) {
    const std::string zeros(400, '0');
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"1e-400", 0},
        {"-1e-400", 0},
        {"0." + zeros + "1", 0},
        {"0." + zeros + "1e50", 0},
        {"2e-324", 0},
        {"1e-99999999999999999999", 0},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},  // tiny, still in range
        {"1e400", DBL_MAX},
        {"-1e400", -DBL_MAX},
        {"1" + zeros, DBL_MAX},
        {"1" + zeros + "e-50", DBL_MAX},
        {"0.000001e400", DBL_MAX},
        {"+1e99999999999999999999x", DBL_MAX},
        {"1e308", 1e308},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToNumber(c.text), c.value) << c.text;
}

TEST(NumberText, NeitherSavesNorLoadsInfinity) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FormatNumber(inf), "1.797693134862e+308");
    EXPECT_EQ(FormatNumber(-inf), "-1.797693134862e+308");
    EXPECT_EQ(FormatNumber(std::nan("")), "0");
    // What is written for the largest values reads back finite and writes the same again.
    for (const double value : {inf, -inf, DBL_MAX, static_cast<double>(FLT_MAX)}) {
        const std::string text = FormatNumber(value);
        EXPECT_TRUE(std::isfinite(TextToNumber(text))) << text;
        EXPECT_EQ(FormatNumber(TextToNumber(text)), text);
    }
    EXPECT_EQ(SaturateToFloat(TextToNumber(FormatNumber(FLT_MAX))), FLT_MAX);

    const struct {
        double value;
        float single;
    } floats[] = {
        {1e39, FLT_MAX},   {-1e39, -FLT_MAX}, {inf, FLT_MAX}, {-inf, -FLT_MAX},
        {std::nan(""), 0}, {1e-50, 0},        {0.5, 0.5f},    {DBL_MAX, FLT_MAX},
    };
    for (const auto& c : floats) EXPECT_EQ(SaturateToFloat(c.value), c.single) << c.value;
}

}  // namespace
