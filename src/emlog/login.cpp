#include "emlog/login.h"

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

namespace {

const std::string& AdminTitleMarker() {
    static const std::string marker = charset::Utf8ToGbk("<title>管理中心");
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

const std::string& CaptchaRefusal() {
    static const std::string marker = charset::Utf8ToGbk("验证码错误");
    return marker;
}

// 5.x and 6.x: the admin centre's exact title, which also tells a GBK site that answers in
// UTF-8 (a wrong 编码 setting, which would garble every article) from a good login.
bool HasAdminTitle(std::string_view page) {
    return page.find(AdminTitleMarker()) != std::string_view::npos;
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

// emlog pro shows the picture-code field only while its login captcha is switched on.
bool AsksForCaptcha(std::string_view signInPage) {
    HtmlTagFinder finder;
    return !finder.FindElement(signInPage, "input", {"name"}, {"login_code"}).empty();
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

// Signs in on emlog pro's own page. signInPage: the sign-in page the old login URL led
// to, with its session cookie already in the jar (pro keeps its notices in the session).
LoginResult ProLogin(SiteConfig& site, bool quiet, std::string signInPage) {
    const EmlogClient client(site);
    if (AsksForCaptcha(signInPage)) return Refuse(signInPage, quiet, LoginResult::CaptchaRequired);
    const std::string body =
        "user=" + FormUrlEncode(site.用户, true) + "&pw=" + FormUrlEncode(site.密码, true);
    const std::string page =
        client.Http().Request(client.AdminUrl(pro_page::kDoSignIn), body, FileEncoding::Utf8);
    if (!IsProAdminPage(page)) {
        const bool captcha = page.find(CaptchaRefusal()) != std::string::npos;
        return Refuse(page, quiet, captcha ? LoginResult::CaptchaRequired : LoginResult::Failed);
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

LoginResult TryLogin(SiteConfig& site, bool quiet) {
    // Learnt afresh: a site may have moved to emlog pro since the last login.
    site.adminKind = AdminKind::Classic;
    site.dialect = AdminDialect{};
    EmlogClient client(site);
    const bool utf8 = client.IsUtf8();
    const std::string body =
        "user=" + FormUrlEncode(site.用户, utf8) + "&pw=" + FormUrlEncode(site.密码, utf8);
    HttpResult answer =
        client.Http().Fetch(client.AdminUrl(admin_page::kLogin), body, client.PageEncoding());
    if (EndedAtAdminPage(client, answer.finalUrl, pro_page::kSignIn)) {
        site.adminKind = AdminKind::Pro;
        // Read as the site's charset said; pro pages are UTF-8.
        if (!utf8)
            answer.text =
                client.Http().Request(client.AdminUrl(pro_page::kSignIn), "", FileEncoding::Utf8);
        return ProLogin(site, quiet, std::move(answer.text));
    }
    const std::string& page = answer.text;
    if (!HasAdminTitle(page)) return Refuse(page, quiet, LoginResult::Failed);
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
