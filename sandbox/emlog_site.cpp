/*
 * Keeps an in-memory blog back end: EmlogSite holds sessions, posts, categories, captcha codes and
 * counters behind one mutex, which the public entry points and accessors take. HandleAdmin parses
 * a request into a Call and resolves the per-site auth cookie to a session and its token. It then
 * routes by page to Index, SaveLog, EditLog, AdminLog or Sort, each answering with a built page or
 * a redirect. classicRelease selects older behaviour: no tokens below 50300, and older wording and
 * "true" flags below 50100. Posts are indexed by trimmed title plus normalised date, with
 * m_postKeys kept parallel to m_posts.
 */
#include "emlog_site.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "core/format_now.h"
#include "emlog_pages.h"
#include "title_search.h"

namespace sandbox {
namespace {

// Each thread seeds its own engine once. The result has exactly digits lowercase hex characters,
// and zero digits gives an empty string.
std::string RandomHex(std::size_t digits) {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(digits, '0');
    for (char& c : out) c = kHex[engine() % 16];
    return out;
}

// Skips leading spaces, tabs and newlines, reads an optional sign and then digits, and stops at
// the first other character. Examples: "  -42abc" gives -42, "abc" and "-" give 0, and
// "99999999999" gives 2147483647.
std::int32_t IntVal(std::string_view text) {  // PHP intval(): leading sign and digits
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Clamping at INT32_MAX on every step keeps value from overflowing and lets the cast below
        // hold. A negative result therefore stops at -2147483647.
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// A 302 with only a Location header; the body stays empty.
HttpResponse Redirect(std::string location) {
    HttpResponse response;
    response.status = 302;
    response.AddHeader("Location", std::move(location));
    return response;
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty text passes here, so callers must check emptiness first, as AddCategory does.
bool AliasCharsOk(std::string_view text) {  // |^[\w-]+$|
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '_' || c == '-';
    });
}

// Turns fullwidth commas into ASCII ones, then splits on commas, trims each piece and drops empty
// pieces. Example: "a，b, ,c" gives a, b and c.
std::vector<std::string> SplitTags(std::string_view text) {
    // Built anew rather than replaced in place: GCC 12 at -O3 takes the shrinking
    // replace for an overlapping copy (-Wrestrict).
    std::string normalised;
    normalised.reserve(text.size());
    for (std::size_t start = 0;;) {
        // The fullwidth comma is three bytes in UTF-8, hence start = at + 3.
        const std::size_t at = text.find("，", start);
        // When no comma is left, at is npos and at - start is huge, so substr takes the rest of
        // the text.
        normalised.append(text.substr(start, at - start));
        if (at == std::string_view::npos) break;
        normalised += ',';
        start = at + 3;
    }
    std::vector<std::string> tags;
    std::string_view rest = normalised;
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        std::string tag = PhpTrim(rest.substr(0, comma));
        if (!tag.empty()) tags.push_back(std::move(tag));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return tags;
}

}  // namespace

// Accepts a trimmed value holding a date only, a date plus hours and minutes, or a full date and
// time. Missing fields are filled with zero, and the result is printed as YYYY-MM-DD HH:MM:SS. The
// day is checked only against 1 to 31 whatever the month, and the year must be 1970 or later.
std::string NormalisePostTime(std::string_view text) {
    std::string value = PhpTrim(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    int fields =
        std::sscanf(value.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    bool ok = (fields == 6 || fields == 3 || fields == 5) && y >= 1970 && mo >= 1 && mo <= 12 &&
              d >= 1 && d <= 31 && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60;
    // A date alone must be exactly the ten characters YYYY-MM-DD. "YYYY-MM-DDx" also scans three
    // fields but is rejected here.
    if (fields == 3 && value.size() > 10) ok = false;
    // Anything rejected, including four fields (hours without minutes) or seven (text after the
    // seconds), becomes the current local time.
    if (!ok) {
        // The server's real clock, as PHP's date() reads it, never a test's clock.
        const LocalTime local = ToLocalTime(std::chrono::system_clock::now());
        y = local.year, mo = local.month, d = local.day;
        h = local.hour, mi = local.minute, s = local.second;
    }
    char buffer[80];  // room for any int values: no truncation warning
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buffer;
}

// Per-request state built by HandleAdmin and passed to the private handlers, which may change
// query; AdminLog and Sort clear it for silent notices. http refers to the caller's request, so a
// Call must not outlive HandleAdmin.
struct EmlogSite::Call {
    const HttpRequest& http;
    std::string page;
    NameValues query;
    NameValues form;
    TokenFault tokenFault;
    SiteCharset answerCharset;
    std::string auth;   // auth cookie value when it names a live session
    std::string token;  // that session's token
    bool loggedIn = false;
    bool hasSessionCookie = false;
    std::string tokenCookie;  // EM_TOKENCOOKIE_…, the token the browser was given

    // $_REQUEST: POST wins over GET.
    std::string_view Request(std::string_view name) const {
        return HasValue(form, name) ? FindValue(form, name) : FindValue(query, name);
    }
};

// Cookie names get a suffix of 24 random hex digits plus the site index, so different sites use
// different cookie names. Categories with an id of 0 or less get the next free id, and
// m_nextSortId ends above every id seen.
EmlogSite::EmlogSite(SiteOptions options, std::size_t index)
    : m_options(std::move(options)), m_cookieSuffix(RandomHex(24) + std::to_string(index)) {
    for (SandboxCategory c : m_options.categories) {
        // Example: ids 5 then 0, with m_nextSortId at most 6, keep 5, give the second category 6
        // and leave the counter at 7.
        if (c.id <= 0) c.id = m_nextSortId;
        m_nextSortId = std::max(m_nextSortId, c.id + 1);
        m_categories.push_back(std::move(c));
    }
}

void EmlogSite::CountRequest(bool faulted) {
    std::lock_guard lock(m_mutex);
    ++m_counters.requests;
    if (faulted) ++m_counters.faultsApplied;
}

namespace {

// Returns the first PHPSESSID cookie's value, or an empty string when there is none.
std::string SessionOf(const HttpRequest& request) {
    for (const auto& [name, value] : ParseCookies(request.Header("cookie")))
        if (name == "PHPSESSID") return value;
    return {};
}

}  // namespace

// Issues a PHPSESSID when the request has none, draws a four-character code and stores it for that
// session. The body is plain text carrying the code instead of an image.
SiteAnswer CaptchaCodes::Picture(const HttpRequest& request) {
    SiteAnswer answer;
    std::string session = SessionOf(request);
    if (session.empty()) {
        session = RandomHex(26);
        answer.response.AddHeader("Set-Cookie", "PHPSESSID=" + session + "; path=/");
    }
    std::string code = RandomHex(4);
    // Uppercases the hex letters by their ASCII offset; digits stay as they are, so stored codes
    // are uppercase.
    for (char& c : code) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    answer.response.body = "CAPTCHA " + code;
    // A new picture replaces the session's earlier code.
    m_codes[session] = std::move(code);
    return answer;
}

// Compares case-insensitively by uppercasing what was typed. A session with no stored code, or an
// answer of another length, fails. The code is left in place after a match.
bool CaptchaCodes::Matches(const HttpRequest& request, std::string_view typed) const {
    const auto it = m_codes.find(SessionOf(request));
    if (it == m_codes.end() || typed.size() != it->second.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c =
            typed[i] >= 'a' && typed[i] <= 'z' ? static_cast<char>(typed[i] - 32) : typed[i];
        if (c != it->second[i]) return false;
    }
    return true;
}

// Only the captcha picture page differs; every other front page answers with the blog name and no
// token.
SiteAnswer EmlogSite::HandleFront(const HttpRequest& request, std::string_view page,
                                  SiteCharset answerCharset) {
    std::lock_guard lock(m_mutex);
    if (page == kCaptchaPicturePage) return m_captchaCodes.Picture(request);
    SiteAnswer answer;
    answer.response.body = FrontPage({m_options.blogName, answerCharset, ""});
    return answer;
}

// Unknown pages get a 404 before any login check. Known pages other than index.php need a live
// session, and logged-out callers get the login form rather than a redirect.
SiteAnswer EmlogSite::HandleAdmin(const HttpRequest& request, std::string_view page,
                                  TokenFault tokenFault, SiteCharset answerCharset) {
    // Up to 5.2 emlog has no form tokens at all.
    if (m_options.classicRelease != 0 && m_options.classicRelease < 50300)
        tokenFault = TokenFault::Nowhere;
    // Parsing reads only the request, so it runs before the mutex is taken. The form stays empty
    // unless the method is POST.
    Call call{request, std::string(page), ParseForm(request.query), {}, tokenFault, answerCharset};
    if (request.method == "POST") call.form = ParseForm(request.body);
    std::lock_guard lock(m_mutex);
    // Only cookies with this site's suffix count. An auth cookie counts only when it names a live
    // session, and it then supplies that session's token.
    for (const auto& [name, value] : ParseCookies(request.Header("cookie"))) {
        if (name == "PHPSESSID") call.hasSessionCookie = true;
        if (name == "EM_TOKENCOOKIE_" + m_cookieSuffix) call.tokenCookie = value;
        if (name != "EM_AUTHCOOKIE_" + m_cookieSuffix) continue;
        auto it = m_sessions.find(value);
        if (it != m_sessions.end()) {
            call.loggedIn = true;
            call.auth = value;
            call.token = it->second;
        }
    }
    if (call.page.empty() || call.page == "index.php") return Index(call);
    if (call.page != "write_log.php" && call.page != "save_log.php" && call.page != "sort.php" &&
        call.page != "admin_log.php") {
        SiteAnswer answer;
        answer.response.status = 404;
        answer.response.body = ErrorStatusPage(404);
        return answer;
    }
    if (!call.loggedIn) {
        // A POST to save_log.php without a session is counted as a rejected publish, just as a
        // failed token check is.
        if (call.page == "save_log.php" && request.method == "POST") ++m_counters.rejectedPublishes;
        return LoginPageAnswer(call, "");
    }
    SiteAnswer answer;
    if (call.page == "write_log.php" && FindValue(call.query, "action") == "edit") {
        answer = EditLog(call);
    } else if (call.page == "write_log.php") {
        // Only TokenFault::Nowhere hides the write form's token; other faults still show it.
        std::string token = tokenFault == TokenFault::Nowhere ? "" : call.token;
        answer.response.body = WriteLogPage(
            {m_options.blogName, answerCharset, token, m_options.userId}, m_categories);
    } else if (call.page == "save_log.php") {
        answer = SaveLog(call);
    } else if (call.page == "sort.php") {
        answer = Sort(call);
    } else {
        answer = AdminLog(call);
    }
    // genToken() gives a browser without the token cookie a token, and the cookie with it.
    if (call.tokenCookie.empty())
        answer.response.AddHeader(
            "Set-Cookie", "EM_TOKENCOOKIE_" + m_cookieSuffix + "=" + call.token + "; path=/");
    return answer;
}

// Login pages never carry a token. A PHPSESSID is issued when the browser has none, so the captcha
// picture it fetches next is tied to a session.
SiteAnswer EmlogSite::LoginPageAnswer(const Call& call, std::string_view message) const {
    SiteAnswer answer;
    answer.response.body =
        LoginPage({m_options.blogName, call.answerCharset, ""}, message, m_options.loginCaptcha);
    if (!call.hasSessionCookie) {  // session_start() for the captcha
        answer.response.AddHeader("Set-Cookie", "PHPSESSID=" + RandomHex(26) + "; path=/");
    }
    return answer;
}

// Login and logout are handled before the session check, so both work without a live session.
SiteAnswer EmlogSite::Index(Call& call) {
    std::string_view action = FindValue(call.query, "action");
    if (action == "login") return Login(call);
    if (action == "logout") {
        // Logout drops the session when there is one and always redirects to the blog root. The
        // browser keeps its auth cookie, which now names no session.
        if (call.loggedIn) m_sessions.erase(call.auth);
        SiteAnswer answer;
        answer.response = Redirect("../");
        return answer;
    }
    if (!call.loggedIn) return LoginPageAnswer(call, "");
    SiteAnswer answer;
    // The admin center shows its token only with TokenFault::None. The write and sort pages hide
    // theirs only for Nowhere.
    std::string token = call.tokenFault == TokenFault::None ? call.token : "";
    PageContext context{m_options.blogName, call.answerCharset, token};
    context.nameFirst = SaysTrue();
    answer.response.body = AdminCenterPage(context);
    // Unlike HandleAdmin, this sets the token cookie on every visit, even when the browser already
    // has one.
    answer.response.AddHeader("Set-Cookie",
                              "EM_TOKENCOOKIE_" + m_cookieSuffix + "=" + call.token + "; path=/");
    return answer;
}

// A GET only shows the form. A POST checks the captcha when enabled, then the user, then the
// password, counting each failure. On success it stores a new session and redirects to the admin
// center with the auth cookie.
SiteAnswer EmlogSite::Login(Call& call) {
    if (call.http.method != "POST") return LoginPageAnswer(call, "");
    std::string user = PhpTrim(SiteTextToUtf8(FindValue(call.form, "user"), m_options.charset));
    // Both credentials are converted from the site charset and trimmed first. With either one
    // empty the captcha is not checked, and the login fails at the user or password comparison
    // unless the configured value is empty too.
    std::string password = PhpTrim(SiteTextToUtf8(FindValue(call.form, "pw"), m_options.charset));
    // The picture's code lives in the session of whoever fetched the picture, and is
    // checked before the user.
    if (m_options.loginCaptcha && !user.empty() && !password.empty() &&
        !m_captchaCodes.Matches(call.http, PhpTrim(FindValue(call.form, "imgcode")))) {
        ++m_counters.failedLogins;
        return LoginPageAnswer(call, SaysTrue() ? "" : "验证错误，请重新输入");
    }
    // emlog 5.0 shows its sign-in form again without a word (loginPage()); 5.1 named the
    // field.
    if (user != m_options.user) {
        ++m_counters.failedLogins;
        return LoginPageAnswer(call, SaysTrue() ? "" : "用户名错误，请重新输入");
    }
    if (password != m_options.password) {
        ++m_counters.failedLogins;
        return LoginPageAnswer(call, SaysTrue() ? "" : "密码错误，请重新输入");
    }
    ++m_counters.logins;
    // The auth value is the user, an expiry one day ahead in epoch seconds and 32 random hex
    // digits, joined by %7C, the URL-encoded vertical bar. The expiry is only text: a session ends
    // only through logout or ExpireSessions.
    std::string auth =
        m_options.user + "%7C" + std::to_string(std::time(nullptr) + 86400) + "%7C" + RandomHex(32);
    std::string token = RandomHex(32);
    m_sessions[auth] = token;
    // Kept for LastToken, and it outlives the session if that session is later expired.
    m_lastToken = token;
    SiteAnswer answer;
    answer.response = Redirect("./");
    if (!call.hasSessionCookie) {
        answer.response.AddHeader("Set-Cookie", "PHPSESSID=" + RandomHex(26) + "; path=/");
    }
    answer.response.AddHeader(
        "Set-Cookie", "EM_AUTHCOOKIE_" + m_cookieSuffix + "=" + auth + "; path=/; HttpOnly");
    return answer;
}

// Example: a browser still holding the token cookie from an earlier session fails here, even with
// the current token in the form. It passes once an admin center visit refreshes the cookie.
bool EmlogSite::TokenOk(const Call& call) const {
    // A site that shows no token (an older emlog) does not check it either. checkToken()
    // compares the token sent with the token cookie: a token without its cookie fails.
    return call.tokenFault == TokenFault::Nowhere ||
           (call.tokenCookie == call.token && call.Request("token") == call.token);
}

SiteAnswer EmlogSite::TokenError(const Call& call) const {
    SiteAnswer answer;
    answer.response.body =
        MessagePage({m_options.blogName, call.answerCharset, ""}, "权限不足，token error");
    return answer;
}

// Empty aliases are returned unchanged and never made unique. Otherwise -2, -3 and so on are
// appended until no post's stored alias matches; with x and x-2 taken, x becomes x-3.
std::string EmlogSite::UniqueAlias(std::string alias) const {
    if (alias.empty()) return alias;
    auto taken = [&](const std::string& candidate) {
        return std::any_of(m_posts.begin(), m_posts.end(),
                           [&](const SandboxPost& p) { return p.storedAlias == candidate; });
    };
    std::string candidate = alias;
    for (int i = 2; taken(candidate); ++i) candidate = alias + "-" + std::to_string(i);
    return candidate;
}

// Checks the token, then the action, then stores the form as a post. An as_logid above zero
// updates that post; otherwise a new post is added, unless one with the same trimmed title and
// normalised date exists. Every accepted save counts as a publish, and the answer is autosave text
// or a redirect.
SiteAnswer EmlogSite::SaveLog(Call& call) {
    if (!TokenOk(call)) {
        ++m_counters.rejectedPublishes;
        return TokenError(call);
    }
    std::string_view action = FindValue(call.query, "action");
    // An unknown action saves nothing and just returns to the article list.
    if (action != "add" && action != "edit" && action != "autosave") {
        SiteAnswer answer;
        answer.response = Redirect("./admin_log.php");
        return answer;
    }
    SandboxPost post;
    for (const auto& [name, value] : call.form) {
        post.fields.emplace_back(SiteTextToUtf8(name, m_options.charset),
                                 SiteTextToUtf8(value, m_options.charset));
    }
    // Returns the first value sent under that name, already in UTF-8, or an empty string when the
    // name is missing.
    auto field = [&](std::string_view name) {
        for (const auto& [key, value] : post.fields) {
            if (key == name) return value;
        }
        return std::string();
    };
    post.title = CutToColumn(field("title"), 255);  // varchar(255), cut when not strict
    post.asLogid = field("as_logid");
    post.content = field("content");
    post.tag = field("tag");
    post.sort = field("sort");
    post.postdate = field("postdate");
    post.excerpt = field("excerpt");
    post.alias = field("alias");
    post.top = field("top");
    post.sortop = field("sortop");
    post.allowRemark = field("allow_remark");
    post.token = field("token");
    // An admin's post is credited to the author sent, else to the logged-in user.
    post.author = HasValue(call.form, "author") ? std::to_string(IntVal(field("author")))
                                                : std::to_string(m_options.userId);
    post.tags = SplitTags(post.tag);
    post.rawBody = call.http.body;

    // save_log.php: ishide as sent, unless empty or the draft's publish button pubdf.
    std::string ishide = field("ishide");
    // Any value other than "y" publishes: "n", "x" and an empty value all give a public post.
    if (ishide.empty() || HasValue(call.form, "pubdf")) ishide = "n";
    post.draft = ishide == "y";
    // The user's ischeck holds every save, the draft's too, whatever the role.
    post.pending = m_options.review;

    ++m_counters.publishes;
    const std::int32_t asLogid = IntVal(post.asLogid);
    std::int32_t id = 0;
    bool madePublic = false;
    // The update replaces the whole stored post with what was sent, so fields left out of the form
    // become empty. Only the id, the submission count and the update count carry over.
    if (asLogid > 0) {
        // updateLog(): the article saved before (a draft) takes the fields; an id that is
        // gone updates nothing, and the answer is the same.
        auto existing = std::find_if(m_posts.begin(), m_posts.end(),
                                     [&](const SandboxPost& p) { return p.id == asLogid; });
        if (existing != m_posts.end()) {
            const std::size_t index = static_cast<std::size_t>(existing - m_posts.begin());
            // The old title-and-date key is dropped first, because the new title or date may
            // differ.
            m_postByTitleDate.erase(m_postKeys[index]);
            // Only a draft turning into a public post that needs no review counts as newly public;
            // re-saving a post that is already public does not.
            madePublic = existing->draft && !post.draft && !post.pending;
            post.id = existing->id;
            post.submissions = existing->submissions;
            post.updates = existing->updates + 1;
            existing->storedAlias.clear();  // its own alias is no clash
            post.storedAlias = UniqueAlias(PhpTrim(post.alias));
            *existing = post;
            const std::string key = PhpTrim(post.title) + '\0' + NormalisePostTime(post.postdate);
            m_postKeys[index] = key;
            m_postByTitleDate[key] = index;
        }
        // When no post has that id, nothing is stored, yet the answer still reports the id as if
        // it had been saved.
        id = asLogid;
    } else {
        const std::string key = PhpTrim(post.title) + '\0' + NormalisePostTime(post.postdate);
        auto same = m_postByTitleDate.find(key);
        if (same != m_postByTitleDate.end()) {  // isRepeatPost(): same title and date
            // A repeat keeps the first post's fields and only counts the submission. Its id is
            // reused and madePublic stays false.
            ++m_posts[same->second].submissions;
            id = m_posts[same->second].id;
        } else {
            post.id = m_nextPostId++;
            post.storedAlias = UniqueAlias(PhpTrim(post.alias));
            // The map stores the index the post is about to take, which is the vector's size
            // before push_back.
            m_postByTitleDate.emplace(key, m_posts.size());
            m_postKeys.push_back(key);
            m_posts.push_back(post);
            id = post.id;
            madePublic = !post.draft && !post.pending;
        }
    }
    SiteAnswer answer;
    // newPost is a copy of the stored post, so the caller sees each post that became public.
    if (madePublic) {
        answer.newPost = *std::find_if(m_posts.begin(), m_posts.end(),
                                       [&](const SandboxPost& p) { return p.id == id; });
    }
    // Example: saving post 7 while two stored posts are drafts gives "autosave_gid:7_df:2_". The
    // draft count covers every stored post.
    if (action == "autosave") {
        const auto drafts = std::count_if(m_posts.begin(), m_posts.end(),
                                          [](const SandboxPost& p) { return p.draft; });
        answer.response.body =
            "autosave_gid:" + std::to_string(id) + "_df:" + std::to_string(drafts) + "_";
        return answer;
    }
    // The redirect follows the draft flag that was sent, even when a repeat left an older post
    // unchanged. Yes() gives true or 1 depending on the release.
    answer.response = Redirect(post.draft ? "./admin_log.php?pid=draft&active_savedraft=" + Yes()
                                          : "./admin_log.php?active_post=" + Yes());
    return answer;
}

// A gid matching no post gets the 权限不足！ message page instead of a form. The form carries the
// session token whatever the token fault.
SiteAnswer EmlogSite::EditLog(Call& call) {
    const std::int32_t id = IntVal(FindValue(call.query, "gid"));
    const auto post = std::find_if(m_posts.begin(), m_posts.end(),
                                   [&](const SandboxPost& p) { return p.id == id; });
    SiteAnswer answer;
    const PageContext page{m_options.blogName, call.answerCharset, call.token, m_options.userId};
    // getOneLogForAdmin(): emMsg() for an id that is not there.
    answer.response.body =
        post == m_posts.end() ? MessagePage(page, "权限不足！") : EditLogPage(page, *post);
    return answer;
}

// operate_log goes to DeleteArticles whatever the method. Otherwise the notice flags are read in
// turn, each later one replacing an earlier one, so error_b wins when several are present.
SiteAnswer EmlogSite::AdminLog(Call& call) {
    std::string_view action = FindValue(call.query, "action");
    if (action == "operate_log") return DeleteArticles(call);
    std::string notice;
    // Clearing the query also empties it for the listing calls below, so a silent site ignores
    // pid, any search and paging along with the notice flags.
    if (m_options.silentNotices) call.query.clear();
    if (HasValue(call.query, "active_post"))
        notice = ActivedSpan(SaysTrue() ? "发布日志成功" : "发布成功");
    if (HasValue(call.query, "active_savelog")) notice = ActivedSpan("保存成功");
    if (HasValue(call.query, "active_del"))
        notice = ActivedSpan(SaysTrue() ? "删除日志成功" : "删除成功");
    if (HasValue(call.query, "error_a")) notice = ErrorSpan("请选择要处理的文章");
    if (HasValue(call.query, "error_b")) notice = ErrorSpan("请选择要执行的操作");
    SiteAnswer answer;
    // Posts are filtered to the list chosen by pid, then by keyword. The page's slice is rendered,
    // with page links based on the full filtered count.
    const auto listed =
        PostsWithKeyword(PostsInList(m_posts, FindValue(call.query, "pid") == "draft"), call.query,
                         m_options.charset);
    answer.response.body =
        WithPageLinks(AdminLogPage({m_options.blogName, call.answerCharset, call.token},
                                   PageOfPosts(listed, call.query), notice),
                      listed.size(), "admin_log.php", call.query);
    return answer;
}

// After the token check, a missing operate is reported before missing ids, so a request with
// neither gets error_b. An operate other than del changes nothing.
SiteAnswer EmlogSite::DeleteArticles(Call& call) {
    if (!TokenOk(call)) return TokenError(call);
    std::string operate(call.Request("operate"));
    std::vector<std::int32_t> ids;
    for (const auto& [name, value] : call.form) {
        if (name == "blog[]") ids.push_back(IntVal(value));
    }
    SiteAnswer answer;
    if (operate.empty()) {
        answer.response = Redirect("./admin_log.php?error_b=1");
        return answer;
    }
    if (ids.empty()) {
        answer.response = Redirect("./admin_log.php?error_a=1");
        return answer;
    }
    if (operate != "del") {
        answer.response = Redirect("./admin_log.php");
        return answer;
    }
    // Ids are deleted one by one. The first id with no post stops with the 权限不足！ page and leaves
    // earlier ids deleted; an id listed twice stops there on its second turn.
    for (std::int32_t id : ids) {
        auto it = std::find_if(m_posts.begin(), m_posts.end(),
                               [&](const SandboxPost& p) { return p.id == id; });
        if (it == m_posts.end()) {  // deleteLog(): nothing affected
            answer.response.body =
                MessagePage({m_options.blogName, call.answerCharset, ""}, "权限不足！");
            return answer;
        }
        std::size_t index = static_cast<std::size_t>(it - m_posts.begin());
        m_posts.erase(it);
        m_postKeys.erase(m_postKeys.begin() + static_cast<std::ptrdiff_t>(index));
        // Erasing shifts every later index, so the whole title-and-date map is rebuilt from
        // m_postKeys.
        m_postByTitleDate.clear();
        for (std::size_t i = 0; i < m_postKeys.size(); ++i) m_postByTitleDate[m_postKeys[i]] = i;
    }
    answer.response = Redirect("./admin_log.php?active_del=" + Yes());
    return answer;
}

SiteAnswer EmlogSite::Sort(Call& call) {
    std::string_view action = FindValue(call.query, "action");
    // add takes effect only on a POST; a GET with action=add just shows the page. del is accepted
    // from any method.
    if (action == "add" && call.http.method == "POST") return AddCategory(call);
    if (action == "del") return DeleteCategory(call);
    // Built once, on the first call, and shared by every site. The order matters, because a later
    // flag's span replaces an earlier one.
    static const std::pair<const char*, std::string> kNotices[] = {
        {"active_taxis", ActivedSpan("排序更新成功")},
        {"active_del", ActivedSpan("删除分类成功")},
        {"active_edit", ActivedSpan("修改分类成功")},
        {"active_add", ActivedSpan("添加分类成功")},
        {"error_a", ErrorSpan("分类名称不能为空")},
        {"error_b", ErrorSpan("没有可排序的分类")},
        {"error_c", ErrorSpan("别名格式错误")},
        {"error_d", ErrorSpan("别名不能重复")},
        {"error_e", ErrorSpan("别名不得使用系统保留关键字")},
        {"error_f", ErrorSpan("别名不能为纯数字")},
    };
    std::string notice;
    if (m_options.silentNotices) call.query.clear();
    for (const auto& [name, span] : kNotices) {
        if (HasValue(call.query, name)) notice = span;
    }
    SiteAnswer answer;
    // The sort page's token, used by its delete links and add form, is hidden only for
    // TokenFault::Nowhere.
    std::string token = call.tokenFault == TokenFault::Nowhere ? "" : call.token;
    answer.response.body = SortPage({m_options.blogName, call.answerCharset, token}, m_categories,
                                    notice, m_options.templateName);
    return answer;
}

// Checks run in order: an empty name first, then, for a non-empty alias, its characters, all
// digits, the reserved words and a clash with any existing category's alias. The first failure
// redirects with its error flag and stores nothing.
SiteAnswer EmlogSite::AddCategory(Call& call) {
    // emlog 5.3.1's sort.php adds without looking at the token.
    auto text = [&](std::string_view name) {
        return PhpTrim(SiteTextToUtf8(FindValue(call.form, name), m_options.charset));
    };
    SandboxCategory category;
    category.name = text("sortname");
    category.alias = text("alias");
    category.templateName = text("template");
    category.description = text("description");
    std::int32_t pid = IntVal(FindValue(call.form, "pid"));
    SiteAnswer answer;
    auto fail = [&](const char* error) {
        answer.response = Redirect(std::string("./sort.php?") + error + "=" + Yes());
        return answer;
    };
    if (category.name.empty()) return fail("error_a");
    if (!category.alias.empty()) {
        static const char* const kReserved[] = {"register", "login",  "logout", "page",
                                                "tag",      "sort",   "author", "search",
                                                "admin",    "record", "t",      "post"};
        if (!AliasCharsOk(category.alias)) return fail("error_c");
        if (AllDigits(category.alias)) return fail("error_f");
        // Reserved words match exactly and case-sensitively, so Admin passes.
        if (std::find(std::begin(kReserved), std::end(kReserved), category.alias) !=
            std::end(kReserved))
            return fail("error_e");
        if (std::any_of(m_categories.begin(), m_categories.end(),
                        [&](const SandboxCategory& c) { return c.alias == category.alias; }))
            return fail("error_d");
    }
    // pid is kept only when it names a top-level category. A child's id, an unknown id or 0 all
    // give a new top-level category.
    bool parentOk =
        std::any_of(m_categories.begin(), m_categories.end(),
                    [&](const SandboxCategory& c) { return c.id == pid && c.parent == 0; });
    category.parent = parentOk ? pid : 0;
    category.id = m_nextSortId++;
    m_categories.push_back(std::move(category));
    answer.response = Redirect("./sort.php?active_add=" + Yes());
    return answer;
}

// Removes every category with that sid, makes its children top-level and moves its posts to -1. A
// sid matching nothing changes no category and still redirects with active_del.
SiteAnswer EmlogSite::DeleteCategory(Call& call) {
    if (!TokenOk(call)) return TokenError(call);
    std::int32_t sid = IntVal(FindValue(call.query, "sid"));
    std::erase_if(m_categories, [&](const SandboxCategory& c) { return c.id == sid; });
    for (SandboxCategory& c : m_categories) {
        if (c.parent == sid) c.parent = 0;
    }
    for (SandboxPost& p : m_posts) {
        if (IntVal(p.sort) == sid) p.sort = "-1";
    }
    SiteAnswer answer;
    answer.response = Redirect("./sort.php?active_del=" + Yes());
    return answer;
}

// A classicRelease of 0 never counts as old: only a nonzero value below 50100 gives true.
bool EmlogSite::SaysTrue() const {
    return m_options.classicRelease != 0 && m_options.classicRelease < 50100;
}

// The value put in redirect flags such as active_post: "true" for those old releases, "1"
// otherwise.
std::string EmlogSite::Yes() const {
    return SaysTrue() ? "true" : "1";
}

// The new password applies to the next login; sessions already open stay valid.
void EmlogSite::SetPassword(std::string password) {
    std::lock_guard lock(m_mutex);
    m_options.password = std::move(password);
}

void EmlogSite::SetLatencyMs(std::int32_t ms) {
    std::lock_guard lock(m_mutex);
    m_options.latencyMs = ms;
}

std::int32_t EmlogSite::LatencyMs() const {
    std::lock_guard lock(m_mutex);
    return m_options.latencyMs;
}

// Afterwards no auth cookie names a session, so the next admin request to a known page sees the
// login form. LastToken still returns the last token.
void EmlogSite::ExpireSessions() {
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
}

// Returns a copy taken under the mutex, so callers can read it while requests run.
std::vector<SandboxPost> EmlogSite::Posts() const {
    std::lock_guard lock(m_mutex);
    return m_posts;
}

std::vector<SandboxCategory> EmlogSite::Categories() const {
    std::lock_guard lock(m_mutex);
    return m_categories;
}

SiteCounters EmlogSite::Counters() const {
    std::lock_guard lock(m_mutex);
    return m_counters;
}

std::string EmlogSite::LastToken() const {
    std::lock_guard lock(m_mutex);
    return m_lastToken;
}

}  // namespace sandbox
