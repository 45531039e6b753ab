#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "core/random.h"

class HttpClient;

// A flag that worker threads and the UI thread read and write; copying a record copies
// the value, not the atomic.
class SharedFlag {
public:
    SharedFlag(bool value = false) : m_value(value) {}
    SharedFlag(const SharedFlag& other) noexcept : m_value(other.load()) {}
    SharedFlag& operator=(const SharedFlag& other) noexcept {
        store(other.load());
        return *this;
    }
    SharedFlag& operator=(bool value) {
        store(value);
        return *this;
    }
    operator bool() const { return load(); }
    bool load() const { return m_value.load(std::memory_order_acquire); }
    void store(bool value) { m_value.store(value, std::memory_order_release); }
    const std::atomic<bool>& atomic() const { return m_value; }

private:
    std::atomic<bool> m_value;
};

// A record's own HTTP session. A copy of a record gets a fresh session of its own, never
// the original's cookies; the emlog layer creates the client on first use.
class OwnHttpSession {
public:
    OwnHttpSession() = default;
    OwnHttpSession(const OwnHttpSession&) noexcept {}
    OwnHttpSession& operator=(const OwnHttpSession&) { return *this; }
    OwnHttpSession(OwnHttpSession&&) noexcept = default;
    OwnHttpSession& operator=(OwnHttpSession&&) noexcept = default;
    std::shared_ptr<HttpClient> client;
};

// Per-site run fields: never saved, reset when a run starts.
struct SiteRunStats {
    SharedFlag started;
    SharedFlag finished;
    SharedFlag stopRequested;
    // The job ended without doing its work: no login, no article folder, or too many
    // failed publishes. A stop asked by the user is not giving up.
    SharedFlag givenUp;
    std::vector<std::string> articlePaths;
    // The folder the paths were listed from: a link is followed only to a file inside it.
    std::string articleFolder;
    // The articles this run published ("folder|hash|size"): a re-login lists the folder
    // again and must not send them a second time.
    std::set<std::string> publishedThisRun;
    std::int32_t articlesRead = 0;
    std::int32_t articlesDrawn = 0;
    NoRepeatPicker articlePicker;
    std::int32_t posted = 0;
    std::int32_t forReview = 0;  // stored for the owner's review: not counted in posted
    std::int32_t failStreak = 0;
    // Exchanges in a row that got no answer at all; the next try waits out a likely outage.
    std::int32_t silentFailures = 0;
};

// Per-site state of article preparation (tags, categories, alias), reset by Prepare.
struct ArticlePrepState {
    std::vector<std::string> tagLines;
    NoRepeatPicker tagPicker;
    std::vector<std::int32_t> categoryIds;
    NoRepeatPicker categoryPicker;
    std::int32_t chosenCategory = 0;  // category of the current article
    std::int32_t AliasCounter = 0;
};

// Which admin interface a site's emlog offers: the 5.x and 6.x pages, or those of emlog
// pro. Learnt at every login, never saved, so a settings file stays readable by older
// copies.
enum class AdminKind : std::uint8_t { Classic, Pro };

// What a login learnt of the release behind a site's admin and of its write form, so that
// a publish posts what a browser of that site would. Never saved.
struct AdminDialect {
    // emlog pro's release as 10000 * major + 100 * minor + patch (20627 for pro 2.6.27), as
    // its dashboard names it; 0 when unknown (emlog 5.x and 6.x, a writer's page).
    std::int32_t proRelease = 0;
    // The write form's action below the admin folder ("/article_save.php?action=add"), ""
    // when the write page was not available.
    std::string publishPage;
    std::string author;         // the write form's author: the logged-in user's id
    std::string publishButton;  // the name of its publish button, "" when it has none
};

// One site's record: the persisted keys (field names are the settings keys) and its
// run state. Texts are GBK.
struct SiteConfig {
    // group A: a missing key inherits the previous site's value on load
    bool 启用 = false;
    std::string 用户;
    std::string 密码;
    std::string 域名;
    std::int32_t 编码 = 0;  // 0 UTF-8, 1 GBK
    std::string 后台;
    std::string 标签数据;  // multi-line, CR LF between tags
    std::int32_t 标签数1 = 0;
    std::int32_t 标签数2 = 0;
    bool 文章中提取标签 = false;
    std::int32_t 内容摘要数1 = 0;
    std::int32_t 内容摘要数2 = 0;
    bool 首页置顶 = false;
    bool 分类置顶 = false;
    bool 允许评论 = false;
    // group B: a missing key takes a fixed default on load
    std::string 分类数据;  // bytes, kept in a side file
    std::string 分类ID;
    std::int32_t 分类选择项 = 0;
    std::int32_t 别名类型 = 0;
    std::int32_t 字母数1 = 0;
    std::int32_t 字母数2 = 0;
    std::string 别名左边;
    std::string 别名右边;
    std::int32_t 别名起始值 = 900;
    std::int32_t 别名递增值 = 1;
    std::int32_t 拼音间隔符 = 0;  // 0 none, 1 "-", 2 "_"
    std::string 文章目录;
    std::int32_t 文件编码 = 0;  // FileEncoding 0..4
    std::string 文件过滤;
    std::int32_t 更新数量 = 0;
    float 间隔秒1 = 0.0f;
    bool 删除已更新文章 = false;
    bool 首行标题 = false;
    bool 段落标签 = false;
    // emlog pro's hidden login code (ADMIN_PATH_CODE), sent as s= to its sign-in. Saved
    // only when set, so files without it load and save as before.
    std::string 后台登录码;
    // emlog pro's REST API key (设置 › API): when set, articles are published through
    // "?rest-api=article_post" instead of the write form. Saved only when set.
    std::string API密钥;

    // run state, never saved
    SiteRunStats run;
    ArticlePrepState prep;
    std::string token;  // admin form token found at login
    AdminKind adminKind = AdminKind::Classic;
    AdminDialect dialect;
    // The site's own address as its redirects named it at the last login, when other than
    // 域名's ("https://www.example.com"): the session's requests go there. "" for none.
    std::string sessionOrigin;
    // Where the last login's sign-in was sent off the site (another host), "" for none.
    std::string foreignRedirect;
    // What emlog pro's REST API said when it last refused a save ("auth error", "api is
    // closed"), "" when it did not.
    std::string apiRefusal;
    OwnHttpSession http;
    // The REST API's session: without the login's cookie, with which emlog would take the
    // request as the logged-in user's instead of checking the key.
    OwnHttpSession apiHttp;
};

// A SiteList that grows must move its records, not copy them: a copy would drop the
// logged-in session.
static_assert(std::is_nothrow_move_constructible_v<SiteConfig>);

using SiteList = std::vector<SiteConfig>;
