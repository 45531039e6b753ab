/*
 * Tests loading and saving site records and global settings through a `ConfigStore` bound to a
 * file in a temporary folder. The fixture's `Bind` closes the store, rewrites the file and binds
 * it again, so each check starts from known text. `SampleSite` fills most fields with values that
 * vary by `n`, and `SamePersisted` compares sites only by the key/value pairs that `SiteKeyValues`
 * yields. The tests cover inheriting values from the previous section on load, key order and value
 * formats on save, keys saved only when set, byte-identical round trips, clamping of out-of-range
 * floats, pruning of sections, saving one row's enabled flag, and the settings file path.
 */
#include "settings/site_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <limits>

#include "core/platform/paths.h"
#include "settings/settings_file.h"
#include "settings_test_support.h"

namespace {

class SiteRecordsTest : public ::testing::Test {
protected:
    void Bind(const std::string& utf8Content) {
        m_store.Close();  // on Windows its lock keeps every other writer out
        WriteFile(m_file, G(utf8Content.c_str()));
        // Binding again makes the store read the file just written.
        ASSERT_TRUE(m_store.Bind(m_file));
    }
    TempFolder m_folder;
    std::string m_file = m_folder / "s.ini";
    ConfigStore m_store;
};

SiteConfig SampleSite(int n) {
    SiteConfig site;
    site.启用 = n % 2 == 0;
    site.用户 = "user" + std::to_string(n);
    site.密码 = "pw";
    site.域名 = "site" + std::to_string(n) + ".example";
    site.编码 = 1;
    site.后台 = "admin";
    site.标签数据 = G("标签1\r\n标签2\r\n标签3");
    site.标签数1 = 3;
    site.标签数2 = 5;
    // The length argument keeps the bytes after the embedded NUL; the pointer-only constructor
    // would stop at it and keep one byte.
    site.分类数据 = std::string("\x01\x00tree", 6);
    site.分类ID = "1,2";
    site.别名类型 = 6;
    site.别名起始值 = 900 + n;
    site.文章目录 = G("/用于更新的文章所在目录");
    site.文件过滤 = "*.*";
    site.间隔秒1 = 0.01f;
    site.段落标签 = true;
    return site;
}

// Fields that `SiteKeyValues` does not yield cannot make two sites differ here.
bool SamePersisted(const SiteConfig& a, const SiteConfig& b) {
    return SiteKeyValues(a) == SiteKeyValues(b);
}

TEST_F(SiteRecordsTest, GroupAInheritsGroupBTakesFixedDefaults) {
    // Trace: `站点数=3`, but only sections 1 and 2 exist. One default entry comes first, so the
    // loaded sites land at indices 1 to 3 and the size is 4. The return value matches the file's
    // `现行项` of 1.
    Bind(
        "[站点配置]\r\n站点数=3\r\n现行项=1\r\n"
        "[站点序号_1]\r\n用户=u1\r\n域名=a.com\r\n后台=\r\n别名类型=4\r\n别名起始值=5\r\n"
        "标签数1=2.9\r\n间隔秒1=0.009999999776483\r\n"
        "[站点序号_2]\r\n域名=b.com\r\n");
    SiteList sites(1);  // loaded records go behind the ones already listed
    EXPECT_EQ(LoadSiteRecords(m_store, sites), 1);
    ASSERT_EQ(sites.size(), 4u);
    const SiteConfig& first = sites[1];
    EXPECT_EQ(first.用户, "u1");
    EXPECT_EQ(first.后台, "admin");  // empty loads as "admin"
    // The text 2.9 loads as 2.
    EXPECT_EQ(first.标签数1, 2);     // truncated toward zero
    EXPECT_EQ(first.别名起始值, 5);
    // The 15-digit text loads as exactly 0.01f.
    EXPECT_EQ(first.间隔秒1, 0.01f);
    const SiteConfig& second = sites[2];
    // Section 2 has no `用户` or `标签数1`, so both come from section 1, while `别名类型`, `别名起始值`, `别名递增值`
    // and `间隔秒1` reset to fixed values.
    EXPECT_EQ(second.用户, "u1");  // inherited
    EXPECT_EQ(second.域名, "b.com");
    EXPECT_EQ(second.标签数1, 2);
    EXPECT_EQ(second.别名类型, 0);  // group B: fixed defaults
    EXPECT_EQ(second.别名起始值, 900);
    EXPECT_EQ(second.别名递增值, 1);
    EXPECT_EQ(second.间隔秒1, 0.0f);
    // A missing section repeats the previous site's group A values.
    EXPECT_EQ(SiteRowText(sites[3]), "b.com(u1)");
}

TEST_F(SiteRecordsTest, SelectedRowAndFileWithoutSites) {
    // With one site counted and no section for it, a default site is still created; its empty
    // domain and user give the row text `()`.
    Bind("[站点配置]\r\n站点数=1\r\n");
    SiteList sites;
    EXPECT_EQ(LoadSiteRecords(m_store, sites), 0);  // missing 现行项 selects the first row
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].后台, "admin");
    EXPECT_EQ(SiteRowText(sites[0]), "()");
    // With zero sites and `现行项=-1`, the load returns -1 and adds nothing.
    Bind("[站点配置]\r\n站点数=0\r\n现行项=-1");
    SiteList none;
    EXPECT_EQ(LoadSiteRecords(m_store, none), -1);
    EXPECT_TRUE(none.empty());
}

TEST_F(SiteRecordsTest, SaveWritesEveryKeyWithItsType) {
    ASSERT_TRUE(m_store.Bind(m_file));
    SiteList sites = {SampleSite(1)};
    ASSERT_TRUE(SaveSiteRecords(m_store, sites, 0));
    const std::string file = ReadFile(m_file);
    // New keys go under the header, so a fresh section lists them in reverse order.
    EXPECT_EQ(file.find(G("[站点配置]\r\n现行项=0\r\n站点数=1\r\n[站点序号_1]\r\n段落标签=真\r\n")),
              0u);
    // The 0.01f is written as its double value with 13 significant digits, which loads back as the
    // same float.
    EXPECT_NE(file.find(G("\r\n间隔秒1=0.009999999776483\r\n")), std::string::npos);
    // CRLF inside the tag data is replaced by a separator so the value stays on one ini line.
    EXPECT_NE(file.find(G("\r\n标签数据=标签1┊*┊标签2┊*┊标签3\r\n")), std::string::npos);
    EXPECT_NE(file.find(G("\r\n别名起始值=901\r\n")), std::string::npos);
    // `SampleSite(1)` is disabled because 1 is odd; booleans are written as 真 or 假, and `启用` comes
    // last.
    EXPECT_TRUE(file.ends_with(G("\r\n启用=假")));
    // The tree bytes are not an ini key; they go to a `.ibn` file named after the section under
    // `inibin`.
    EXPECT_EQ(file.find(G("分类数据")), std::string::npos);
    EXPECT_EQ(ReadFile(m_folder / charset::GbkToUtf8(G("inibin/站点序号_1-分类数据.ibn"))),
              sites[0].分类数据);
}

// The login code and the API key came after files existed: a file without them loads as
// "", a record without them saves no such key, a set one saves and loads back, an emptied
// one leaves the file, and the next site does not inherit it.
TEST_F(SiteRecordsTest, LateKeysAreSavedOnlyWhenSet) {
    // Each entry pairs a key name with a member pointer, so one loop body checks both fields
    // through `.*`.
    const struct {
        const char* key;
        std::string SiteConfig::*field;
    } keys[] = {{"后台登录码", &SiteConfig::后台登录码}, {"API密钥", &SiteConfig::API密钥}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        const std::string key = G(k.key);
        Bind("[站点配置]\r\n站点数=2\r\n[站点序号_1]\r\n域名=a.com\r\n" + std::string(k.key) +
             "=Ab12cd34\r\n[站点序号_2]\r\n域名=b.com\r\n");
        SiteList sites;
        LoadSiteRecords(m_store, sites);
        ASSERT_EQ(sites.size(), 2u);
        EXPECT_EQ(sites[0].*k.field, "Ab12cd34");
        EXPECT_EQ(sites[1].*k.field, "");
        ASSERT_TRUE(SaveSiteRecords(m_store, sites, 0));
        std::string file = ReadFile(m_file);
        EXPECT_NE(file.find(G("[站点序号_1]")), std::string::npos);
        // Equal first and last positions, together with the next check, mean the key appears once:
        // the empty value of site 2 wrote nothing.
        EXPECT_EQ(file.find(key), file.rfind(key));  // site 1 only
        EXPECT_NE(file.find(key + "=Ab12cd34"), std::string::npos);
        const auto shown = SiteKeyValues(sites[0]);
        EXPECT_NE(
            std::find(shown.begin(), shown.end(), std::make_pair(key, std::string("Ab12cd34"))),
            shown.end());

        (sites[0].*k.field).clear();
        ASSERT_TRUE(SaveSiteRecords(m_store, sites, 0));
        file = ReadFile(m_file);
        // Clearing the field and saving again removes the key from section 1.
        EXPECT_EQ(file.find(key), std::string::npos);
        SiteList again;
        LoadSiteRecords(m_store, again);
        EXPECT_EQ(again[0].*k.field, "");
    }
}

TEST_F(SiteRecordsTest, GlobalSaveLoadsBackIdentically) {
    ASSERT_TRUE(m_store.Bind(m_file));
    BasicSettings settings;
    settings.同步循环 = true;
    settings.循环间隔秒 = "2.5";
    settings.导入路径 = G("/导入/a.ini");
    SiteList sites;
    for (int n = 1; n <= 5; ++n) sites.push_back(SampleSite(n));
    // One empty tag value checks that an empty field round-trips too.
    sites[3].标签数据.clear();
    ASSERT_TRUE(SaveAllSettings(m_store, settings, sites, 2));
    const std::string saved = ReadFile(m_file);
    m_store.Close();

    ConfigStore again;
    ASSERT_TRUE(again.Bind(m_file));
    BasicSettings loaded;
    // Set false first so the true expected below can only come from the load.
    loaded.选择框失败时重复尝试 = false;
    LoadBasicSettings(again, loaded);
    EXPECT_TRUE(loaded.同步循环);
    EXPECT_EQ(loaded.循环间隔秒, "2.5");
    EXPECT_EQ(loaded.导入路径, settings.导入路径);
    EXPECT_TRUE(loaded.选择框失败时重复尝试);
    SiteList back;
    // The load returns the selection index that was saved, 2.
    EXPECT_EQ(LoadSiteRecords(again, back), 2);
    ASSERT_EQ(back.size(), sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i)
        EXPECT_TRUE(SamePersisted(back[i], sites[i])) << i;
    // Saving what was loaded changes nothing.
    ASSERT_TRUE(SaveAllSettings(again, loaded, back, 2));
    // The second save must reproduce the file byte for byte.
    EXPECT_EQ(ReadFile(m_file), saved);
}

// A pause too small for a number is no pause, one too large the longest float; either
// way the value saved is a number that loads back as itself.
TEST_F(SiteRecordsTest, OutOfRangePausesStayFiniteThroughSaveAndLoad) {
    // Trace: 1e-400 is too small for a double and gives 0; 1e39 is above the float range and gives
    // `FLT_MAX`; -1e400 gives `-FLT_MAX`; 1e-50 is below the float range and gives 0.
    Bind(
        "[站点配置]\r\n站点数=4\r\n"
        "[站点序号_1]\r\n间隔秒1=1e-400\r\n[站点序号_2]\r\n间隔秒1=1e39\r\n"
        "[站点序号_3]\r\n间隔秒1=-1e400\r\n[站点序号_4]\r\n间隔秒1=1e-50");
    SiteList sites;
    LoadSiteRecords(m_store, sites);
    ASSERT_EQ(sites.size(), 4u);
    EXPECT_EQ(sites[0].间隔秒1, 0.0f);
    EXPECT_EQ(sites[1].间隔秒1, FLT_MAX);
    EXPECT_EQ(sites[2].间隔秒1, -FLT_MAX);
    EXPECT_EQ(sites[3].间隔秒1, 0.0f);

    sites.push_back(SampleSite(5));
    // Infinity is saved as the text of `FLT_MAX`, never as `inf`, so it loads back as a finite
    // number.
    sites.back().间隔秒1 = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(SaveSiteRecords(m_store, sites, 0));
    const std::string file = ReadFile(m_file);
    EXPECT_EQ(file.find("inf"), std::string::npos);
    EXPECT_NE(file.find(G("\r\n间隔秒1=3.402823466385e+38\r\n")), std::string::npos);

    ConfigStore again;
    // The first store is closed before the second binds the same file.
    m_store.Close();
    ASSERT_TRUE(again.Bind(m_file));
    SiteList back;
    LoadSiteRecords(again, back);
    ASSERT_EQ(back.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(back[i].间隔秒1, sites[i].间隔秒1) << i;
    EXPECT_EQ(back[4].间隔秒1, FLT_MAX);
    ASSERT_TRUE(SaveSiteRecords(again, back, 0));
    EXPECT_EQ(ReadFile(m_file), file);  // and a second round changes nothing
}

TEST_F(SiteRecordsTest, PruneStopsAtTheFirstMissingSection) {
    // Trace: with 1 site kept, sections 2 and 3 are removed, the missing section 4 ends the walk,
    // and section 5 stays.
    Bind(
        "[站点配置]\r\n站点数=1\r\n[站点序号_1]\r\n域名=a\r\n[站点序号_2]\r\n域名=b\r\n"
        "[站点序号_3]\r\n域名=c\r\n[站点序号_5]\r\n域名=e");
    ASSERT_TRUE(PruneSiteSections(m_store, 1));
    EXPECT_EQ(ReadFile(m_file),
              G("[站点配置]\r\n站点数=1\r\n[站点序号_1]\r\n域名=a\r\n[站点序号_5]\r\n域名=e"));
}

TEST_F(SiteRecordsTest, SaveSiteEnabledWritesTheRowsSection) {
    // Index 1 maps to section `站点序号_2`; only its `启用` value changes and the key order stays.
    Bind("[站点序号_2]\r\n启用=假\r\n域名=b");
    SiteList sites(2);
    EXPECT_TRUE(SaveSiteEnabled(m_store, sites, 1, true));
    EXPECT_TRUE(sites[1].启用);
    EXPECT_EQ(ReadFile(m_file), G("[站点序号_2]\r\n启用=真\r\n域名=b"));
    // Index 5 is outside the two-site list, so the call returns false.
    EXPECT_FALSE(SaveSiteEnabled(m_store, sites, 5, true));
}

TEST_F(SiteRecordsTest, SettingsFileBesideTheData) {
    EXPECT_EQ(ProgramTitle(), G("岚舟·青鸾助手"));
    platform::SetDataFolder(m_folder.path());
    // The path is the data folder plus the program title and `.ini`, in native separators.
    EXPECT_EQ(SettingsFilePath(), test_env::NativeSeparators(m_folder / G("岚舟·青鸾助手.ini")));
    EXPECT_TRUE(OpenSettings(ProgramTitle()));
    EXPECT_TRUE(std::filesystem::exists(test_env::Utf8Path(m_folder / "岚舟·青鸾助手.ini")));
    // Closed here so the file is not left bound after the test.
    SettingsStore().Close();
}

}  // namespace
