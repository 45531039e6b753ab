/*
 * Simulates an emlog pro site for the sandbox: the front page, the REST API, and the admin pages
 * that sign users in and keep articles and categories in memory. Each entry point takes m_mutex.
 * HandleAdmin builds a Call from the query, the form and the cookies, finds the login in m_logins,
 * and routes by page and action to handlers that change m_posts, m_categories, m_notices and
 * m_counters. Release() chooses every behaviour that differs between modelled releases, such as
 * login addresses, whether a notice travels in the query or the session, redirect targets and
 * field rules. The accessors at the end read and change state under the same lock.
 */
#include "pro_site.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <random>

#include "core/md5.h"
#include "emlog_pages.h"
#include "form_data.h"
#include "title_search.h"

namespace sandbox {
namespace {

// Each thread seeds its own 64-bit engine once. Each of the digits characters is engine()%16
// looked up in kHex. The result serves as cookie suffix, session id, auth tail and token.
std::string RandomHex(std::size_t digits) {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(digits, '0');
    for (char& c : out) c = kHex[engine() % 16];
    return out;
}

// Skips leading spaces, tabs and newlines, takes an optional sign, then reads digits up to the
// first non-digit. The value is capped at INT32_MAX while reading, so "99999999999" gives
// 2147483647 and "-5x" gives -5. Empty or non-numeric text gives 0.
std::int32_t IntVal(std::string_view text) {  // PHP intval(): leading sign and digits
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    return static_cast<std::int32_t>(negative ? -value : value);
}

// Relative sign-in address, used before 20307 and as the base of SignInAgainLocation.
constexpr const char* kSignInLocation = "./account.php?action=signin";
// Threshold shared by the write page, which redirects once this many posts are stored, and by
// article_post, which refuses once more than this many are published.
constexpr std::size_t kFreeEditionPosts = 50;

}  // namespace

// Per-request state built by HandleAdmin and passed to every admin handler. http is a reference,
// so a Call must not outlive its request.
struct ProSite::Call {
    const HttpRequest& http;
    std::string page;
    NameValues query;
    NameValues form;
    std::string session;  // PHPSESSID, made for this request when the browser had none
    // Set when the session id was made for this request, so that Page sends it back as a cookie.
    bool newSession = false;
    std::string auth;   // auth cookie value when it names a live login
    std::string token;  // that login's token
    // True only when a cookie named with this site's suffix held a key present in m_logins.
    bool loggedIn = false;

    // A form field passed through PhpTrim; used for credentials and category fields.
    std::string Text(std::string_view name) const { return PhpTrim(FindValue(form, name)); }
};

// The suffix is 32 random hex digits plus the site index, so sites built with different indexes
// get different auth cookie names.
ProSite::ProSite(SiteOptions options, std::size_t index)
    : m_options(std::move(options)), m_cookieSuffix(RandomHex(32) + std::to_string(index)) {
    for (SandboxCategory c : m_options.categories) {
        // A category with id <= 0 takes m_nextSortId. After each category, m_nextSortId is raised
        // to at least that id + 1, so it ends above every id seen here.
        if (c.id <= 0) c.id = m_nextSortId;
        m_nextSortId = std::max(m_nextSortId, c.id + 1);
        m_categories.push_back(std::move(c));
    }
}

// Order of checks: the captcha picture, then the REST API when the blog root or index.php carries
// rest-api, then the front page. The charset argument is ignored, and the front page is always
// built as UTF-8.
SiteAnswer ProSite::HandleFront(const HttpRequest& request, std::string_view page, SiteCharset) {
    std::lock_guard lock(m_mutex);
    if (page == kCaptchaPicturePage) return m_captchaCodes.Picture(request);
    // The route takes "?rest-api=NAME" on the blog's folder (index.php or nothing).
    if (const NameValues query = ParseForm(request.query);
        (page.empty() || page == "index.php") && HasValue(query, "rest-api"))
        return RestApi(request, FindValue(query, "rest-api"));
    SiteAnswer answer;
    answer.response.body = FrontPage({m_options.blogName, SiteCharset::Utf8, ""});
    return answer;
}

SiteAnswer ProSite::HandleAdmin(const HttpRequest& request, std::string_view page, TokenFault,
                                SiteCharset) {
    // The form is parsed only for POST. Parsing happens before the lock is taken, since it touches
    // only the request.
    Call call{request, std::string(page), ParseForm(request.query), {}};
    if (request.method == "POST") call.form = ParseForm(request.body);
    std::lock_guard lock(m_mutex);
    // When several PHPSESSID cookies arrive the last one wins. The auth cookie counts only if its
    // name carries this site's suffix and its value is a live key of m_logins.
    for (const auto& [name, value] : ParseCookies(request.Header("cookie"))) {
        if (name == "PHPSESSID") call.session = value;
        if (name != "EM_AUTHCOOKIE_" + m_cookieSuffix) continue;
        if (auto it = m_logins.find(value); it != m_logins.end()) {
            call.loggedIn = true;
            call.auth = value;
            call.token = it->second;
        }
    }
    if (call.session.empty()) {  // session_start() on every admin page
        call.session = RandomHex(26);
        call.newSession = true;
    }
    // Releases below 10200 sign in through index.php?action=login and have no account.php. The
    // old-login checks must come before the licence detour and the Index route.
    const bool oldLogin = Release() < 10200;
    if (oldLogin && (call.page.empty() || call.page == "index.php")) {
        const std::string_view action = FindValue(call.query, "action");
        if (action == "login") return OldLogin(call);
        if (action == "logout") {
            if (call.loggedIn) m_logins.erase(call.auth);
            return RedirectWith(call, "../", {});
        }
    }
    // On a detour the admin is sent to the licence page before any page is served; register.php
    // below 10200, auth.php from then on.
    if (call.loggedIn && LicenceDetour())
        return RedirectWith(call, Release() < 10200 ? "register.php" : "auth.php", {});
    if (call.page.empty() || call.page == "index.php") return Index(call);
    if (call.page == "account.php" && !oldLogin) return Account(call);
    if ((call.page == "register.php" && Release() < 10200) ||
        (call.page == "auth.php" && Release() >= 10200)) {
        if (!call.loggedIn) return RedirectWith(call, CheckLoginLocation(call), {});
        return Page(call, ProMessagePage("您的emlog pro尚未注册"));
    }
    // Any other admin page is a 404, whether or not the user is signed in.
    if (call.page != "article.php" && call.page != "article_save.php" && call.page != "sort.php") {
        SiteAnswer answer;
        answer.response.status = 404;
        answer.response.body = ErrorStatusPage(404);
        return answer;
    }
    if (!call.loggedIn) {
        // An unsigned article_save is counted as a rejected publish before the redirect or login
        // page.
        if (call.page == "article_save.php") ++m_counters.rejectedPublishes;
        if (oldLogin) return OldLoginPage(call, "");
        return RedirectWith(call, CheckLoginLocation(call), {});
    }
    if (call.page == "article_save.php") return SaveArticle(call);
    if (call.page == "sort.php") return Sort(call);
    return Articles(call);
}

// Every admin answer goes through here, so a session made for this request is always returned as a
// PHPSESSID cookie.
SiteAnswer ProSite::Page(const Call& call, std::string html) {
    SiteAnswer answer;
    answer.response.body = std::move(html);
    if (call.newSession)
        answer.response.AddHeader("Set-Cookie", "PHPSESSID=" + call.session + "; path=/");
    return answer;
}

// A notice is stored against the session and shown by the next Context call for that session. An
// empty notice leaves any pending one in place.
SiteAnswer ProSite::RedirectWith(Call& call, std::string location, ProNotice notice) {
    if (!notice.text.empty()) m_notices[call.session] = std::move(notice);
    SiteAnswer answer = Page(call, "");
    answer.response.status = 302;
    answer.response.AddHeader("Location", std::move(location));
    return answer;
}

// proRelease 0 stands for the default release 20627.
std::int32_t ProSite::Release() const {
    return m_options.proRelease == 0 ? 20627 : m_options.proRelease;
}

// From 20616 the notice travels in the session. Before that the query key is appended to the
// location and QueryNotice rebuilds the notice on the next page, for example
// "./article.php?draft=1" with "active_savedraft=1" gives
// "./article.php?draft=1&active_savedraft=1".
SiteAnswer ProSite::Outcome(Call& call, std::string page, std::string_view query,
                            ProNotice notice) {
    if (Release() >= 20616) return RedirectWith(call, std::move(page), std::move(notice));
    if (!query.empty())
        page += (page.find('?') == std::string::npos ? "?" : "&") + std::string(query);
    return RedirectWith(call, std::move(page), {});
}

// The notices the releases before 2.6.16 show from the query of the page.
static ProNotice QueryNotice(const NameValues& query) {
    static const struct {
        const char* key;
        bool success;
        const char* text;
    } kNotices[] = {
        {"active_post", true, "发布成功"},
        {"active_savedraft", true, "草稿保存成功"},
        {"active_savelog", true, "保存成功"},
        {"active_add", true, "添加分类成功"},
        {"active_save", true, "保存成功"},
        {"active_del", true, "删除分类成功"},
        {"error_post_per_day", false, "超出每日发文数量"},
        {"error_a", false, "分类名称不能为空"},
        {"error_d", false, "别名不能重复"},
    };
    // The first key in table order that is present wins; with none present the notice is empty.
    for (const auto& notice : kNotices)
        if (HasValue(query, notice.key)) return {notice.success, notice.text};
    return {};
}

// The token is included only when withToken is set. Before 20616 the query's notice is set first,
// and a notice stored for the session replaces it; the stored one is erased, so a reload no longer
// shows it.
ProPageContext ProSite::Context(Call& call, bool withToken) {
    ProPageContext context{m_options.blogName, withToken ? call.token : "", {}};
    context.release = Release();
    context.userId = m_options.userId;
    context.writer = m_options.writer;
    context.english = m_options.english;
    if (Release() < 20616) context.notice = QueryNotice(call.query);
    if (auto it = m_notices.find(call.session); it != m_notices.end()) {
        context.notice = std::move(it->second);  // shown once
        m_notices.erase(it);
    }
    return context;
}

// Refusal for writers on sort.php, given as a message page.
SiteAnswer ProSite::Forbidden(const Call&) const {
    SiteAnswer answer;
    answer.response.body = ProMessagePage("权限不足！");
    return answer;
}

// Token mismatch answers with a message page. Callers return it before touching any post or
// category.
SiteAnswer ProSite::TokenError() const {
    SiteAnswer answer;
    answer.response.body = ProMessagePage("Token校验失败");
    return answer;
}

// Called only for signed-in requests, so m_adminRequests counts only those. With licenceEvery 3,
// the 3rd, 6th and 9th such requests detour. Nothing is counted from 10900 on or when licenceEvery
// <= 0.
bool ProSite::LicenceDetour() {
    // 1.9 dropped the detour.
    if (m_options.licenceEvery <= 0 || Release() >= 10900) return false;
    return ++m_adminRequests % m_options.licenceEvery == 0;
}

// Old releases reuse the 5.x login markup, with the captcha when loginCaptcha is set.
SiteAnswer ProSite::OldLoginPage(const Call& call, std::string_view message) {
    return Page(call, LoginPage({m_options.blogName, SiteCharset::Utf8, ""}, message,
                                m_options.loginCaptcha));
}

// A GET only shows the form. The captcha is checked before the password. Each failure counts once
// and shows the login page with its message; success redirects to "./" and sets a new auth cookie.
SiteAnswer ProSite::OldLogin(Call& call) {
    if (call.http.method != "POST") return OldLoginPage(call, "");
    if (m_options.loginCaptcha && !m_captchaCodes.Matches(call.http, call.Text("imgcode"))) {
        ++m_counters.failedLogins;
        return OldLoginPage(call, "验证错误，请重新输入");
    }
    if (call.Text("user") != m_options.user || call.Text("pw") != m_options.password) {
        ++m_counters.failedLogins;
        return OldLoginPage(call, "用户或密码错误，请重新输入");
    }
    return SignedIn(RedirectWith(call, "./", {}));
}

// The auth value is the user, an expiry one day ahead in seconds, and 32 random hex digits, joined
// by "%7C". It maps to a new 40-digit token. Earlier logins stay valid until a logout or
// ExpireSessions removes them, and m_lastToken lets tests read the newest token.
SiteAnswer ProSite::SignedIn(SiteAnswer answer) {
    ++m_counters.logins;
    const std::string auth =
        m_options.user + "%7C" + std::to_string(std::time(nullptr) + 86400) + "%7C" + RandomHex(32);
    const std::string token = RandomHex(40);
    m_logins[auth] = token;
    m_lastToken = token;
    answer.response.AddHeader(
        "Set-Cookie", "EM_AUTHCOOKIE_" + m_cookieSuffix + "=" + auth + "; path=/; HttpOnly");
    return answer;
}

SiteAnswer ProSite::Index(Call& call) {
    // Below 10200 index.php is both the dashboard and the login page.
    if (Release() < 10200)
        return call.loggedIn ? Page(call, ProDashboardPage(Context(call, false)))
                             : OldLoginPage(call, "");
    // The 5.x login address survives as a way to the sign-in page, whatever is sent to it.
    if (FindValue(call.query, "action") == "login" || !call.loggedIn)
        return RedirectWith(call, CheckLoginLocation(call), {});
    return Page(call, ProDashboardPage(Context(call, false)));
}

std::string ProSite::CheckLoginLocation(const Call& call) const {
    if (Release() < 20307) return kSignInLocation;
    // BLOG_URL."admin/account.php": the folder's default name, whatever this one is called.
    std::string host(call.http.Header("host"));
    if (!m_options.blogHost.empty()) {
        const std::size_t colon = host.rfind(':');
        host = m_options.blogHost + (colon == std::string::npos ? "" : host.substr(colon));
    }
    const std::string base = m_options.prefix.empty() ? "" : "/" + m_options.prefix;
    return "http://" + host + base + "/admin/account.php?action=signin";
}

// The login code is appended as "&s=" even when it is empty.
std::string ProSite::SignInAgainLocation() const {
    return std::string(kSignInLocation) + "&s=" + m_options.loginCode;
}

// When loginCode is set and the user is not signed in, signin or dosignin without the matching s
// gets a 404 with an empty body, before any form is read.
SiteAnswer ProSite::Account(Call& call) {
    const std::string_view action = FindValue(call.query, "action");
    if ((action == "signin" || action == "dosignin") && !m_options.loginCode.empty() &&
        !call.loggedIn && FindValue(call.query, "s") != m_options.loginCode) {
        SiteAnswer hidden = Page(call, "");  // show_404_page(true): nothing but the status
        hidden.response.status = 404;
        return hidden;
    }
    if (action == "dosignin" && call.http.method == "POST") return SignIn(call);
    if (action == "logout") {
        if (call.loggedIn) m_logins.erase(call.auth);
        return RedirectWith(call, SignInAgainLocation(), {});
    }
    // A signed-in user asking for the sign-in page goes to the dashboard instead.
    if (call.loggedIn) return RedirectWith(call, "./", {});
    return Page(call,
                ProSignInPage(Context(call, false), m_options.loginCaptcha, m_options.loginCode));
}

SiteAnswer ProSite::SignIn(Call& call) {
    // JSON is chosen when resp=json appears in either the query or the form.
    const bool json =
        FindValue(call.query, "resp") == "json" || FindValue(call.form, "resp") == "json";
    // The picture's code lives in the session of whoever fetched the picture.
    const char* error = nullptr;
    if (m_options.loginCaptcha && !m_captchaCodes.Matches(call.http, call.Text("login_code"))) {
        error = "验证码错误";
    } else if (call.Text("user") != m_options.user || call.Text("pw") != m_options.password) {
        error = "用户或密码错误";
    }
    // Failed sign-ins count once. Without JSON the error goes to the session notice and the
    // browser returns to the sign-in page with its s code; with JSON the answer is status 400 and
    // code 1.
    if (error != nullptr) {
        ++m_counters.failedLogins;
        if (!json) return RedirectWith(call, SignInAgainLocation(), {false, error});
        SiteAnswer answer =
            Page(call, std::string("{\"code\":1,\"msg\":\"") + error + "\",\"data\":\"\"}");
        answer.response.status = 400;
        return answer;
    }
    // Both success paths go through SignedIn, so the auth cookie is set whether the answer is JSON
    // or a redirect.
    return SignedIn(json ? Page(call, "{\"code\":0,\"msg\":\"ok\",\"data\":\"\"}")
                         : RedirectWith(call, "./", {}));
}

SiteAnswer ProSite::Articles(Call& call) {
    const std::string_view action = FindValue(call.query, "action");
    if (action == "operate_log" && call.http.method == "POST") return OperateArticles(call);
    if (action == "write") {
        // The free edition sends its writers to the licence page after 50 articles; the
        // save page goes on storing them.
        // With the reason in the query before 2.6.16, in the session since.
        if (m_posts.size() >= kFreeEditionPosts)
            return RedirectWith(
                call, Release() < 20616 ? "./auth.php?error_article=1" : "./auth.php", {});
        return Page(call, ProWritePage(Context(call, false), m_categories));
    }
    if (action == "edit") {
        const std::int32_t id = IntVal(FindValue(call.query, "gid"));
        const auto post = std::find_if(m_posts.begin(), m_posts.end(),
                                       [&](const SandboxPost& p) { return p.id == id; });
        // An unknown or unparsable gid gets the same message page as a refused edit.
        if (post == m_posts.end()) return Page(call, ProMessagePage("权限不足！"));
        // With both writer and uneditable set, only posts still pending review can be edited.
        if (m_options.writer && m_options.uneditable && !post->pending)
            return Page(call, ProMessagePage("审核通过的文章不可编辑和删除"));
        return Page(call, ProEditPage(Context(call, false), *post));
    }
    // Only draft=1 lists drafts; any other value, or none, lists published posts.
    const bool drafts = IntVal(FindValue(call.query, "draft")) == 1;
    // Filters by the query's keyword, then pages. WithPageLinks uses the full filtered count, so
    // the page links cover every match, not just the rows shown.
    const auto listed =
        PostsWithKeyword(PostsInList(m_posts, drafts), call.query, SiteCharset::Utf8);
    return Page(call, WithPageLinks(ProArticlePage(Context(call, true),
                                                   PageOfPosts(listed, call.query), drafts),
                                    listed.size(), "article.php", call.query));
}

SiteAnswer ProSite::SaveArticle(Call& call) {
    // A non-POST save answers with an empty page and changes nothing.
    if (call.http.method != "POST") return Page(call, "");
    if (FindValue(call.form, "token") != call.token) {
        ++m_counters.rejectedPublishes;
        return TokenError();
    }
    SandboxPost post;
    // Every form pair is kept in order, duplicates included. The named fields below hold the first
    // value FindValue returns.
    for (const auto& [name, value] : call.form) post.fields.emplace_back(name, value);
    auto field = [&](std::string_view name) { return std::string(FindValue(call.form, name)); };
    post.title = field("title");
    post.content = field("logcontent");
    post.excerpt = field("logexcerpt");
    post.tag = field("tag");
    post.sort = field("sort");
    post.postdate = field("postdate");
    post.alias = field("alias");
    post.top = field("top");
    post.sortop = field("sortop");
    post.allowRemark = field("allow_remark");
    post.token = field("token");
    post.author = field("author");
    post.asLogid = field("as_logid");
    post.rawBody = call.http.body;
    // The tag text is split on commas, each part is trimmed, and empty parts are dropped: "a, ,b,"
    // gives a and b.
    for (std::string_view rest = post.tag; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        std::string tag = PhpTrim(rest.substr(0, comma));
        if (!tag.empty()) post.tags.push_back(std::move(tag));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    const std::int32_t release = Release();
    const bool pubPost = !field("pubPost").empty();
    std::string ishide = field("ishide");
    // Below 20100, an empty ishide or a pubdf field publishes. From 20100, an empty ishide means
    // published below 20200 and draft from 20200, and pubPost always publishes. So a save with
    // neither field is stored published on 20105 but as a draft on 20200.
    if (release < 20100) {
        // 2.0: an empty ishide or the draft's publish button pubdf publish.
        if (ishide.empty() || HasValue(call.form, "pubdf")) ishide = "n";
    } else {
        if (ishide.empty()) ishide = release < 20200 ? "" : "y";
        if (pubPost) ishide = "n";
    }
    post.draft = ishide == "y";
    // Every save sets checked, the draft's too; an admin's articles are never held.
    post.pending = m_options.writer && m_options.review;
    const bool draft = post.draft;
    // The author a browser sends is honoured for an admin; before 2.5.26 an author field
    // that is present but empty stores user 0.
    const bool sentAuthor = HasValue(call.form, "author");
    const std::int32_t sent = IntVal(field("author"));
    std::int32_t author = m_options.userId;
    // Writers always store userId. An admin's sent author is used below 20526 whenever the field
    // is present, so an empty one gives 0; from 20526 only a non-zero value is used.
    if (!m_options.writer && (release < 20526 ? sentAuthor : sent != 0)) author = sent;
    post.author = std::to_string(author);
    const std::string action(FindValue(call.query, "action"));
    // The count compared is every stored post. Once dailyLimit is reached nothing is stored, and
    // the refusal travels by query or session as the release has it.
    if (m_options.dailyLimit > 0 &&
        static_cast<std::int32_t>(m_posts.size()) >= m_options.dailyLimit)
        return Outcome(call, "./article.php", "error_post_per_day=1", {false, "超出每日发文数量"});
    ++m_counters.publishes;
    // The title column: 255 characters, 512 from 2.6; MySQL cuts a longer one when not
    // strict.
    post.title = CutToColumn(post.title, release < 20600 ? 255 : 512);
    // No repeat check on pro: a save without an id always stores a new article; one
    // with the id of a stored article updates it, and an id that is gone updates nothing.
    const std::int32_t asLogid = IntVal(post.asLogid);
    std::optional<SandboxPost> madePublic;
    std::int32_t id = asLogid;
    // An update keeps the stored id and submissions, adds one to updates, and replaces every other
    // field with the sent ones. madePublic is set only when a draft becomes public and is not held
    // for review.
    if (asLogid > 0) {
        auto existing = std::find_if(m_posts.begin(), m_posts.end(),
                                     [&](const SandboxPost& p) { return p.id == asLogid; });
        if (existing != m_posts.end()) {
            const bool wasDraft = existing->draft;
            post.id = existing->id;
            post.submissions = existing->submissions;
            post.updates = existing->updates + 1;
            post.storedAlias = PhpTrim(post.alias);
            *existing = post;
            if (wasDraft && !post.draft && !post.pending) madePublic = post;
        }
    } else {
        // A new post takes the next id, and it counts as made public unless it is a draft or
        // pending.
        post.id = m_nextPostId++;
        post.storedAlias = PhpTrim(post.alias);
        id = post.id;
        m_posts.push_back(post);
        if (!post.draft && !post.pending) madePublic = post;
    }
    SiteAnswer answer;
    // Autosave answers a bare body such as "autosave_gid:12_", with "df:3_" added below 10900 for
    // the count of drafts. It still stores the post and counts a publish.
    if (action == "autosave") {
        answer = Page(call, "");
        answer.response.body = "autosave_gid:" + std::to_string(id) + "_";
        // Up to 1.8 the number of drafts follows, as on 5.x.
        if (release < 10900)
            answer.response.body +=
                "df:" +
                std::to_string(std::count_if(m_posts.begin(), m_posts.end(),
                                             [](const SandboxPost& p) { return p.draft; })) +
                "_";
    } else if (release < 20110 && action != "add" && action != "edit") {
        answer = Page(call, "");  // stored, and nothing tells the browser where to go
    } else if (draft) {
        answer =
            Outcome(call, "./article.php?draft=1", "active_savedraft=1", {true, "草稿保存成功"});
    } else if (pubPost || (release < 20110 && action == "add")) {
        answer = Outcome(call, "./article.php", "active_post=1", {true, "发布成功"});
    } else {
        answer = Outcome(call, "./article.php", "active_savelog=1", {true, "保存成功"});
    }
    // Tells the caller which article, if any, just became publicly visible.
    answer.newPost = std::move(madePublic);
    return answer;
}

SiteAnswer ProSite::OperateArticles(Call& call) {
    // The token is read from the form. The redirect keeps the list the form came from.
    if (FindValue(call.form, "token") != call.token) return TokenError();
    const std::string location =
        "./article.php?draft=" + std::to_string(IntVal(FindValue(call.form, "draft")));
    if (FindValue(call.form, "operate") != "del") return RedirectWith(call, location, {});
    std::vector<std::int32_t> ids;
    for (const auto& [name, value] : call.form)
        if (name == "blog[]") ids.push_back(IntVal(value));
    // Ids are removed in the order sent. An unknown id stops with a message page, and the ids
    // before it stay removed.
    for (const std::int32_t id : ids) {
        auto it = std::find_if(m_posts.begin(), m_posts.end(),
                               [&](const SandboxPost& p) { return p.id == id; });
        if (it == m_posts.end()) return Page(call, ProMessagePage("权限不足！"));
        m_posts.erase(it);
    }
    // Up to 1.3 the list of published articles is named without draft=0.
    if (Release() < 10400)
        return RedirectWith(call,
                            IntVal(FindValue(call.form, "draft")) == 1
                                ? "./article.php?draft=1&active_del=1"
                                : "./article.php?active_del=1",
                            {});
    // From 10400 the list is named with its draft value, and the notice goes into the session for
    // every release, so even releases below 20616 show it.
    return RedirectWith(call, location, {true, "删除成功"});
}

SiteAnswer ProSite::Sort(Call& call) {
    // Writers are refused every category action, including the list.
    if (m_options.writer) return Forbidden(call);
    const std::string_view action = FindValue(call.query, "action");
    // Up to 2.2 the add form posts to "?action=add"; "save" is no action there and the
    // list is shown.
    const std::string_view saveAction = Release() < 20300 ? "add" : "save";
    if (action == saveAction && call.http.method == "POST") return SaveSort(call);
    if (action == "del") return DeleteSort(call);
    return Page(call, ProSortPage(Context(call, true), m_categories));
}

// The token comes from the form. The name must be non-empty after trimming. A non-empty alias must
// not belong to another category; the category being edited, matched by sid, is exempt.
SiteAnswer ProSite::SaveSort(Call& call) {
    if (FindValue(call.form, "token") != call.token) return TokenError();
    SandboxCategory category;
    category.name = call.Text("sortname");
    category.alias = call.Text("alias");
    category.templateName = call.Text("template");
    category.description = call.Text("description");
    const std::int32_t sid = IntVal(FindValue(call.form, "sid"));
    const std::int32_t pid = IntVal(FindValue(call.form, "pid"));
    if (category.name.empty())
        return Outcome(call, "./sort.php", "error_a=1", {false, "分类名称不能为空"});
    if (!category.alias.empty() &&
        std::any_of(m_categories.begin(), m_categories.end(), [&](const SandboxCategory& c) {
            return c.alias == category.alias && c.id != sid;
        }))
        return Outcome(call, "./sort.php", "error_d=1", {false, "别名不能重复"});
    // pid is accepted only when it names a top-level category other than this one; otherwise the
    // category becomes top-level.
    const bool parentOk =
        std::any_of(m_categories.begin(), m_categories.end(),
                    [&](const SandboxCategory& c) { return c.id == pid && c.parent == 0; });
    category.parent = parentOk && pid != sid ? pid : 0;
    // A sid above 0 that matches a category replaces it in place. A sid of 0, or one that no
    // longer exists, adds a new category with the next id.
    auto existing = std::find_if(m_categories.begin(), m_categories.end(),
                                 [&](const SandboxCategory& c) { return sid > 0 && c.id == sid; });
    if (existing != m_categories.end()) {
        category.id = sid;
        *existing = std::move(category);
    } else {
        category.id = m_nextSortId++;
        m_categories.push_back(std::move(category));
    }
    // Below 20300 success travels only as active_add in the query, with no session notice.
    if (Release() < 20300) return Outcome(call, "./sort.php", "active_add=1", {});
    return Outcome(call, "./sort.php", "active_save=1", {true, "保存成功"});
}

// The token comes from the query. Deleting an unknown sid still succeeds. Children of the deleted
// category become top-level, and its posts move to category -1.
SiteAnswer ProSite::DeleteSort(Call& call) {
    if (FindValue(call.query, "token") != call.token) return TokenError();
    const std::int32_t sid = IntVal(FindValue(call.query, "sid"));
    std::erase_if(m_categories, [&](const SandboxCategory& c) { return c.id == sid; });
    for (SandboxCategory& c : m_categories)
        if (c.parent == sid) c.parent = 0;
    for (SandboxPost& p : m_posts)
        if (IntVal(p.sort) == sid) p.sort = "-1";
    // Below 20508 the query carries active_del; up to 20624 nothing is shown; from 20625 the
    // session notice is set.
    if (Release() < 20508) return Outcome(call, "./sort.php", "active_del=1", {});
    if (Release() < 20625) return RedirectWith(call, "./sort.php", {});
    return RedirectWith(call, "./sort.php", {true, "删除成功"});
}

// Output::ok / error / authError: the JSON, and 400 or 401 for a refusal.
static SiteAnswer ApiJson(std::int32_t status, std::string_view msg, std::string data) {
    SiteAnswer answer;
    answer.response.status = status;
    answer.response.body = "{\"code\":" + std::string(status == 200 ? "0" : "1") + ",\"msg\":\"" +
                           std::string(msg) + "\",\"data\":" + std::move(data) + "}";
    return answer;
}

// Checks run in order: API closed, unknown method, fields (before the key below 20300), then auth,
// then fields again, the free-edition limit and the daily limit.
SiteAnswer ProSite::RestApi(const HttpRequest& request, std::string_view name) {
    const std::int32_t release = Release();
    if (m_options.apiKey.empty()) return ApiJson(400, "api is closed", "\"\"");
    if (name != "article_post" && name != "article_update")
        return ApiJson(400, "api method is not exist", "\"\"");
    const NameValues form = request.method == "POST" ? ParseForm(request.body) : NameValues{};
    auto text = [&](std::string_view field) { return PhpTrim(FindValue(form, field)); };
    const bool post = name == "article_post";
    // Up to 2.2 the fields are checked before the key, from 2.3 after it.
    const bool fieldsOk =
        !text("title").empty() && (post ? !text("content").empty() : IntVal(text("id")) != 0);
    if (release < 20300 && !fieldsOk) return ApiJson(400, "parameter error", "\"\"");
    // A live login cookie signs the request as that user; the key is not looked at.
    bool byCookie = false;
    // A live auth cookie with this site's suffix signs the request. The key and the signature are
    // then skipped.
    for (const auto& [cookie, value] : ParseCookies(request.Header("cookie")))
        byCookie =
            byCookie || (cookie == "EM_AUTHCOOKIE_" + m_cookieSuffix && m_logins.contains(value));
    if (!byCookie) {
        // api_key is read only from 20315; below that only req_sign with req_time can pass.
        const std::string key = release >= 20315 ? text("api_key") : std::string();
        const std::string sign = text("req_sign"), time = text("req_time");
        if (key.empty() && (sign.empty() || time.empty()))
            return ApiJson(401, "auth param error", "\"\"");
        // The request passes when either the key equals apiKey or req_sign is the MD5 hex of
        // req_time followed by apiKey.
        if (key != m_options.apiKey && Md5Hex(time + m_options.apiKey) != sign)
            return ApiJson(401, release >= 20315 ? "auth error" : "sign error", "\"\"");
    }
    if (!fieldsOk) return ApiJson(400, "parameter error", "\"\"");
    const auto published = std::count_if(m_posts.begin(), m_posts.end(),
                                         [](const SandboxPost& p) { return !p.draft; });
    // Refuses only when more than 50 published posts are stored, so the 51st published post can
    // still be added.
    if (post && static_cast<std::size_t>(published) > kFreeEditionPosts)
        return ApiJson(400, "未注册的版本", "\"\"");
    // The daily limit applies only to cookie-signed requests, and only from 20400.
    if (byCookie && release >= 20400 && m_options.dailyLimit > 0 &&
        static_cast<std::int32_t>(m_posts.size()) >= m_options.dailyLimit)
        return ApiJson(400, "Exceeded daily posting limit", "\"\"");

    SandboxPost sent;
    for (const auto& [field, value] : form) sent.fields.emplace_back(field, value);
    sent.title = CutToColumn(text("title"), release < 20600 ? 255 : 512);
    sent.content = text("content");
    sent.excerpt = text("excerpt");
    sent.tag = text("tags");
    // A missing sort_id stores category -1.
    sent.sort = std::to_string(HasValue(form, "sort_id") ? IntVal(text("sort_id")) : -1);
    sent.postdate = text("post_date");
    sent.draft = text("draft") == "y";
    // Cookie requests store userId; otherwise author_uid, or 1 when it is absent.
    const std::int32_t author =
        byCookie ? m_options.userId
                 : (HasValue(form, "author_uid") ? IntVal(text("author_uid")) : 1);
    sent.author = std::to_string(author);
    sent.rawBody = request.body;
    for (std::string_view rest = sent.tag; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        std::string tag = PhpTrim(rest.substr(0, comma));
        if (!tag.empty()) sent.tags.push_back(std::move(tag));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    SiteAnswer answer;
    if (post) {
        // From 2.3 article_post takes the options of the write form too.
        if (release >= 20300) {
            sent.alias = text("alias");
            sent.storedAlias = sent.alias;
            sent.top = HasValue(form, "top") ? text("top") : "n";
            sent.sortop = HasValue(form, "sortop") ? text("sortop") : "n";
            sent.allowRemark = HasValue(form, "allow_remark") ? text("allow_remark") : "n";
        }
        ++m_counters.publishes;
        sent.id = m_nextPostId++;
        m_posts.push_back(sent);
        answer = ApiJson(200, "ok", "{\"article_id\":" + std::to_string(sent.id) + "}");
        // A draft is stored but not reported as a new post.
        if (!sent.draft) answer.newPost = sent;
        return answer;
    }
    // updateLog: the row of that id and, without a login, of that author; none is no error.
    const std::int32_t id = IntVal(text("id"));
    const auto existing = std::find_if(m_posts.begin(), m_posts.end(), [&](const SandboxPost& p) {
        return p.id == id && (byCookie || IntVal(p.author) == author);
    });
    // The answer is ok even when no row matched the id and author.
    answer = ApiJson(200, "ok", "\"\"");
    if (existing == m_posts.end()) return answer;
    const bool wasDraft = existing->draft;
    // Sent fields are appended to the stored ones. Alias, top and the other write-form options
    // keep their stored values.
    for (auto& [field, value] : sent.fields) existing->fields.emplace_back(field, value);
    existing->title = sent.title;
    existing->content = sent.content;
    existing->excerpt = sent.excerpt;
    existing->tag = sent.tag;
    existing->tags = sent.tags;
    existing->sort = sent.sort;
    existing->postdate = sent.postdate;
    existing->author = sent.author;
    existing->draft = sent.draft;
    existing->updates += 1;
    ++m_counters.publishes;
    // Reported as new only when a draft became public.
    if (wasDraft && !existing->draft) answer.newPost = *existing;
    return answer;
}

// faulted also counts the request as one where a fault was applied.
void ProSite::CountRequest(bool faulted) {
    std::lock_guard lock(m_mutex);
    ++m_counters.requests;
    if (faulted) ++m_counters.faultsApplied;
}

void ProSite::SetPassword(std::string password) {
    std::lock_guard lock(m_mutex);
    m_options.password = std::move(password);
}

void ProSite::SetLatencyMs(std::int32_t ms) {
    std::lock_guard lock(m_mutex);
    m_options.latencyMs = ms;
}

std::int32_t ProSite::LatencyMs() const {
    std::lock_guard lock(m_mutex);
    return m_options.latencyMs;
}

// Every auth cookie stops matching, so every request after this is signed out. Stored notices and
// sessions stay.
void ProSite::ExpireSessions() {
    std::lock_guard lock(m_mutex);
    m_logins.clear();
}

// Accessors return copies taken under the lock, so callers can read them while requests go on.
std::vector<SandboxPost> ProSite::Posts() const {
    std::lock_guard lock(m_mutex);
    return m_posts;
}

std::vector<SandboxCategory> ProSite::Categories() const {
    std::lock_guard lock(m_mutex);
    return m_categories;
}

SiteCounters ProSite::Counters() const {
    std::lock_guard lock(m_mutex);
    return m_counters;
}

std::string ProSite::LastToken() const {
    std::lock_guard lock(m_mutex);
    return m_lastToken;
}

}  // namespace sandbox
