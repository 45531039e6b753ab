/*
 * Maps SiteConfig records to and from a ConfigStore: a list section holds 站点数 and 现行项, and each
 * site gets its own section numbered from 1. One static table of keys drives loading, saving and
 * the key/value listing, so all three walk the keys in the same order. Each key pairs a name and a
 * kind with a pointer to a SiteConfig member. On load, a missing group A key keeps the previous
 * site's value, while a missing group B key takes a fresh SiteConfig's value. SiteRowText and
 * SiteRowKey give each site its identity in the list.
 */
#include "settings/site_records.h"

#include <algorithm>

#include "core/charset.h"
#include "core/gbk_text.h"
#include "core/number_text.h"

namespace {

// The kind picks the store call and which member pointer is used; Bytes uses the string pointer
// but goes through ReadBytes/WriteBytes, and through hex in SiteKeyValues.
enum class Kind { Logical, Text, Integer, Single, Bytes };

// One persisted key of a site record; exactly one member pointer is set.
struct SiteKey {
    std::string name;  // GBK
    Kind kind;
    bool groupA;  // a missing key inherits the previous site's value on load
    // Written only when not empty (and removed when emptied): a key added after files
    // existed, so a record without it saves as it did.
    bool onlyWhenSet = false;
    // Only the pointer that matches `kind` is dereferenced; the others stay null.
    bool SiteConfig::*logical = nullptr;
    std::string SiteConfig::*text = nullptr;
    std::int32_t SiteConfig::*integer = nullptr;
    float SiteConfig::*single = nullptr;
};

// The member pointer's type picks the overload, which sets the matching kind, so a table entry
// cannot pair a number field with the text kind; only the string overload accepts another kind
// (Bytes).
SiteKey Key(const char* utf8, bool SiteConfig::*field, bool groupA) {
    SiteKey key{charset::Utf8ToGbk(utf8), Kind::Logical, groupA};
    key.logical = field;
    return key;
}
SiteKey Key(const char* utf8, std::string SiteConfig::*field, bool groupA, Kind kind = Kind::Text) {
    SiteKey key{charset::Utf8ToGbk(utf8), kind, groupA};
    key.text = field;
    return key;
}
SiteKey Key(const char* utf8, std::int32_t SiteConfig::*field, bool groupA) {
    SiteKey key{charset::Utf8ToGbk(utf8), Kind::Integer, groupA};
    key.integer = field;
    return key;
}
SiteKey Key(const char* utf8, float SiteConfig::*field, bool groupA) {
    SiteKey key{charset::Utf8ToGbk(utf8), Kind::Single, groupA};
    key.single = field;
    return key;
}

// Acted on only in WriteKey and only for keys with a string member; on a logical or number key the
// flag changes nothing.
SiteKey OnlyWhenSet(SiteKey key) {
    key.onlyWhenSet = true;
    return key;
}

// The keys in the order they are written and read.
const std::vector<SiteKey>& SiteKeys() {
    constexpr bool A = true;
    constexpr bool B = false;
    // Built once, on the first call; the order here is the order of keys in every written section.
    static const std::vector<SiteKey> keys = {
        Key("启用", &SiteConfig::启用, A),
        Key("用户", &SiteConfig::用户, A),
        Key("密码", &SiteConfig::密码, A),
        Key("域名", &SiteConfig::域名, A),
        Key("编码", &SiteConfig::编码, A),
        Key("后台", &SiteConfig::后台, A),
        Key("标签数据", &SiteConfig::标签数据, A),
        Key("标签数1", &SiteConfig::标签数1, A),
        Key("标签数2", &SiteConfig::标签数2, A),
        Key("文章中提取标签", &SiteConfig::文章中提取标签, A),
        Key("内容摘要数1", &SiteConfig::内容摘要数1, A),
        Key("内容摘要数2", &SiteConfig::内容摘要数2, A),
        Key("首页置顶", &SiteConfig::首页置顶, A),
        Key("分类置顶", &SiteConfig::分类置顶, A),
        Key("允许评论", &SiteConfig::允许评论, A),
        Key("分类数据", &SiteConfig::分类数据, B, Kind::Bytes),
        Key("分类ID", &SiteConfig::分类ID, B),
        Key("分类选择项", &SiteConfig::分类选择项, B),
        Key("别名类型", &SiteConfig::别名类型, B),
        Key("字母数1", &SiteConfig::字母数1, B),
        Key("字母数2", &SiteConfig::字母数2, B),
        Key("别名左边", &SiteConfig::别名左边, B),
        Key("别名右边", &SiteConfig::别名右边, B),
        Key("别名起始值", &SiteConfig::别名起始值, B),
        Key("别名递增值", &SiteConfig::别名递增值, B),
        Key("拼音间隔符", &SiteConfig::拼音间隔符, B),
        Key("文章目录", &SiteConfig::文章目录, B),
        Key("文件编码", &SiteConfig::文件编码, B),
        Key("文件过滤", &SiteConfig::文件过滤, B),
        Key("更新数量", &SiteConfig::更新数量, B),
        Key("间隔秒1", &SiteConfig::间隔秒1, B),
        Key("删除已更新文章", &SiteConfig::删除已更新文章, B),
        Key("首行标题", &SiteConfig::首行标题, B),
        Key("段落标签", &SiteConfig::段落标签, B),
        OnlyWhenSet(Key("后台登录码", &SiteConfig::后台登录码, B)),
        OnlyWhenSet(Key("API密钥", &SiteConfig::API密钥, B)),
    };
    return keys;
}

// Converted to GBK once, on the first call of N(), rather than on each load or save.
struct Names {
    std::string siteSection = charset::Utf8ToGbk("站点序号_");
    std::string listSection = charset::Utf8ToGbk("站点配置");
    std::string count = charset::Utf8ToGbk("站点数");
    std::string selected = charset::Utf8ToGbk("现行项");
    std::string enabled = charset::Utf8ToGbk("启用");
};
const Names& N() {
    static const Names names;
    return names;
}

// Reads one key into `into`; the default comes from `defaults`.
void ReadKey(ConfigStore& store, const SiteKey& key, const SiteConfig& defaults, SiteConfig& into) {
    // LoadSiteRecords passes the same record as `defaults` and `into` for group A, so the store's
    // default is the value already there and a missing key leaves it unchanged.
    switch (key.kind) {
        case Kind::Logical:
            into.*key.logical = store.ReadLogical(key.name, defaults.*key.logical);
            break;
        case Kind::Text:
            into.*key.text = store.ReadText(key.name, defaults.*key.text);
            break;
        case Kind::Bytes:
            into.*key.text = store.ReadBytes(key.name, defaults.*key.text);
            break;
        case Kind::Integer:
            // The store keeps numbers as doubles; TruncateToInt brings the value back to the
            // field's int32.
            into.*key.integer = TruncateToInt(store.ReadNumber(key.name, defaults.*key.integer));
            break;
        case Kind::Single:
            // Beyond float range the value stays the largest float rather than infinity,
            // so it saves and reloads as the same number.
            into.*key.single = SaturateToFloat(
                store.ReadNumber(key.name, static_cast<double>(defaults.*key.single)));
            break;
    }
}

// `section` is needed only for the delete path; every other write goes to the section the caller
// already selected.
bool WriteKey(ConfigStore& store, std::string_view section, const SiteKey& key,
              const SiteConfig& site) {
    if (key.onlyWhenSet && key.text && (site.*key.text).empty()) {
        // Deleting a key that is not there still counts as success; only kNotSaved is a failure.
        return store.Delete(section, key.name) != ConfigStore::kNotSaved;
    }
    switch (key.kind) {
        case Kind::Logical:
            return store.WriteLogical(key.name, site.*key.logical);
        case Kind::Text:
            return store.WriteText(key.name, site.*key.text);
        case Kind::Bytes:
            return store.WriteBytes(key.name, site.*key.text);
        case Kind::Integer:
            return store.WriteNumber(key.name, site.*key.integer);
        case Kind::Single:
            // An infinite float is saved as the largest float, as it would load.
            return store.WriteNumber(key.name,
                                     static_cast<double>(SaturateToFloat(site.*key.single)));
    }
    // Reached only with a value outside the enum; it gives every path a return value.
    return false;
}

// Two lowercase digits per byte, high nibble first: byte 0x3A gives "3a" and 0xFF gives "ff". The
// unsigned char cast keeps a negative char from indexing before the table.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

// How many records a load builds for 站点数 = count (see kMaxSiteRecords).
std::int32_t RecordsToLoad(ConfigStore& store, std::int32_t count) {
    // Scans down from count to the last section present. Example: 站点数 = 500 with sections up to
    // 站点序号_20 gives min(500, 20 + 100) = 120. With no section present at all it gives min(count,
    // 100).
    count = std::min(count, kMaxSiteRecords);
    std::int32_t lastPresent = 0;
    for (std::int32_t n = count; n >= 1 && lastPresent == 0; --n)
        if (store.HasSection(SiteSectionName(static_cast<std::size_t>(n)))) lastPresent = n;
    return std::min(count, lastPresent + kMaxMissingTailSites);
}

}  // namespace

std::string SiteSectionName(std::size_t n) {
    return N().siteSection + std::to_string(n);
}

std::string SiteRowText(const SiteConfig& site) {
    return site.域名 + "(" + site.用户 + ")";
}

std::string SiteRowKey(std::string_view rowText) {
    std::string key(rowText);
    // Walks characters: a GBK trail byte may be an ASCII letter, a host part of an
    // internationalised name is left as it is.
    const std::size_t schemeEnd = key.find("://");
    std::size_t i = 0;
    if (schemeEnd != std::string::npos && key.find_first_of("/(") > schemeEnd) {
        for (; i < schemeEnd; ++i) key[i] = gbk::AsciiLower(key[i]);
        i = schemeEnd + 3;
    }
    while (i < key.size()) {
        // A double-byte character is stepped over whole, so its trail byte is never lowered or
        // mistaken for "/" or "(".
        const std::size_t length = gbk::CharLength(key, i);
        if (length == 1) {
            if (key[i] == '/' || key[i] == '(') break;
            key[i] = gbk::AsciiLower(key[i]);
        }
        i += length;
    }
    return key;
}

// Appends without clearing `sites`. A missing, zero or negative 站点数 loads nothing, but 现行项 is
// still returned.
std::int32_t LoadSiteRecords(ConfigStore& store, SiteList& sites) {
    store.SelectSection(N().listSection);
    const std::int32_t count = TruncateToInt(store.ReadNumber(N().count, 0));
    const std::int32_t selected = TruncateToInt(store.ReadNumber(N().selected, 0));
    if (count <= 0) return selected;
    const std::int32_t toLoad = RecordsToLoad(store, count);
    const SiteConfig fixedDefaults;
    // One record is reused across all sections; group B keys are reset from fixedDefaults for each
    // site.
    SiteConfig record;  // group A values carry over from one site to the next
    sites.reserve(sites.size() + static_cast<std::size_t>(toLoad));
    for (std::int32_t n = 1; n <= toLoad; ++n) {
        store.SelectSection(SiteSectionName(static_cast<std::size_t>(n)));
        for (const SiteKey& key : SiteKeys())
            ReadKey(store, key, key.groupA ? record : fixedDefaults, record);
        // Applied after all keys are read, so a next site with no 后台 key inherits "admin" rather
        // than the empty value.
        if (record.后台.empty()) record.后台 = "admin";
        sites.push_back(record);  // a copy gets fresh run state and its own session
    }
    return selected;
}

// The Batch makes the store publish once, at End. `&& ok` comes after each call, so every write
// still runs after one fails. Sections numbered above sites.size() are kept; PruneSiteSections
// removes them.
bool SaveSiteRecords(ConfigStore& store, const SiteList& sites, std::int32_t selectedRow) {
    ConfigStore::Batch batch(store);
    store.SelectSection(N().listSection);
    bool ok = store.WriteNumber(N().count, static_cast<double>(sites.size()));
    ok = store.WriteNumber(N().selected, selectedRow) && ok;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const std::string section = SiteSectionName(i + 1);
        store.SelectSection(section);
        for (const SiteKey& key : SiteKeys()) ok = WriteKey(store, section, key, sites[i]) && ok;
    }
    return batch.End() && ok;
}

bool SaveSiteEnabled(ConfigStore& store, SiteList& sites, std::size_t row, bool enabled) {
    if (row >= sites.size()) return false;
    // The record changes before the write, so it holds the new value even when the write fails.
    sites[row].启用 = enabled;
    store.SelectSection(SiteSectionName(row + 1));
    return store.WriteLogical(N().enabled, enabled);
}

bool PruneSiteSections(ConfigStore& store, std::size_t count) {
    ConfigStore::Batch batch(store);
    // Stops at the first delete that does not report kDeleted. With count 3 and sections 4, 5 and
    // 7, only 4 and 5 are removed.
    for (std::size_t k = count + 1;; ++k) {
        const int result = store.Delete(SiteSectionName(k), {});
        if (result != ConfigStore::kDeleted) break;
    }
    return batch.End();
}

// Values are formatted as WriteKey would store them: logicals as 真/假, and numbers through
// FormatNumber, with floats saturated first. Each text has CR LF replaced by ┊*┊ so it stays on
// one line.
std::vector<std::pair<std::string, std::string>> SiteKeyValues(const SiteConfig& site) {
    static const std::string yes = charset::Utf8ToGbk("真");
    static const std::string no = charset::Utf8ToGbk("假");
    static const std::string lineBreak = charset::Utf8ToGbk("┊*┊");
    std::vector<std::pair<std::string, std::string>> out;
    for (const SiteKey& key : SiteKeys()) {
        std::string value;
        switch (key.kind) {
            case Kind::Logical:
                value = site.*key.logical ? yes : no;
                break;
            case Kind::Text:
                value = gbk::ReplaceAll(site.*key.text, "\r\n", lineBreak);
                break;
            case Kind::Bytes:
                value = Hex(site.*key.text);
                break;
            case Kind::Integer:
                value = FormatNumber(site.*key.integer);
                break;
            case Kind::Single:
                value = FormatNumber(static_cast<double>(SaturateToFloat(site.*key.single)));
                break;
        }
        out.emplace_back(key.name, std::move(value));
    }
    return out;
}
