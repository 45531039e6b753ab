#include "emlog/login.h"

#include <filesystem>
#include <initializer_list>
#include <mutex>

#include "article/html_tag_finder.h"
#include "core/charset.h"
#include "core/gbk_text.h"
#include "core/platform/atomic_file.h"
#include "core/platform/paths.h"
#include "emlog/admin_dialect.h"
#include "emlog/admin_redirect.h"
#include "emlog/emlog_client.h"
#include "emlog/form_url_encode.h"
#include "emlog/same_host.h"

namespace {

const std::string& AdminTitleMarker() {
    static const std::string marker = charset::Utf8ToGbk("<title>管理中心");
    return marker;
}

// emlog 5.0 puts the blog's name first: "<title>blog - 管理中心</title>".
const std::string& AdminTitleEndMarker() {
    static const std::string marker = charset::Utf8ToGbk(" - 管理中心</title>");
    return marker;
}

// Every occurrence of `from`, compared without regard to ASCII case, replaced by `to`.
std::string ReplaceNoCase(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t hit = gbk::FindNoCase(text, from, start);
        if (hit == std::string_view::npos) break;
        result.append(text.substr(start, hit - start));
        result.append(to);
        start = hit + from.size();
    }
    result.append(text.substr(start));
    return result;
}

bool ContainsAny(std::string_view page, std::initializer_list<const char*> utf8Texts) {
    for (const char* text : utf8Texts)
        if (page.find(charset::Utf8ToGbk(text)) != std::string_view::npos) return true;
    return false;
}

// The login form's refusals of a picture code: 5.x/6.x and pro up to 2.6.12 "验证错误，请重新
// 输入", pro since in its language.
bool RefusesCaptcha(std::string_view page, std::string_view finalUrl) {
    return UrlHasParameter(finalUrl, "err_ckcode") ||
           ContainsAny(page, {"验证错误", "验证码错误", "Verification code error"});
}

// The refusals of the user or password (or of a disabled account): 5.x/6.x "用户名错误" and
// "密码错误", pro "用户或密码错误" (err_login in the query up to 2.6.12).
bool RefusesUser(std::string_view page, std::string_view finalUrl) {
    return UrlHasParameter(finalUrl, "err_login") || UrlHasParameter(finalUrl, "err_forbid") ||
           ContainsAny(
               page, {"用户名错误，请重新输入", "密码错误，请重新输入", "用户或密码错误",
                      "账号已被停用", "Invalid username or password", "Account has been disabled"});
}

// 5.x and 6.x: the admin centre's exact title, which also tells a GBK site that answers in
// UTF-8 (a wrong 编码 setting, which would garble every article) from a good login.
bool HasAdminTitle(std::string_view page) {
    return page.find(AdminTitleMarker()) != std::string_view::npos ||
           page.find(AdminTitleEndMarker()) != std::string_view::npos;
}

// emlog pro up to 1.1 signs in through 5.x's form but writes through its own pages: its
// menu links to article.php?action=write where 5.x links to write_log.php. Both links are
// ASCII, so the page tells it also when read in the wrong charset.
bool IsEarlyProAdmin(std::string_view page) {
    return page.find("article.php?action=write") != std::string_view::npos &&
           page.find("write_log.php") == std::string_view::npos &&
           gbk::FindNoCase(page, "action=logout") != std::string_view::npos;
}

// A page of a logged-in pro admin, in any language and for any role: the admin centre's
// title, or a logout link on a page without a password field (an English admin's "Admin
// Center", a writer's 个人中心). The sign-in page has the field and no such link.
bool IsProAdminPage(std::string_view page) {
    if (HasAdminTitle(page)) return true;
    HtmlTagFinder finder;
    return gbk::FindNoCase(page, "action=logout") != std::string_view::npos &&
           finder.FindElement(page, "input", {"type"}, {"password"}).empty() &&
           finder.FindElement(page, "input", {"name"}, {"pw"}).empty();
}

// The write form as this login's user sees it: its action, author and publish button;
// the family's defaults when the page is not available (the free pro edition sends the
// write page to its licence page after 50 articles).
void LearnDialect(const EmlogClient& client, std::string_view writePage, std::int32_t release) {
    AdminDialect dialect = DialectFromWritePage(writePage);
    dialect.proRelease = release;
    if (dialect.publishPage.empty()) {
        const AdminKind kind = client.Site().adminKind;
        dialect.publishPage = DefaultPublishPage(kind, release);
        // Pro 2.2 on keep an article without the button as a draft; 2.0 ignores it.
        if (kind == AdminKind::Pro) dialect.publishButton = "pubPost";
    }
    client.Site().dialect = std::move(dialect);
}

// Both families show the picture-code field only while the login captcha is switched on:
// 5.x/6.x name it imgcode, pro login_code.
bool AsksForCaptcha(std::string_view loginPage) {
    HtmlTagFinder finder;
    return !finder.FindElement(loginPage, "input", {"name"}, {"login_code"}).empty() ||
           !finder.FindElement(loginPage, "input", {"name"}, {"imgcode"}).empty();
}

// emlog up to 5.0 answers a refused user or password with its sign-in form again, without
// a word. Only when nothing else sends that form: the post's own answer (a good login
// redirects to the admin centre), no captcha sent or asked for.
bool RefusesSilently(std::string_view page, const HttpResult& answer, std::string_view loginUrl) {
    if (answer.failed || AsksForCaptcha(page)) return false;
    if (!answer.finalUrl.empty() &&
        NormaliseRequestUrl(std::string(loginUrl)) != NormaliseRequestUrl(answer.finalUrl))
        return false;
    HtmlTagFinder finder;
    return !finder.FindElement(page, "input", {"name"}, {"pw"}).empty() &&
           page.find("action=login") != std::string_view::npos;
}

bool IsBlank(std::string_view page) {
    return page.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The code of the login form's captcha picture, asked of a person; "" when there is nobody
// to ask or no picture came. Both families draw it at include/lib/checkcode.php below the
// blog, beside the admin folder.
std::string AskCaptchaCode(const EmlogClient& client, const CaptchaAsker& askCaptcha) {
    if (!askCaptcha) return {};
    const std::string admin = client.AdminBase();
    const std::string blog = admin.substr(0, admin.rfind('/'));
    const std::string picture = client.Http().RequestBytes(blog + "/include/lib/checkcode.php");
    if (picture.empty()) return {};
    return askCaptcha(client.Site(), picture);
}

// The login code as the sign-in's s= carries it.
std::string SignInCode(const SiteConfig& site) {
    return FormUrlEncode(site.后台登录码, true);
}

LoginResult Refuse(std::string_view page, bool quiet, LoginResult result) {
    if (!quiet) WriteLoginFailurePage(page);
    return result;
}

// The pro dashboard carries no token; its article list and category page do.
std::string FetchProToken(const EmlogClient& client) {
    for (const std::string_view page : {pro_page::kArticles, pro_page::kSort}) {
        std::string token =
            FindFormToken(client.Http().Request(client.AdminUrl(page), "", FileEncoding::Utf8));
        if (!token.empty()) return token;
    }
    return {};
}

// Signs in on emlog pro's own page. arrival: where the old login URL led, with the
// session cookie already in the jar (pro keeps its notices in the session).
LoginResult ProLogin(SiteConfig& site, bool quiet, HttpResult arrival,
                     const CaptchaAsker& askCaptcha) {
    const EmlogClient client(site);
    std::string signInPage = std::move(arrival.text);
    // Read again from the site's own folder when the redirect named another (pro 2.3.7 on
    // name BLOG_URL's "admin/" whatever the folder is called), when the page needs the
    // login code, or when it was read as GBK (pro pages are UTF-8).
    const std::string code = SignInCode(site);
    std::string signInUrl = client.AdminUrl(pro_page::kSignIn);
    if (!code.empty()) signInUrl += "&s=" + code;
    if (!code.empty() || !client.IsUtf8() ||
        !EndedAtAdminPage(client, arrival.finalUrl, pro_page::kSignIn)) {
        HttpResult again = client.Http().Fetch(signInUrl, "", FileEncoding::Utf8);
        if (again.failed) return Refuse(again.text, quiet, LoginResult::Failed);
        signInPage = std::move(again.text);
    }
    // show_404_page(true): a hidden sign-in answers nothing at all.
    if (IsBlank(signInPage)) return Refuse(signInPage, quiet, LoginResult::SignInHidden);
    std::string body =
        "user=" + FormUrlEncode(site.用户, true) + "&pw=" + FormUrlEncode(site.密码, true);
    if (AsksForCaptcha(signInPage)) {
        const std::string captcha = AskCaptchaCode(client, askCaptcha);
        if (captcha.empty()) return Refuse(signInPage, quiet, LoginResult::CaptchaRequired);
        body += "&login_code=" + FormUrlEncode(captcha, true);
    }
    const HttpResult answer =
        client.Http().Fetch(client.AdminUrl(pro_page::kDoSignIn) + code, body, FileEncoding::Utf8);
    const std::string& page = answer.text;
    if (!IsProAdminPage(page)) {
        if (RefusesCaptcha(page, answer.finalUrl))
            return Refuse(page, quiet,
                          askCaptcha ? LoginResult::Failed : LoginResult::CaptchaRequired);
        if (RefusesUser(page, answer.finalUrl)) return Refuse(page, quiet, LoginResult::Refused);
        return Refuse(page, quiet, LoginResult::Failed);
    }
    client.Token() = FetchProToken(client);
    LearnDialect(client,
                 client.Http().Request(client.AdminUrl(pro_page::kWrite), "", FileEncoding::Utf8),
                 ProReleaseOnPage(page));
    return LoginResult::Ok;
}

}  // namespace

std::string FindFormToken(std::string_view page) {
    HtmlTagFinder finder;
    const std::string input = finder.FindElement(page, "input", {"name"}, {"token"});
    return input.empty() ? std::string() : finder.AttributeValue(input, "value");
}

std::string LoginFailurePagePath() {
    static const std::string name = charset::Utf8ToGbk("登录失败.htm");
    return platform::JoinPath(platform::DataFolder(), name);
}

void WriteLoginFailurePage(std::string_view page) {
    const std::string quotedFixed = ReplaceNoCase(page, "charset=\"UTF-8\"", "charset=\"gbk\"");
    // Unquoted, since it usually sits inside a quoted content="text/html; charset=…".
    const std::string content = ReplaceNoCase(quotedFixed, "charset=UTF-8", "charset=gbk");
    static std::mutex writer;
    std::lock_guard lock(writer);
    // Written beside under a fresh name and renamed over, so a browser showing the page
    // never sees half of it; the name is known to anyone, so a link planted there is
    // replaced, never written through. The page may echo the user name: owner-only.
    // A failed write is ignored.
    platform::ReplaceFileNotFollowingLinks(LoginFailurePagePath(), content);
}

LoginResult TryLogin(SiteConfig& site, bool quiet, const CaptchaAsker& askCaptcha) {
    // Learnt afresh: a site may have moved to emlog pro, or to another address, since the
    // last login.
    site.adminKind = AdminKind::Classic;
    site.dialect = AdminDialect{};
    site.sessionOrigin.clear();
    site.foreignRedirect.clear();
    EmlogClient client(site);
    // The login page first, without the password: where the site sends it tells its
    // address and its family, and shows a captcha before anything secret is sent.
    const std::string typedUrl = NormaliseRequestUrl(client.AdminUrl(admin_page::kLogin));
    HttpResult arrival = client.Http().Fetch(typedUrl, "", client.PageEncoding());
    if (arrival.failed) return Refuse(arrival.text, quiet, LoginResult::Failed);
    if (!arrival.finalUrl.empty() && !SameOrigin(typedUrl, arrival.finalUrl)) {
        if (!IsCanonicalMove(typedUrl, arrival.finalUrl)) {
            site.foreignRedirect = arrival.finalUrl;
            return Refuse(arrival.text, quiet, LoginResult::Elsewhere);
        }
        site.sessionOrigin = OriginText(arrival.finalUrl);
    }
    if (IsProSignInUrl(arrival.finalUrl)) {
        site.adminKind = AdminKind::Pro;
        return ProLogin(site, quiet, std::move(arrival), askCaptcha);
    }
    const bool utf8 = client.IsUtf8();
    std::string body =
        "user=" + FormUrlEncode(site.用户, utf8) + "&pw=" + FormUrlEncode(site.密码, utf8);
    const bool sentCaptcha = AsksForCaptcha(arrival.text);
    if (sentCaptcha) {
        const std::string captcha = AskCaptchaCode(client, askCaptcha);
        if (captcha.empty()) return Refuse(arrival.text, quiet, LoginResult::CaptchaRequired);
        body += "&imgcode=" + FormUrlEncode(captcha, utf8);
    }
    const std::string loginUrl = client.AdminUrl(admin_page::kLogin);
    const HttpResult answer = client.Http().Fetch(loginUrl, body, client.PageEncoding());
    const std::string& page = answer.text;
    // Pro is UTF-8 whatever 编码 says, so its admin may have been read as GBK.
    const bool earlyPro = IsEarlyProAdmin(page);
    if (!earlyPro && !HasAdminTitle(page)) {
        if (RefusesCaptcha(page, answer.finalUrl))
            return Refuse(page, quiet,
                          askCaptcha ? LoginResult::Failed : LoginResult::CaptchaRequired);
        if (RefusesUser(page, answer.finalUrl) ||
            (!sentCaptcha && RefusesSilently(page, answer, loginUrl)))
            return Refuse(page, quiet, LoginResult::Refused);
        return Refuse(page, quiet, LoginResult::Failed);
    }
    if (earlyPro) {
        site.adminKind = AdminKind::Pro;
        client.Token() = FetchProToken(client);
        LearnDialect(
            client,
            client.Http().Request(client.AdminUrl(pro_page::kWrite), "", FileEncoding::Utf8),
            ProReleaseOnPage(page));
        return LoginResult::Ok;
    }
    const std::string writePage =
        client.Http().Request(client.AdminUrl(admin_page::kWriteLog), "", FileEncoding::Auto);
    std::string token = FindFormToken(page);
    if (token.empty()) token = FindFormToken(writePage);
    client.Token() = token;
    LearnDialect(client, writePage, 0);
    return LoginResult::Ok;
}

bool Login(SiteConfig& site, bool quiet) {
    return TryLogin(site, quiet) == LoginResult::Ok;
}
