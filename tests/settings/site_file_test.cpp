/*
 * Tests exporting a site list to a settings-style file and importing it back into a list shown by
 * a `SiteEditor` and a `MemorySiteView`. `Sample` builds a fully populated site whose password and
 * category tree differ by domain, so that round trips can tell sites apart. The fixture wires one
 * `SiteList`, view and editor together, and its `Import` passes a callback that reads `running`.
 * The tests cover a full round trip, keeping unrelated sections of an existing file, owner-only
 * file modes, failure messages, skipping sites already listed by domain and user, refusal during
 * an update, and a missing file.
 */
#include "settings/site_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/platform/files.h"
#include "settings/memory_site_view.h"
#include "settings/site_records.h"
#include "settings_test_support.h"

namespace {

// View messages are compared only after this conversion, so the tests can use UTF-8 literals.
std::string U(const std::string& gbk) {
    return charset::GbkToUtf8(gbk);
}

// A site with every kind of value set, a category tree of its own included.
SiteConfig Sample(const std::string& domain, const std::string& user, bool enabled) {
    // Fields not set below keep the `DesignSiteValues` values, so every key still carries a value
    // to round-trip.
    SiteConfig site = DesignSiteValues();
    site.启用 = enabled;
    site.域名 = domain;
    site.用户 = user;
    site.密码 = "pw-" + domain;
    site.编码 = 1;
    site.标签数据 = G("体育\r\n新闻");
    site.别名类型 = 6;
    site.别名起始值 = 42;
    site.间隔秒1 = 0.25f;
    site.删除已更新文章 = true;
    CategoryTree tree;
    // The three items have three different check states, and the last label includes the domain,
    // so each site's serialized tree is distinct; `分类ID` is taken from the same tree so the two
    // agree.
    tree.items = {{G("新闻"), "3", 0, CategoryTree::kMixed},
                  {G("国内"), "4", 1, CategoryTree::kChecked},
                  {G("体育") + domain, "9", 0, CategoryTree::kUnchecked}};
    site.分类数据 = tree.Serialize();
    site.分类ID = tree.CheckedValues();
    site.分类选择项 = 1;
    return site;
}

// The result of `stat` is ignored: for a missing file `st` stays zeroed and this returns 0, which
// fails any mode check below.
unsigned Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// The main window's list and editor over a site list, with nothing running unless said.
class SiteFileTest : public ::testing::Test {
protected:
    // The editor's rows are refreshed so the view matches the new list before an import compares
    // against it.
    void Show(const SiteList& list) {
        sites = list;
        editor.RefreshRows();
    }
    SiteImportResult Import(const std::string& path) {
        // The lambda reads `running` when it is called, so a test can set it after construction to
        // make the import refuse.
        return ImportSiteFile(path, sites, editor, view, [this] { return running; });
    }
    // Returns an empty string when nothing was shown, so a comparison needs no separate emptiness
    // check.
    std::string LastMessage() const { return view.messages.empty() ? "" : U(view.messages.back()); }

    TempFolder folder;
    std::string file = folder / "export.ini";
    SiteList sites;
    MemorySiteView view;
    bool running = false;
    // Declared after `sites` and `view` because members are built in declaration order and the
    // editor takes both; its callback is true only while nothing runs.
    SiteEditor editor{sites, view, nullptr, [this] { return !running; }};
};

TEST_F(SiteFileTest, ExportThenImportIntoAnEmptyListGivesTheSameSites) {
    const SiteList original = {Sample("a.example", "admin", true),
                               Sample("b.example", G("甲"), false),
                               Sample("c.example/blog", "admin", true)};
    ASSERT_EQ(ExportSiteFile(file, original, 1, view), SiteFileOutcome::Done);
    EXPECT_EQ(LastMessage(), "导出站点配置成功：" + file + "\r\n\r\n下次你可以重新导入进来！");
    // The second site's category tree goes to a binary file under `inibin` beside the export, not
    // into the ini text.
    EXPECT_TRUE(platform::FileExists(folder / ("inibin/" + G("站点序号_2-分类数据.ibn"))));

    MemorySiteView other;
    SiteList imported;
    SiteEditor otherEditor(imported, other, nullptr, nullptr);
    // A null running callback is passed, and an empty target means nothing can be skipped, so no
    // message is expected.
    const auto result = ImportSiteFile(file, imported, otherEditor, other, nullptr);
    EXPECT_EQ(result.added, 3);
    EXPECT_TRUE(other.messages.empty());
    ASSERT_EQ(imported.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        EXPECT_EQ(SiteKeyValues(imported[i]), SiteKeyValues(original[i])) << i;
        // Parsing and reserializing the imported tree must give back the original bytes exactly.
        EXPECT_EQ(CategoryTree::Parse(imported[i].分类数据).Serialize(), original[i].分类数据);
        EXPECT_EQ(other.rows[i].text, SiteRowText(original[i]));
        EXPECT_EQ(other.rows[i].checked, original[i].启用);
    }
    // the file's saved selection (row 1) is not taken over
    EXPECT_EQ(other.selected, -1);
    EXPECT_EQ(U(other.listTitle).find("emlog网站列表(3)"), 0u);
}

TEST_F(SiteFileTest, ExportIntoAnExistingFileKeepsItsOtherSections) {
    // Export of one site must rewrite `站点数` and section 1, yet leave the global section, section 3
    // and the tool section in place.
    const std::string before =
        G("[基本配置]\r\n同时站点数=9\r\n[站点配置]\r\n站点数=3\r\n[站点序号_1]\r\n域名=old1\r\n"
          "[站点序号_3]\r\n域名=old3\r\n[批处理工具]\r\n编辑框父类ID=12");
    WriteFile(file, before);
    ::chmod(file.c_str(), 0640);
    // The mode is widened to 0640 first, so the check below shows that export narrows an existing
    // file.
    ASSERT_EQ(ExportSiteFile(file, {Sample("a.example", "admin", true)}, 0, view),
              SiteFileOutcome::Done);
    const std::string after = ReadFile(file);
    for (const char* kept : {"[基本配置]\r\n同时站点数=9\r\n", "[站点序号_3]\r\n域名=old3\r\n",
                             "[批处理工具]\r\n编辑框父类ID=12"})
        EXPECT_NE(after.find(G(kept)), std::string::npos) << kept;
    // Section 1's old domain is overwritten by the exported site.
    EXPECT_EQ(after.find(G("域名=old1")), std::string::npos);
    // It holds the passwords now: the owner's alone.
    if (test_env::kFileModes) {
        EXPECT_EQ(Mode(file), 0600u);
    }

    // 站点数 limits the import: the stale third section is not read back
    EXPECT_EQ(Import(file).added, 1);
}

TEST_F(SiteFileTest, ANewExportFileIsTheOwnersOnly) {
    if (!test_env::kFileModes) GTEST_SKIP() << "Windows files have no permission bits";
    // With umask 022 a new file would normally get 0644, so 0600 shows the export sets the mode
    // itself; the old mask is restored at once for later tests.
    const mode_t old = ::umask(022);
    const auto outcome = ExportSiteFile(file, {Sample("a.example", "admin", true)}, 0, view);
    ::umask(old);
    ASSERT_EQ(outcome, SiteFileOutcome::Done);
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_NE(ReadFile(file).find("pw-a.example"), std::string::npos);
}

TEST_F(SiteFileTest, AnExportThatCannotBeWrittenSaysSo) {
    // The parent folders do not exist, so the write cannot succeed.
    const std::string missingFolder = folder / "no/such/folder/x.ini";
    EXPECT_EQ(ExportSiteFile(missingFolder, {Sample("a.example", "admin", true)}, 0, view),
              SiteFileOutcome::Failed);
    EXPECT_EQ(LastMessage().find("导出站点配置失败：" + missingFolder), 0u) << LastMessage();

    // a file another holder keeps (the program's own settings file, bound elsewhere)
    ConfigStore holder;
    // `holder` stays bound to the same path until the test ends, and export to it must fail with
    // the same message prefix.
    ASSERT_TRUE(holder.Bind(file));
    EXPECT_EQ(ExportSiteFile(file, {Sample("a.example", "admin", true)}, 0, view),
              SiteFileOutcome::Failed);
    EXPECT_EQ(LastMessage().find("导出站点配置失败："), 0u);
}

TEST_F(SiteFileTest, ImportSkipsSitesAlreadyListed) {
    // The third site repeats the first's domain and user, differing only in being disabled; the
    // fourth differs only by user.
    ASSERT_EQ(
        ExportSiteFile(file,
                       {Sample("a.example", "admin", true), Sample("b.example", "admin", true),
                        Sample("a.example", "admin", false), Sample("a.example", "other", true)},
                       0, view),
        SiteFileOutcome::Done);
    // The list already holds `b.example(admin)`. Row 1 is selected and the messages are cleared,
    // so only the import's own message and effect on the selection are checked.
    Show({Sample("b.example", "admin", true), Sample("z.example", "admin", true)});
    view.SelectRow(1);
    view.messages.clear();
    const auto result = Import(file);
    // Trace: `a(admin)` is added, `b(admin)` is in the list, the second `a(admin)` matches the one
    // just added, and `a(other)` is added, giving 2 added and 2 + 2 = 4 rows.
    EXPECT_EQ(result.added, 2);
    ASSERT_EQ(sites.size(), 4u);
    EXPECT_EQ(SiteRowText(sites[2]), "a.example(admin)");
    EXPECT_EQ(SiteRowText(sites[3]), "a.example(other)");
    EXPECT_EQ(view.rows.size(), 4u);
    EXPECT_EQ(view.selected, 1);
    // a row of the list, and a second site of the file itself, count as already listed
    EXPECT_EQ(result.skipped, (std::vector<std::string>{"b.example(admin)", "a.example(admin)"}));
    // Skipped entries are listed in file order, joined by CRLF after the count line.
    EXPECT_EQ(LastMessage(),
              "以下 2 个站点在网站列表中已有相同的‘域名(用户名)’，没有导入：\r\n"
              "b.example(admin)\r\na.example(admin)");
}

// The host's letter case does not make another site; the path's and the user's do.
TEST_F(SiteFileTest, ImportSkipsSitesListedWithAnotherHostCase) {
    // Trace: the first two match listed sites once the host case is folded and are skipped;
    // `/Blog` against `/blog` and `Editor` against `editor` differ, so both are added, giving 3 +
    // 2 = 5.
    ASSERT_EQ(
        ExportSiteFile(
            file,
            {Sample("Example.COM", "editor", true), Sample("https://EXAMPLE.org", "admin", true),
             Sample("example.com/Blog", "editor", true), Sample("example.com", "Editor", true)},
            0, view),
        SiteFileOutcome::Done);
    Show({Sample("example.com", "editor", true), Sample("https://example.org", "admin", true),
          Sample("example.com/blog", "editor", true)});
    const auto result = Import(file);
    EXPECT_EQ(result.skipped,
              (std::vector<std::string>{"Example.COM(editor)", "https://EXAMPLE.org(admin)"}));
    ASSERT_EQ(sites.size(), 5u);
    EXPECT_EQ(SiteRowText(sites[3]), "example.com/Blog(editor)");  // stored as typed
    EXPECT_EQ(SiteRowText(sites[4]), "example.com(Editor)");
}

TEST_F(SiteFileTest, ImportIsRefusedWhileAnUpdateRuns) {
    ASSERT_EQ(ExportSiteFile(file, {Sample("a.example", "admin", true)}, 0, view),
              SiteFileOutcome::Done);
    // Set only after the export, so the refusal comes from the import alone.
    running = true;
    const auto result = Import(file);
    EXPECT_EQ(result.outcome, SiteFileOutcome::Refused);
    // A refused import leaves both the list and the view's rows untouched.
    EXPECT_TRUE(sites.empty());
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(LastMessage(), "站群更新正在进行，不能导入站点配置文件，请在更新结束后再试！");
}

TEST_F(SiteFileTest, ImportOfAMissingFileAddsNothingAndCreatesNothing) {
    const auto result = Import(file);
    EXPECT_EQ(result.added, 0);
    // A missing file is not created as a side effect, and no message is shown.
    EXPECT_FALSE(platform::FileExists(file));
    EXPECT_TRUE(view.messages.empty());
}

}  // namespace
