#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "settings/site_config.h"

enum class LoginResult {
    Ok,
    Failed,  // no answer, or one that says nothing of why: worth another try
    // The login form asks for its picture code (5.x/6.x imgcode, pro login_code): no
    // program can log in until the site's owner switches the login captcha off.
    CaptchaRequired,
    // The site named the user or password wrong (or the account disabled): another try
    // would only count towards a lockout.
    Refused,
    // The login page was sent to another host (site.foreignRedirect): no password went out.
    Elsewhere,
    // emlog pro's sign-in answered an empty page: a hidden login code (ADMIN_PATH_CODE)
    // that the site's 后台登录码 does not give, or a wrong admin folder.
    SignInHidden,
};

// Shows a person a site's login captcha, the picture as the site sent it (image file
// bytes), and returns the code typed; "" when nobody can answer.
using CaptchaAsker = std::function<std::string(const SiteConfig& site, const std::string& picture)>;

// Logs into the site's emlog admin through its own HTTP session and sets site.token from
// the page after login, or from the write page when that lacks it. The login page is read
// first, without the password: when the site's own redirects move it to another scheme,
// to its host with or without "www." or to another name of this machine, the session goes
// on there (site.sessionOrigin); a move to any other host ends the login. A captcha on that
// page ends it too. An emlog pro site is recognised by the login page sending the browser
// to a sign-in page ("account.php?action=signin", below any folder); it is then signed in
// on its own admin folder's, with 后台登录码 as s=, site.adminKind becomes Pro, and the
// token comes from its article list or its category page. Pro up to 1.1 still signs in
// on 5.x's form; it is told by its admin's menu, which links to its own write page, and is
// then spoken to as pro. Ok when the admin welcomed the
// user (also with no token found); a failure leaves the token as it was and, unless quiet,
// saves the answer as the failure page.
//
// A login captcha is answered by askCaptcha when given (a person at the window); without
// it, or when it gives no code, the login ends as CaptchaRequired before the password is
// sent. A code the site refuses is a Failed login, so a retry asks again.
LoginResult TryLogin(SiteConfig& site, bool quiet, const CaptchaAsker& askCaptcha = {});

// TryLogin, with true for Ok.
bool Login(SiteConfig& site, bool quiet);

// The value of the first input named "token" in a page, "" when there is none.
std::string FindFormToken(std::string_view page);

// Where a failed login's answer is kept: "登录失败.htm" in the data folder.
std::string LoginFailurePagePath();

// Saves a failed login's answer for the user to look at in a browser: declared UTF-8
// charsets become gbk, since the text is saved as GBK. Writers from several sites take
// turns, so each file is whole; the last one stays.
void WriteLoginFailurePage(std::string_view page);
