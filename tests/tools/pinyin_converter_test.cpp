/*
 * Tests ConvertToPinyin and KeepOnlyLetters directly, then the PinyinConverter window through a
 * MemoryToolView. Tracing the cases shows the PinyinConversion field order: case mode, initials
 * only, clean-up to letters, keep spaces, keep line breaks. Case modes 1 to 4 give "Zhong guo",
 * "Zhong Guo", "ZHONG GUO" and "zhong guo". The window tests set radio buttons and check boxes,
 * call the converter's click handlers and read the result box. Opened and Closed take a
 * ConfigStore and the view's Form to restore and save the window's options.
 */
#include "tools/pinyin_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/config_store.h"
#include "tool_test_view.h"

namespace {

TEST(ConvertToPinyin, CaseModesInitialsAndCleanUp) {
    struct Case {
        const char* text;  // UTF-8
        PinyinConversion conversion;
        const char* expected;
    };
    // Same options as the first case: mode 2 with no clean-up.
    const PinyinConversion noCleanUp{2, false, false, false, true};
    // In "中国 abc!" with mode 3, the initials are upper-cased, but the ASCII "abc" keeps its own
    // case, and clean-up drops the space and "!". In "银行，重庆。" each full-width punctuation mark
    // leaves a space when spaces are kept, which gives the double space after "Hang" and the
    // trailing space.
    const std::vector<Case> cases = {
        {"中国", {2, false, false, false, true}, "Zhong Guo"},
        {"中国", {4, false, false, false, true}, "zhong guo"},
        {"中国", {1, false, false, false, true}, "Zhong guo"},
        {"中国", {3, false, false, false, true}, "ZHONG GUO"},
        {"中国", {4, true, false, false, true}, "z g"},
        {"中国", {2, false, true, false, true}, "ZhongGuo"},  // spaces removed
        {"中国", {2, false, true, true, true}, "Zhong Guo"},  // spaces kept
        {"中国 abc!", {3, true, true, false, true}, "ZGabc"},
        {"银行，重庆。", {2, false, true, true, true}, "Yin Hang  Chong Qing "},
        {"", noCleanUp, ""},
        {"", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertToPinyin(G(c.text), c.conversion), c.expected) << c.text;
}

// A lone "\n" comes out as "\r\n". The keep-line-breaks field matters only with clean-up: in the
// third call, clean-up is off and the breaks survive although the field is false.
TEST(ConvertToPinyin, LineBreaksKeptOrRunTogether) {
    const std::string text = G("中国\r\n北京\n上海");
    EXPECT_EQ(ConvertToPinyin(text, {2, false, true, false, true}),
              "ZhongGuo\r\nBeiJing\r\nShangHai");
    EXPECT_EQ(ConvertToPinyin(text, {2, false, true, false, false}), "ZhongGuoBeiJingShangHai");
    EXPECT_EQ(ConvertToPinyin(text, {2, false, false, false, false}),
              "Zhong Guo\r\nBei Jing\r\nShang Hai");
}

// The two flags of KeepOnlyLetters are keep spaces and keep line breaks. In "a\x81Ab\tc
// d\r\n\x81", the lead byte 0x81 takes its following "A" with it, and the final lone 0x81 goes
// too, so only "abc" and the allowed space or CRLF remain.
TEST(KeepOnlyLetters, DoubleByteCharactersGoWhole) {
    // ˊ (A8 40) and ˋ (A8 41) are GBK signs without a reading: ToPinyin leaves them, and
    // their second bytes ('@', 'A') must not survive the clean-up as a letter.
    const std::string traditional = "\xA8\x40\xA8\x41";
    // Without clean-up the signs pass through after "Zhong ". With clean-up on (the next line),
    // both two-byte signs go whole.
    EXPECT_EQ(ConvertToPinyin(G("中") + traditional, {2, false, false, false, true}),
              "Zhong " + traditional);
    EXPECT_EQ(ConvertToPinyin(G("中") + traditional, {2, false, true, false, true}), "Zhong");
    EXPECT_EQ(KeepOnlyLetters("a\x81"
                              "Ab\tc d\r\n\x81",
                              true, false),
              "abc d");
    EXPECT_EQ(KeepOnlyLetters("a\x81"
                              "Ab\tc d\r\n\x81",
                              false, true),
              "abcd\r\n");
    EXPECT_EQ(KeepOnlyLetters(G("　全角ＡＢ"), true, true), "");  // full-width space and letters
}

// The converter's window in memory, with its layout defaults.
struct ConverterInMemory {
    // The layout defaults: "拼音首大写" is selected, and clean-up and keep line breaks are checked.
    ConverterInMemory() {
        m_view.Add("编辑框汉字");
        m_view.Add("编辑框结果");
        m_view.Add("按钮粘贴汉字", false, "粘贴\r\n汉字");
        m_view.Add("按钮转换拼音", false, "转换拼音");
        m_view.Add("按钮复制结果", false, "复制结果");
        m_view.Add("单选框全部小写");
        m_view.Add("单选框全部大写");
        m_view.Add("单选框拼音首大写", true);
        m_view.Add("单选框首字母大写");
        m_view.Add("选择框首拼模式");
        m_view.Add("选择框清除非字母", true);
        m_view.Add("选择框保留空格");
        m_view.Add("选择框保留换行", true);
    }

    // Checks exactly one radio button of the case group, as a real group would.
    void SelectCase(const char* radio) {
        for (const char* r :
             {"单选框全部小写", "单选框全部大写", "单选框拼音首大写", "单选框首字母大写"})
            m_view.At(r).checked = std::string(r) == radio;
    }

    // Sets the source box, runs the Convert handler, and returns what it wrote to the result box.
    std::string Convert(const char* utf8) {
        m_view.At("编辑框汉字").text = G(utf8);
        m_converter.ConvertClicked();
        return m_view.At("编辑框结果").text;
    }

    MemoryToolView m_view;
    // Declared after m_view, so the converter is built after the view it is given.
    PinyinConverter m_converter{m_view};
};

class PinyinConverterWindow : public ::testing::Test, public ConverterInMemory {};

// Clean-up is switched off first so that the spaces between syllables stay.
TEST_F(PinyinConverterWindow, ConvertReadsTheOptions) {
    m_view.At("选择框清除非字母").checked = false;
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"单选框拼音首大写", "Zhong Guo"},
        {"单选框全部小写", "zhong guo"},
        {"单选框首字母大写", "Zhong guo"},
        {"单选框全部大写", "ZHONG GUO"},
    };
    for (const auto& [radio, expected] : cases) {
        SelectCase(radio);
        EXPECT_EQ(Convert("中国"), expected) << radio;
    }
    SelectCase("单选框全部小写");
    m_view.At("选择框首拼模式").checked = true;
    EXPECT_EQ(Convert("中国"), "z g");
    m_view.At("选择框清除非字母").checked = true;
    // Clean-up is on and keep line breaks is still at its default, so the CRLF survives between
    // "zg" and "cq".
    EXPECT_EQ(Convert("中国\r\n重庆"), "zg\r\ncq");
    m_view.At("选择框保留换行").checked = false;
    EXPECT_EQ(Convert("中国\r\n重庆"), "zgcq");
    EXPECT_EQ(Convert(""), "");
}

// Paste and copy go through the view's clipboard string. LettersOnlyClicked enables both keep
// boxes only while the clean-up box is checked.
TEST_F(PinyinConverterWindow, PasteCopyAndTheEnablingRule) {
    m_view.clipboard = G("剪贴板");
    m_converter.PasteClicked();
    EXPECT_EQ(m_view.At("编辑框汉字").text, G("剪贴板"));
    m_view.At("编辑框结果").text = "Jian Tie Ban";
    m_converter.CopyClicked();
    EXPECT_EQ(m_view.clipboard, "Jian Tie Ban");

    m_view.At("选择框清除非字母").checked = false;
    m_converter.LettersOnlyClicked();
    EXPECT_FALSE(m_view.At("选择框保留空格").enabled);
    EXPECT_FALSE(m_view.At("选择框保留换行").enabled);
    m_view.At("选择框清除非字母").checked = true;
    m_converter.LettersOnlyClicked();
    EXPECT_TRUE(m_view.At("选择框保留空格").enabled);
    EXPECT_TRUE(m_view.At("选择框保留换行").enabled);
}

// Closed writes the options under the window's section. It leaves out edit boxes, buttons and the
// keep-line-breaks box, so after a reopen that box falls back to its layout default. Clean-up was
// restored unchecked, which disables both keep boxes.
TEST_F(PinyinConverterWindow, StateSurvivesAReopenButNotTheTextsOrKeepLineBreaks) {
    TempFolder folder;
    const std::string path = folder / "settings.ini";
    {
        ConfigStore store;
        ASSERT_TRUE(store.Bind(path));
        m_converter.Opened(store, m_view.Form());  // an empty file changes nothing
        EXPECT_TRUE(m_view.At("单选框拼音首大写").checked);
        SelectCase("单选框全部大写");
        m_view.At("选择框首拼模式").checked = true;
        m_view.At("选择框清除非字母").checked = false;
        m_view.At("选择框保留空格").checked = true;
        m_view.At("选择框保留换行").checked = false;
        m_view.At("编辑框汉字").text = G("汉字");
        m_view.At("编辑框结果").text = "HZ";
        m_converter.Closed(store, m_view.Form());
        const std::string content = store.Content();
        EXPECT_NE(content.find(G("[汉字拼音转换器]")), std::string::npos);
        // The content is searched for name fragments, so a saved key holding any of them would
        // fail.
        for (const char* unsaved : {"编辑框", "按钮", "保留换行"})
            EXPECT_EQ(content.find(G(unsaved)), std::string::npos) << unsaved;
    }
    ConverterInMemory fresh;
    ConfigStore store;
    ASSERT_TRUE(store.Bind(path));
    fresh.m_converter.Opened(store, fresh.m_view.Form());
    MemoryToolView& v = fresh.m_view;
    EXPECT_TRUE(v.At("单选框全部大写").checked);
    EXPECT_FALSE(v.At("单选框拼音首大写").checked);
    EXPECT_TRUE(v.At("选择框首拼模式").checked);
    EXPECT_FALSE(v.At("选择框清除非字母").checked);
    EXPECT_TRUE(v.At("选择框保留空格").checked);
    EXPECT_TRUE(v.At("选择框保留换行").checked);  // its layout default
    EXPECT_EQ(v.At("编辑框汉字").text, "");
    // The enabling rule ran after the restore.
    EXPECT_FALSE(v.At("选择框保留空格").enabled);
    EXPECT_FALSE(v.At("选择框保留换行").enabled);
}

}  // namespace
