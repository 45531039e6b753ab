#include "article/pinyin.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "article/pinyin_phrase_file.h"
#include "article/pinyin_phrases.h"
#include "article/word_list.h"
#include "core/charset.h"
#include "core/platform/paths.h"
#include "temp_folder.h"

namespace {

std::string G(const char* utf8) {
    return charset::Utf8ToGbk(utf8);
}

TEST(ToPinyin, CaseModesInitialsAndSeparators) {
    struct Case {
        const char* text;  // UTF-8
        std::int32_t mode;
        bool initials;
        const char* separator;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"中国", 2, false, " ", "Zhong Guo"},
        {"中国", 4, false, " ", "zhong guo"},
        {"中国", 1, false, " ", "Zhong guo"},
        {"中国", 3, false, " ", "ZHONG GUO"},
        {"中国", 4, true, " ", "z g"},
        {"中国", 3, true, "", "ZG"},
        {"中国 abc", 2, false, "-", "Zhong-Guo- abc"},
        {"abc中国", 4, false, "-", "abc-zhong-guo"},
        {"a中b", 4, false, "_", "a_zhong_b"},
        {"绿女", 4, false, "", "lvnv"},  // ü written v
        {"中国", 0, false, " ", ""},
        {"中国", 5, false, " ", ""},
        {"", 2, false, " ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToPinyin(G(c.text), c.mode, c.initials, c.separator), c.expected)
            << c.text << " mode " << c.mode;
}

TEST(ToPinyin, CharactersWithoutPinyinStayAsTheyAre) {
    // Full-width punctuation, a GB18030 four-byte character and a lone lead byte at the
    // end.
    const std::string others = G("！、") + G("😀") + "\xB0";
    EXPECT_EQ(ToPinyin(others, 2, false, "-"), others);
    EXPECT_EQ(ToPinyin(G("中！"), 2, false, "-"), "Zhong-" + G("！"));
}

TEST(ToPinyin, LinesAreJoinedWithCrLf) {
    EXPECT_EQ(ToPinyin(G("中国\r\n中国\n"), 1, false, " "), "Zhong guo\r\nzhong guo\r\n");
    EXPECT_EQ(ToPinyin(G("中\n\n国"), 2, false, "-"), "Zhong\r\n\r\nGuo");
    // A lone CR is part of its line.
    EXPECT_EQ(ToPinyin(G("中\r国"), 4, false, "-"), "zhong-\r-guo");
}

TEST(PinyinTable, CoversGb2312Hanzi) {
    EXPECT_EQ(FirstPinyinReading(0xB0, 0xA1), "a");    // 啊, first cell
    EXPECT_EQ(FirstPinyinReading(0xF7, 0xFE), "zha");  // 齄, last cell
    EXPECT_EQ(PinyinReadings(0xD6, 0xD0), "zhong");    // 中
    EXPECT_EQ(PinyinReadings(0xC0, 0xD6), "le yue");   // 乐: two readings
    EXPECT_EQ(FirstPinyinReading(0xD7, 0xFA), "");     // an empty GB2312 cell
    EXPECT_EQ(FirstPinyinReading(0xA1, 0xA1), "");     // symbols, not hanzi
    int withReading = 0;
    for (int lead = 0xB0; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            if (!FirstPinyinReading(lead, trail).empty()) ++withReading;
    EXPECT_EQ(withReading, 6763);
}

// The rest of GBK reads too: traditional forms from Big5 articles and rarer characters
// used to stay Chinese inside pinyin aliases.
TEST(PinyinTable, CoversTheRestOfGbk) {
    const struct {
        const char* text;
        const char* pinyin;
    } cases[] = {
        {"並丟", "BingDiu"},
        {"國語", "GuoYu"},
        {"朓觱邽", "TiaoBiGui"},
        {"臺灣", "TaiWan"},
        {"中國人", "ZhongGuoRen"},
        // the simplified form's first reading first, where kMandarin alone says zhang, hai
        {"長還調", "ChangHaiTiao"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToPinyin(G(c.text), 2, false, ""), c.pinyin) << c.text;
    EXPECT_EQ(FirstPinyinReading(0xB0, 0x40), "liu");  // 癅, GBK beyond GB2312
    EXPECT_EQ(FirstPinyinReading(0x81, 0x3F), "");     // no such GBK code
    EXPECT_EQ(FirstPinyinReading(0xA1, 0x40), "");     // a sign
    // Every GBK hanzi has a reading: the GB2312 ones and those of the block around them.
    int withReading = 0, hanzi = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string ch{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = charset::GbkToUtf8(ch);
            const bool isHanzi =
                utf8.size() == 3 && utf8 >= "\xE4\xB8\x80" && utf8 <= "\xE9\xBE\xA5";
            hanzi += isHanzi;
            withReading += isHanzi && !FirstPinyinReading(lead, trail).empty();
        }
    }
    // Ten unit signs made in Japan (兙 decagram, 瓧 decalitre …) have no Mandarin reading.
    EXPECT_EQ(withReading, hanzi - 10);
    EXPECT_EQ(FirstPinyinReading(0x83, 0xBE), "");  // 兙
    EXPECT_GT(hanzi, 20900);
}

}  // namespace

namespace {

// Polyphones read as the word they stand in, not by the character's first reading alone.
TEST(ToPinyin, WordsOfThePhraseTableTakeTheWordsReading) {
    struct Case {
        const char* text;  // UTF-8
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"长城", "ChangCheng"},
        {"校长", "XiaoZhang"},
        {"银行", "YinHang"},
        {"行走", "XingZou"},
        {"重庆", "ChongQing"},
        {"重要", "ZhongYao"},
        {"音乐", "YinYue"},
        {"快乐", "KuaiLe"},
        {"率领", "ShuaiLing"},
        {"效率", "XiaoLv"},
        {"都市", "DuShi"},
        {"首都", "ShouDu"},
        {"还是", "HaiShi"},
        {"还钱", "HuanQian"},
        {"西藏", "XiZang"},
        {"宝藏", "BaoZang"},
        {"睡觉", "ShuiJiao"},
        {"觉得", "JueDe"},
        {"了解", "LiaoJie"},
        {"便宜", "PianYi"},
        {"会计", "KuaiJi"},
        {"董事长", "DongShiZhang"},
        {"增长", "ZengZhang"},
        {"长江", "ChangJiang"},
        // The longest word wins, and a word ahead keeps the next one from matching
        // across its end (进行 before 行长).
        {"银行行长", "YinHangHangZhang"},
        {"进行长期合作", "JinXingChangQiHeZuo"},
        {"我还钱包", "WoHaiQianBao"},
        // A character alone takes its most common reading.
        {"长", "Chang"},
        {"行", "Xing"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToPinyin(G(c.text), 2, false, ""), c.expected) << c.text;
}

TEST(ToPinyin, PhraseReadingsFollowTheSeparatorCaseAndInitialsRules) {
    EXPECT_EQ(ToPinyin(G("去银行"), 1, false, "-"), "Qu-yin-hang");
    EXPECT_EQ(ToPinyin(G("去银行"), 3, true, ""), "QYH");
    EXPECT_EQ(ToPinyin(G("a银行!"), 4, false, " "), "a yin hang !");
    // A word broken by a line end or by another character is no word.
    EXPECT_EQ(ToPinyin(G("银\n行"), 4, false, " "), "yin\r\nxing");
    EXPECT_EQ(ToPinyin(G("银 行"), 4, false, ""), "yin xing");
    // A word at the end of a text, and a lead byte left alone after it.
    EXPECT_EQ(ToPinyin(G("重庆") + "\xB0", 4, false, ""), "chongqing\xB0");
}

// Every phrase of the table, read alone, reads as the table says: the matcher and the
// table agree, and the table is in the byte order the lookup's binary search needs.
TEST(PinyinPhrases, EveryPhraseReadsAsItsEntry) {
    ASSERT_GT(kPinyinPhraseCount, 500u);
    for (std::size_t i = 0; i < kPinyinPhraseCount; ++i) {
        const PinyinPhrase& phrase = kPinyinPhrases[i];
        const std::string text = phrase.text;
        ASSERT_EQ(text.size() % 2, 0u) << i;
        if (i > 0) {
            ASSERT_LT(std::string(kPinyinPhrases[i - 1].text), text) << i;
        }
        EXPECT_EQ(ToPinyin(text, 4, false, " "), phrase.reading) << i;
    }
}

}  // namespace

namespace {

// The phrase file as shipped (data/), and the tests' own files: each test says which
// phrases it reads with and goes back to the compiled-in ones at the end.
const std::string kShippedPhraseFile = QINGLUAN_TEST_DATA "/../../data/pinyin-more-phrases.txt";

class PinyinPhraseFileTest : public ::testing::Test {
protected:
    void TearDown() override { UnloadPinyinPhraseFile(); }
    std::string Pinyin(const char* utf8) { return ToPinyin(G(utf8), 2, false, ""); }
};

TEST_F(PinyinPhraseFileTest, TheShippedFileReadsOlderWordsAndNamesRight) {
    const struct {
        const char* text;
        const char* without;  // the compiled-in phrases alone
        const char* with;
    } cases[] = {
        {"还乡", "HaiXiang", "HuanXiang"},
        {"受降城", "ShouJiangCheng", "ShouXiangCheng"},
        {"清平调", "QingPingTiao", "QingPingDiao"},
        {"兵车行", "BingCheHang", "BingCheXing"},
        {"白日放歌须纵酒，青春作伴好还乡", "BaiRiFangGeXuZongJiu，QingChunZuoBanHaoHaiXiang",
         "BaiRiFangGeXuZongJiu，QingChunZuoBanHaoHuanXiang"},
        // the compiled-in phrases stay as they were
        {"银行行长", "YinHangHangZhang", "YinHangHangZhang"},
        {"进行长期合作", "JinXingChangQiHeZuo", "JinXingChangQiHeZuo"},
    };
    UnloadPinyinPhraseFile();
    for (const auto& c : cases) EXPECT_EQ(Pinyin(c.text), G(c.without)) << c.text;
    const PinyinPhraseFileState state = LoadPinyinPhraseFile(kShippedPhraseFile);
    ASSERT_EQ(state.error, "");
    EXPECT_GT(state.phrases, 1000u);
    for (const auto& c : cases) EXPECT_EQ(Pinyin(c.text), G(c.with)) << c.text;
    UnloadPinyinPhraseFile();
    EXPECT_EQ(Pinyin("还乡"), "HaiXiang");
}

// Two words one after the other read as each reads alone, as often with the file as
// without it: the file's words carry no weights and must not take the next word's
// characters (山长 before 长江).
TEST_F(PinyinPhraseFileTest, TheFileMisreadsNoMoreWordJoinsThanTheCompiledInPhrases) {
    std::vector<std::string> words;
    const std::string_view list = BuiltInWordList();
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t space = list.find(' ', start);
        const std::string_view word = list.substr(start, space - start);
        if (word.size() >= 4 && static_cast<unsigned char>(word[0]) >= 0xB0)
            words.emplace_back(word);
        start = space == std::string_view::npos ? list.size() : space + 1;
    }
    ASSERT_GT(words.size(), 30000u);
    std::mt19937 random(30);
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    std::vector<std::pair<const std::string*, const std::string*>> pairs;
    for (int i = 0; i < 200000; ++i) pairs.emplace_back(&words[pick(random)], &words[pick(random)]);
    auto misread = [&] {
        int n = 0;
        for (const auto& [a, b] : pairs)
            n += ToPinyin(*a + *b, 4, false, " ") !=
                 ToPinyin(*a, 4, false, " ") + " " + ToPinyin(*b, 4, false, " ");
        return n;
    };
    UnloadPinyinPhraseFile();
    const int without = misread();
    ASSERT_EQ(LoadPinyinPhraseFile(kShippedPhraseFile).error, "");
    const int with = misread();
    EXPECT_LE(with, without) << "without the file " << without;
}

TEST_F(PinyinPhraseFileTest, ADamagedFileIsNotUsedAndSaysWhy) {
    const std::string head = std::string(kPinyinPhraseFileHeader) + "\n";
    const struct {
        std::string content;
        const char* error;
    } cases[] = {
        {"", "the file is empty"},
        {"还乡 huan xiang\n# end: 1 phrases\n", "not a pinyin phrase file"},
        {head + "还乡 huan xiang\n", "cut short: no end line"},
        {head + "还乡 huan xiang\n# end: 2 phrases\n",
         "line 3: the end line counts 2 phrases, the file has 1"},
        {head + "还乡 huan\n# end: 1 phrases\n", "line 2: 2 characters but 1 syllables"},
        {head + "还乡 huan Xiang\n# end: 1 phrases\n", "line 2: a syllable is not lower-case"},
        {head + "还乡 huan  xiang\n# end: 1 phrases\n", "line 2: a syllable is empty"},
        {head + "还乡huan xiang\n# end: 1 phrases\n", "line 2: the phrase has a character that"},
        {head + "还 huan\n# end: 1 phrases\n", "line 2: a phrase is two characters or more"},
        {head + "還鄉 huan xiang\n# end: 1 phrases\n", "line 2: the phrase has a character"},
        {head + "还\xff乡 huan xiang\n# end: 1 phrases\n", "line 2: the phrase is not UTF-8"},
        {head + "还乡\n# end: 1 phrases\n", "line 2: a phrase without its syllables"},
        {head + "还乡 huan xiang\n还乡 huan xiang\n# end: 2 phrases\n",
         "line 3: the phrase is there twice"},
        {head + "还乡 huan xiang\n# end: 1 phrases\n受降城 shou xiang cheng\n",
         "line 4: text after the end line"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.Write("phrases.txt", c.content);
        const PinyinPhraseFileState state = LoadPinyinPhraseFile(path);
        EXPECT_EQ(state.path, path);
        EXPECT_EQ(state.phrases, 0u);
        EXPECT_TRUE(state.error.starts_with(c.error)) << state.error;
        EXPECT_EQ(Pinyin("还乡"), "HaiXiang") << c.error;
    }
    const PinyinPhraseFileState missing =
        LoadPinyinPhraseFile(platform::JoinPath(folder.Gbk(), "none.txt"));
    EXPECT_EQ(missing.error, "no such file");
    EXPECT_EQ(Pinyin("还乡"), "HaiXiang");
}

TEST_F(PinyinPhraseFileTest, AFileOfTheFormReadsWithCommentsCrLfAndItsOwnReadings) {
    TempFolder folder;
    const std::string path = folder.Write(
        "phrases.txt", std::string(kPinyinPhraseFileHeader) +
                           "\r\n# a comment\r\n\r\n还乡 huan xiang\r\n银行 yin xing\r\n"
                           "# end: 2 phrases\r\n\r\n");
    const PinyinPhraseFileState state = LoadPinyinPhraseFile(path);
    EXPECT_EQ(state.error, "");
    EXPECT_EQ(state.phrases, 2u);
    EXPECT_EQ(Pinyin("还乡"), "HuanXiang");
    EXPECT_EQ(Pinyin("银行"), "YinXing");  // the file's reading wins over the compiled-in one
    EXPECT_EQ(Pinyin("长城"), "ChangCheng");
    // A damaged file afterwards leaves the compiled-in phrases alone, not the earlier file's.
    EXPECT_NE(LoadPinyinPhraseFile(folder.Write("bad.txt", "x\n")).error, "");
    EXPECT_EQ(Pinyin("还乡"), "HaiXiang");
    EXPECT_EQ(Pinyin("银行"), "YinHang");
}

TEST(PinyinPhraseFileCandidates, BesideTheProgramThenTheInstalledDataFolder) {
    const std::string bin = platform::JoinPath(platform::JoinPath("", "usr"), "bin");
    const std::vector<std::string> candidates = PinyinPhraseFileCandidates(bin);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], platform::JoinPath(bin, "pinyin-more-phrases.txt"));
    const std::string share =
        platform::JoinPath(platform::JoinPath(platform::JoinPath("", "usr"), "share"), "qingluan");
    EXPECT_EQ(candidates[1], platform::JoinPath(share, "pinyin-more-phrases.txt"));
}

}  // namespace
