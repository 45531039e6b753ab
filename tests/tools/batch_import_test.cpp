/*
 * Checks the batch import of sites: an input dialog takes lines of '|'-separated fields, each line
 * becomes a site added through the site editor, and empty fields fall back to the main window's
 * current controls. The fixture joins an in-memory main window, an in-memory batch tools window
 * whose input dialog answers with `input` in GBK, a site list, and an editor and hooks that both
 * read `running`. Each test runs BatchImportSites through Import, then reads the summary, the site
 * list, and the messages, dialogs and captions the tools view recorded. Pump hooks run inside the
 * import's loop, so tests use them to click again or start an update at a chosen line.
 */
#include "tools/batch_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/charset.h"
#include "core/events.h"
#include "settings/memory_site_view.h"
#include "settings/site_editor.h"
#include "settings/site_records.h"
#include "tools/batch_tools.h"
#include "tools/memory_batch_tools_view.h"

namespace {

// The code under test stores and compares GBK bytes, so test text written in UTF-8 goes through G
// on the way in and U on the way out, and expectations stay readable.
std::string G(const std::string& utf8) {
    return charset::Utf8ToGbk(utf8);
}
std::string U(const std::string& gbk) {
    return charset::GbkToUtf8(gbk);
}

// Removes the pump hook a test installed, whatever the test's outcome.
struct PumpHook {
    // The hook runs at every event pump during an import. Clearing it in the destructor keeps it
    // from firing in later tests, even when an ASSERT returns early.
    explicit PumpHook(std::function<void()> hook) { SetPumpEventsHook(std::move(hook)); }
    ~PumpHook() { SetPumpEventsHook(nullptr); }
};

// The main window showing its design values, an empty site list, and the batch tools
// window whose input dialog answers with `input`.
class BatchImportTest : public ::testing::Test {
protected:
    // Design values give every test the same fallbacks for empty fields. Only an input-mode
    // request is confirmed with the text; any other request, such as the failure dialog, gets a
    // default TextResult.
    void SetUp() override {
        WriteSiteToControls(DesignSiteValues(), main);
        tools.textAnswer = [this](const TextRequest& request) {
            if (!request.inputMode) return TextResult{};
            return TextResult{true, G(input)};
        };
    }

    // The lines are read when the dialog is answered, so setting `input` before the call is
    // enough, and a test can change `tools.textAnswer` between imports.
    BatchImportSummary Import(const std::string& utf8Lines) {
        input = utf8Lines;
        return BatchImportSites(windows, hooks);
    }

    const SiteConfig& Site(std::size_t i) const { return sites.at(i); }
    // The import button's caption shows progress while lines are handled and returns to the
    // button's own text afterwards; tests compare it in UTF-8.
    std::string Caption() const { return U(tools.Caption(G("按钮批量导入"))); }
    std::string Message(std::size_t i) const { return U(tools.messages.at(i).text); }
    // The failure dialog, when one was shown.
    const TextRequest* FailureDialog() const {
        for (const auto& request : tools.textRequests)
            if (!request.inputMode) return &request;
        return nullptr;
    }
    // textOwnerless runs parallel to textRequests, entry for entry, so the failure dialog's flag
    // is at that dialog's own index.
    bool FailureDialogOwnerless() const {
        for (std::size_t i = 0; i < tools.textRequests.size(); ++i)
            if (!tools.textRequests[i].inputMode) return tools.textOwnerless.at(i);
        return false;
    }

    // Members are built in declaration order, so sites, main and running must come before the
    // editor, hooks and windows that are built from them.
    SiteList sites;
    MemorySiteView main;
    bool running = false;
    // The editor's predicate refuses changes while `running` is true; a test that sets it
    // mid-import makes the editor refuse the line under way.
    SiteEditor editor{sites, main, nullptr, [this] { return !running; }};
    MemoryBatchToolsView tools;
    // The two empty members are the category hooks that later tests assign by name; the third
    // tells the import whether an update runs.
    BatchImportHooks hooks{{}, {}, [this] { return running; }};
    BatchImportWindows windows{tools, main, editor, sites};
    std::string input;
};

// The help is the input dialog's prompt and is compared whole, CR LFs included, so any change to
// its wording or field order must change this text too; a later test also parses its example line.
TEST(BatchImportHelpTest, PromptIsTheFormatWithAnExampleLine) {
    EXPECT_EQ(U(BatchImportHelp()),
              "一行一个站点配置，每个站点配置的不同参数以‘|’隔开\r\n\r\n"
              "格式：域名|用户|密码|编码|后台目录|文章目录|文件过滤|文件编码|更新数量|"
              "删除已更新文章|每篇间隔秒|文章首行当标题|加网页段落标签|后台登录码|API密钥\r\n"
              "例子：www.example.com|admin|mirtle|0|admin|C:\\用于更新的文章所在目录|*.*|0|0|"
              "真|0.01|假|假\r\n\r\n"
              "（留空的参数将默认使用主界面的当前设定值；复选框的值，打勾为‘真’，不打勾为‘假’；"
              "弹出框的值，从 0 开始按顺序；导入期间请不要操作主界面）");
}

// Only CR LF ends a line: empty text gives no lines, a final CR LF adds no empty last line, and an
// empty line inside the text is kept. For fields, a trailing empty field is dropped ("a|b|" gives
// two), "|" gives one empty field, and an empty line gives none.
TEST(BatchImportSplitTest, LinesAndFields) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } lineCases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\nb", {"a\nb"}},  // only CR LF ends a line
    };
    for (const auto& c : lineCases) EXPECT_EQ(SplitImportLines(c.text), c.lines) << c.text;

    const struct {
        std::string line;
        std::vector<std::string> fields;
    } fieldCases[] = {
        {"a|b|c", {"a", "b", "c"}},
        {"a||c", {"a", "", "c"}},
        {"a|b|", {"a", "b"}},
        {"|", {""}},
        {"", {}},
        // 遼 is 0xDF 0x7C in GBK: its trail byte is a "|" that separates nothing
        {G("h|u|p|0|admin|D:\\遼寧|*.txt"), {"h", "u", "p", "0", "admin", G("D:\\遼寧"), "*.txt"}},
    };
    // Fields are compared as GBK bytes, so the splitter must step over double-byte characters
    // instead of cutting at every '|' byte.
    for (const auto& c : fieldCases) EXPECT_EQ(SplitImportFields(c.line), c.fields) << c.line;
}

// The example is cut from the help text between "例子：" and the next CR LF, so help and parser are
// checked against each other. The controls are first set against the example (deletion unchecked,
// first-line title checked, character set 1), so every field that matches must have come from the
// line.
TEST_F(BatchImportTest, TheHelpExampleLineSetsEveryField) {
    main.SetChecked(G("选择框删除已更新文章"), false);
    main.SetChecked(G("选择框首行标题"), true);
    main.SetIndex(G("组合框编码"), 1);
    const std::string help = U(BatchImportHelp());
    const auto from = help.find("例子：") + std::string("例子：").size();
    const std::string example = help.substr(from, help.find("\r\n", from) - from);
    const std::string line = "x." + example;  // another host than the design domain box's
    ASSERT_EQ(Import(line).imported, 1) << line;
    const SiteConfig& s = Site(0);
    EXPECT_EQ(s.域名, "x.www.example.com");
    EXPECT_EQ(s.用户, "admin");
    EXPECT_EQ(s.密码, "mirtle");
    EXPECT_EQ(s.编码, 0);
    EXPECT_EQ(s.后台, "admin");
    EXPECT_EQ(U(s.文章目录), "C:\\用于更新的文章所在目录");
    EXPECT_EQ(s.文件过滤, "*.*");
    EXPECT_EQ(s.文件编码, 0);
    EXPECT_EQ(s.更新数量, 0);
    EXPECT_TRUE(s.删除已更新文章);
    EXPECT_FLOAT_EQ(s.间隔秒1, 0.01f);
    EXPECT_FALSE(s.首行标题);
    EXPECT_FALSE(s.段落标签);
    // An imported site is enabled, and its list row reads "domain(user)".
    EXPECT_TRUE(s.启用);
    EXPECT_EQ(U(main.rows.at(0).text), "x.www.example.com(admin)");
}

// One line each into an empty list, with the controls at their design values except the
// ones set here: what the site gets.
TEST_F(BatchImportTest, OneLineFieldRules) {
    const struct {
        const char* line;
        bool added;
        std::function<void(const SiteConfig&)> expect;
    } cases[] = {
        {"a.com|u|p", true,
         [](const SiteConfig& s) {
             // the other options are the controls', the character set unchanged
             EXPECT_EQ(s.编码, 1);
             EXPECT_EQ(s.后台, "manage");
             EXPECT_EQ(s.文件过滤, "*.txt");
             EXPECT_TRUE(s.删除已更新文章);
             EXPECT_EQ(s.标签数1, 3);
             EXPECT_EQ(s.别名左边, "tb_");
             EXPECT_FLOAT_EQ(s.间隔秒1, 0.01f);
         }},
        {"a.com|u|p||||||||||", true, [](const SiteConfig& s) { EXPECT_EQ(s.编码, 1); }},
        {"|u|p", false, nullptr},
        {"a.com||p", false, nullptr},
        {"a.com|u|", false, nullptr},
        {"a.com|u", false, nullptr},
        {"HTTP://A.com/ |u|p", true, [](const SiteConfig& s) { EXPECT_EQ(s.域名, "A.com"); }},
        {"a.com|u|p|0", true, [](const SiteConfig& s) { EXPECT_EQ(s.编码, 0); }},
        {"a.com|u|p|x", true, [](const SiteConfig& s) { EXPECT_EQ(s.编码, 0); }},
        {"a.com|u|p|5", true, [](const SiteConfig& s) { EXPECT_EQ(s.编码, 5); }},
        {"a.com|u|p|||||||||真", true, [](const SiteConfig& s) { EXPECT_TRUE(s.首行标题); }},
        {"a.com|u|p|||||||1", true, [](const SiteConfig& s) { EXPECT_FALSE(s.删除已更新文章); }},
        {"a.com|u|p|||||||true", true, [](const SiteConfig& s) { EXPECT_FALSE(s.删除已更新文章); }},
        {"a.com|u|p||||||||0.5|真|真", true,
         [](const SiteConfig& s) {
             EXPECT_FLOAT_EQ(s.间隔秒1, 0.5f);
             EXPECT_TRUE(s.首行标题);
             EXPECT_TRUE(s.段落标签);
         }},
        {"a.com|u|p||adm|/articles|*.htm|2|7abc", true,
         [](const SiteConfig& s) {
             EXPECT_EQ(s.后台, "adm");
             EXPECT_EQ(s.文章目录, "/articles");
             EXPECT_EQ(s.文件过滤, "*.htm");
             EXPECT_EQ(s.文件编码, 2);
             EXPECT_EQ(s.更新数量, 7);
         }},
        {"a.com|u|p||||||||||真", true, [](const SiteConfig& s) { EXPECT_EQ(s.后台登录码, ""); }},
        {"a.com|u|p||||||||||真|Ab12cd34|k3y&=|more", true,
         [](const SiteConfig& s) {
             EXPECT_TRUE(s.段落标签);
             EXPECT_EQ(s.后台登录码, "Ab12cd34");
             EXPECT_EQ(s.API密钥, "k3y&=");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // An import writes a line's fields into the controls, which the next line then falls back
        // to, so each case starts again from the design values and its own settings.
        sites.clear();
        main.ClearRows();
        WriteSiteToControls(DesignSiteValues(), main);
        main.SetIndex(G("组合框编码"), 1);
        main.SetText(G("编辑框后台"), "manage");
        main.SetText(G("编辑框文件过滤"), "*.txt");
        main.SetChecked(G("选择框删除已更新文章"), true);
        const auto summary = Import(c.line);
        ASSERT_EQ(summary.imported, c.added ? 1 : 0);
        ASSERT_EQ(sites.size(), c.added ? 1u : 0u);
        // A failed line is listed once, as typed, followed by CR LF; an added one leaves the
        // failures empty.
        EXPECT_EQ(U(summary.failures), c.added ? "" : std::string(c.line) + "\r\n");
        if (c.expect) c.expect(Site(0));
    }
}

TEST_F(BatchImportTest, SeveralLinesWithFailuresAndTheirDialog) {
    const auto summary =
        Import("a.com|u|p\r\n\r\nb.com|u|p|1\r\na.com|u|q\r\nnouser.com\r\nc.com|u|p\r\n");
    EXPECT_EQ(summary.outcome, BatchImportOutcome::Done);
    EXPECT_EQ(summary.imported, 3);
    ASSERT_EQ(sites.size(), 3u);
    EXPECT_EQ(Site(0).域名, "a.com");
    EXPECT_EQ(Site(1).编码, 1);
    // field 4 went into the drop-down, which the next line, without one, keeps
    EXPECT_EQ(Site(2).编码, 1);
    ASSERT_EQ(tools.messages.size(), 1u);
    EXPECT_EQ(Message(0), "导入完成：导入了 3 个站点，现在总共有 3 个站点");
    EXPECT_EQ(tools.messages[0].title, "");
    const auto* failed = FailureDialog();
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(FailureDialogOwnerless());
    EXPECT_FALSE(failed->prompt.has_value());
    EXPECT_EQ(U(failed->title), "这是导入失败的站点信息：");
    // the empty line is an empty line of the dialog; the duplicate's row text is taken
    EXPECT_EQ(U(failed->text), "\r\na.com|u|q\r\nnouser.com\r\n");
    EXPECT_EQ(Caption(), "批量导入站点");
    // The list title starts with the new count of sites.
    EXPECT_EQ(U(main.listTitle).find("emlog网站列表(3)"), 0u);
}

// Since a final CR LF adds no line, both inputs must give the same sites and no failure dialog.
// The recorded requests are cleared so FailureDialog looks only at the second import.
TEST_F(BatchImportTest, ATrailingLineBreakChangesNothing) {
    Import("a.com|u|p\r\nb.com|u|p");
    const SiteList without = sites;
    sites.clear();
    main.ClearRows();
    WriteSiteToControls(DesignSiteValues(), main);
    tools.textRequests.clear();
    Import("a.com|u|p\r\nb.com|u|p\r\n");
    ASSERT_EQ(sites.size(), without.size());
    for (std::size_t i = 0; i < sites.size(); ++i)
        EXPECT_EQ(SiteKeyValues(sites[i]), SiteKeyValues(without[i]));
    EXPECT_EQ(FailureDialog(), nullptr);
}

// A site counts as listed when its host, compared without letter case, and its user both match.
// After the first import, b.com/u and a.com/v are new, so there are 3 sites, and A.COM/u and
// B.com/u match two of them.
TEST_F(BatchImportTest, DuplicatesOfListedSitesFail) {
    Import("a.com|u|p\r\na.com|u|p");
    EXPECT_EQ(sites.size(), 1u);
    ASSERT_NE(FailureDialog(), nullptr);
    EXPECT_EQ(U(FailureDialog()->text), "a.com|u|p\r\n");
    // the same user on another domain, and another user on the same domain, are new
    EXPECT_EQ(Import("b.com|u|p\r\na.com|v|p").imported, 2);
    // the host in other letters is the same site
    EXPECT_EQ(Import("A.COM|u|p\r\nB.com|u|p").imported, 0);
    EXPECT_EQ(sites.size(), 3u);
}

// The input dialog starts with the tools window's remembered list text, is 700 wide and has an
// owner. A confirmed import stores the confirmed text there; a cancelled one gives Cancelled, adds
// no site and no message, and keeps the old text.
TEST_F(BatchImportTest, TheInputStartsWithTheLastConfirmedText) {
    tools.SetText(G("编辑框域名列表"), G("old.com|u|p"));
    Import("a.com|u|p");
    ASSERT_FALSE(tools.textRequests.empty());
    const TextRequest& asked = tools.textRequests[0];
    EXPECT_EQ(asked.text, G("old.com|u|p"));
    EXPECT_EQ(asked.prompt, BatchImportHelp());
    EXPECT_EQ(U(asked.title), "批量导入站点");
    EXPECT_EQ(asked.width, 700);
    EXPECT_TRUE(asked.inputMode);
    EXPECT_FALSE(tools.textOwnerless.at(0));
    EXPECT_EQ(tools.Text(G("编辑框域名列表")), G("a.com|u|p"));

    // Cancel: nothing added, nothing shown, the remembered text kept
    tools.textAnswer = [](const TextRequest&) { return TextResult{}; };
    EXPECT_EQ(Import("b.com|u|p").outcome, BatchImportOutcome::Cancelled);
    EXPECT_EQ(sites.size(), 1u);
    EXPECT_EQ(tools.messages.size(), 1u);
    EXPECT_EQ(tools.Text(G("编辑框域名列表")), G("a.com|u|p"));
}

TEST_F(BatchImportTest, ASecondClickStopsBeforeTheNextLine) {
    std::string lines;
    for (int i = 1; i <= 10; ++i) lines += "s" + std::to_string(i) + ".com|u|p\r\n";
    lines.replace(lines.find("s2.com"), 6, "");  // line 2 fails: no domain
    int clicks = 0;
    std::vector<std::string> captions;
    PumpHook hook([&] {
        captions.push_back(Caption());
        if (Caption() == "已导入 3 个站点" && clicks++ == 0) {
            EXPECT_EQ(BatchImportSites(windows, hooks).outcome, BatchImportOutcome::StopRequested);
            EXPECT_EQ(Caption(), "正在停止中..");
        }
    });
    const auto summary = Import(lines);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(summary.imported, 2);  // lines 1 and 3
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(Site(1).域名, "s3.com");
    EXPECT_EQ(Message(0), "导入完成：导入了 2 个站点，现在总共有 2 个站点");
    ASSERT_NE(FailureDialog(), nullptr);
    EXPECT_EQ(U(FailureDialog()->text), "|u|p\r\n");
    EXPECT_EQ(Caption(), "批量导入站点");
    EXPECT_EQ(captions.front(), "已导入 1 个站点");
}

// With both tools boxes checked, each added site is shown and then read quietly, and then every
// category is checked with mode 1; the checked ids are stored as "3,7" and the tree with its 2
// items. With the boxes cleared, neither hook is called.
TEST_F(BatchImportTest, CategoriesAreReadAndCheckedWhenTheBoxesSaySo) {
    std::vector<std::string> calls;
    hooks.readCategoriesForShownSite = [&](bool quiet) {
        calls.push_back(std::string("read ") + (quiet ? "quiet" : "loud") + " " +
                        main.Text(G("编辑框域名")));
        CategoryTree tree;
        tree.items = {{G("新闻"), "3", 0, 0}, {G("体育"), "7", 0, 0}};
        main.ShowTree(tree);
    };
    hooks.setAllCategoryChecks = [&](std::int32_t mode) {
        calls.push_back("check " + std::to_string(mode));
        CategoryTree tree = main.Tree();
        for (auto& item : tree.items) item.state = CategoryTree::kChecked;
        main.ShowTree(tree);
    };
    tools.checks[G("选择框读取分类列表")] = true;
    tools.checks[G("选择框全选分类列表")] = true;
    Import("a.com|u|p\r\nb.com|u|p");
    EXPECT_EQ(calls, (std::vector<std::string>{"read quiet a.com", "check 1", "read quiet b.com",
                                               "check 1"}));
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(Site(0).分类ID, "3,7");
    EXPECT_EQ(CategoryTree::Parse(Site(1).分类数据).items.size(), 2u);

    calls.clear();
    tools.checks.clear();
    Import("c.com|u|p");
    EXPECT_TRUE(calls.empty());
}

// A running update refuses the import before the dialog is asked: no site, no request, one
// message, and the caption left alone.
TEST_F(BatchImportTest, RefusedWhileAnUpdateRuns) {
    running = true;
    const auto summary = Import("a.com|u|p");
    EXPECT_EQ(summary.outcome, BatchImportOutcome::Refused);
    EXPECT_TRUE(sites.empty());
    EXPECT_TRUE(tools.textRequests.empty());
    ASSERT_EQ(tools.messages.size(), 1u);
    EXPECT_EQ(Message(0), "站群更新正在进行，不能批量导入站点，请在更新结束后再试！");
    EXPECT_EQ(Caption(), "批量导入站点");
}

TEST_F(BatchImportTest, AnUpdateStartedDuringTheImportEndsIt) {
    PumpHook hook([&] {
        if (Caption() == "已导入 2 个站点") running = true;
    });
    const auto summary = Import("a.com|u|p\r\nb.com|u|p\r\nc.com|u|p");
    // line 2 was under way and the editor refused it; line 3 was never started
    EXPECT_EQ(summary.imported, 1);
    EXPECT_EQ(sites.size(), 1u);
    EXPECT_EQ(U(summary.failures), "b.com|u|p\r\n");
    EXPECT_EQ(Caption(), "批量导入站点");
}

// The import is one batch operation among the others: none of them starts while another
// runs, since each moves the site selection the others write through.
TEST_F(BatchImportTest, OneBatchOperationAtATime) {
    // state.running holds the name of the running operation's button; while it is not empty, every
    // other batch operation refuses to start.
    BatchState state;
    windows.state = &state;
    BatchTools batch(editor, main, tools, state, [this] { return running; });

    // Another operation runs: the import is refused before it asks for anything.
    state.running = G("按钮批量读取");
    EXPECT_EQ(Import("a.com|u|p").outcome, BatchImportOutcome::Refused);
    EXPECT_TRUE(sites.empty());
    EXPECT_TRUE(tools.textRequests.empty());
    ASSERT_EQ(tools.messages.size(), 1u);
    EXPECT_EQ(Message(0), "另一个批处理操作正在进行，请等它完成或先停止它。");
    EXPECT_EQ(Caption(), "批量导入站点");
    state.running.clear();

    // While the import runs, a batch read or deletion clicked meanwhile is refused.
    std::vector<bool> refusedStarts;
    PumpHook hook([&] {
        if (Caption() != "已导入 2 个站点" || !refusedStarts.empty()) return;
        refusedStarts.push_back(!batch.BatchReadCategories().started);
        refusedStarts.push_back(!batch.BatchDeleteArticles().started);
    });
    // Both refusals during the import add their own message, so there are four: the earlier
    // refusal, these two, and the import's summary. Once the import is done, the state is empty
    // again and the delete button shows its own caption.
    EXPECT_EQ(Import("a.com|u|p\r\nb.com|u|p").imported, 2);
    EXPECT_EQ(refusedStarts, (std::vector<bool>{true, true}));
    ASSERT_EQ(tools.messages.size(), 4u);
    EXPECT_EQ(Message(1), "另一个批处理操作正在进行，请等它完成或先停止它。");
    EXPECT_EQ(Message(2), "另一个批处理操作正在进行，请等它完成或先停止它。");
    EXPECT_TRUE(state.running.empty());
    EXPECT_EQ(U(tools.Caption(G("按钮删除文章"))), "批量删除文章");
}

// Events during an imported site's category read may move the selection to another site
// (a click on the list): the import then leaves its row as added, instead of writing the
// other site's domain, user and password into it.
TEST_F(BatchImportTest, ASelectionMovedDuringTheReadIsNotWrittenIntoTheNewRow) {
    // The read hook selects row 0 and shows it, as a click on the list would. Row 1 must still
    // hold b.com, ub and pb, and its text must read "b.com(ub)".
    ASSERT_EQ(Import("a.com|ua|pa").imported, 1);
    tools.checks[G("选择框读取分类列表")] = true;
    hooks.readCategoriesForShownSite = [&](bool) {
        main.SelectRow(0);
        editor.ShowSelectedSite();
    };
    EXPECT_EQ(Import("b.com|ub|pb").imported, 1);
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(Site(0).域名, "a.com");
    EXPECT_EQ(Site(1).域名, "b.com");
    EXPECT_EQ(Site(1).用户, "ub");
    EXPECT_EQ(Site(1).密码, "pb");
    EXPECT_EQ(U(main.RowText(1)), "b.com(ub)");
}

}  // namespace
