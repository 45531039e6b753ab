// Logins as owners set their sites up, on every release family the sandbox models: a
// captcha, a refused password, a hidden login code, a renamed admin folder, a site that
// moves to its canonical address, one that sends its login page to another host.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "article/post_metadata.h"
#include "core/charset.h"
#include "core/platform/paths.h"
#include "emlog/http_client.h"
#include "emlog/login.h"
#include "emlog/publish.h"
#include "emlog/site_http.h"
#include "sandbox/sandbox_config.h"
#include "sandbox/sandbox_server.h"
#include "sandbox_sites_test.h"
#include "settings/site_config.h"

namespace {

// 5.x, 5.0 (whose refusals say nothing), a pro release whose sign-in redirect is relative,
// and two that name BLOG_URL.
const char* const kFamilies[] = {"", "emlog-5.0.1", "pro-2.3.6", "pro-2.3.7", "pro-2.6.27"};

struct Condition {
    const char* name;
    const char* folder;   // the sandbox site's admin folder, "" for admin
    const char* options;  // added to the family's
    // The record as the owner typed it: "localhost" instead of 127.0.0.1, a wrong
    // password, a login code.
    bool typedAsLocalhost = false;
    const char* password = "pw";
    const char* loginCode = "";
    LoginResult expected = LoginResult::Ok;
    // The session's address after the login, "" for the one typed; {port} is the server's.
    const char* movedTo = "";
    bool proOnly = false;
    // The move happens only where pro's sign-in redirect names BLOG_URL (2.3.7 on).
    bool movesFrom237 = false;
    // A person asked for the captcha: reads the picture right, or types something else.
    enum class Reader { Nobody, Reads, Misreads } reader = Reader::Nobody;
};

using Reader = Condition::Reader;

const Condition kConditions[] = {
    {"plain", "", ""},
    {"captcha", "", "imgcode", false, "pw", "", LoginResult::CaptchaRequired},
    {"pro-captcha", "", "captcha", false, "pw", "", LoginResult::CaptchaRequired, "", true},
    {"wrong-password", "", "", false, "wrong", "", LoginResult::Refused},
    {"code-missing", "", "code=Ab12cd34", false, "pw", "", LoginResult::SignInHidden, "", true},
    {"code-wrong", "", "code=Ab12cd34", false, "pw", "ab12cd34", LoginResult::SignInHidden, "",
     true},
    {"code-given", "", "code=Ab12cd34", false, "pw", "Ab12cd34", LoginResult::Ok, "", true},
    {"renamed-folder", "manage", ""},
    {"renamed-code", "manage", "code=Ab12cd34", false, "pw", "Ab12cd34", LoginResult::Ok, "", true},
    {"www-host", "", "canonical=www.localhost", true, "pw", "", LoginResult::Ok,
     "http://www.localhost:{port}"},
    {"machine-name", "", "canonical=127.0.0.1", true, "pw", "", LoginResult::Ok,
     "http://127.0.0.1:{port}"},
    {"blog-url-host", "", "bloghost=127.0.0.1", true, "pw", "", LoginResult::Ok,
     "http://127.0.0.1:{port}", true, true},
    {"other-host", "", "canonical=evil.localhost", true, "pw", "", LoginResult::Elsewhere},
    {"captcha-read", "", "imgcode", false, "pw", "", LoginResult::Ok, "", false, false,
     Reader::Reads},
    {"captcha-misread", "", "imgcode", false, "pw", "", LoginResult::Failed, "", false, false,
     Reader::Misreads},
    {"pro-captcha-read", "", "captcha", false, "pw", "", LoginResult::Ok, "", true, false,
     Reader::Reads},
    {"pro-captcha-misread", "", "captcha", false, "pw", "", LoginResult::Failed, "", true, false,
     Reader::Misreads},
};

// The sandbox's picture is "CAPTCHA " and the code.
CaptchaAsker Asker(Reader reader) {
    if (reader == Reader::Nobody) return {};
    return [reader](const SiteConfig&, const std::string& picture) -> std::string {
        if (!picture.starts_with("CAPTCHA ")) return {};
        return reader == Reader::Reads ? picture.substr(8) : std::string("ZZZZ");
    };
}

std::string Replaced(std::string text, const std::string& port) {
    const std::size_t at = text.find("{port}");
    if (at != std::string::npos) text.replace(at, 6, port);
    return text;
}

class LoginConditionsTest : public SandboxSitesTest {
protected:
    void SetUp() override {
        sandbox::ServerOptions options;
        for (const char* family : kFamilies) {
            for (const Condition& c : kConditions) {
                std::string siteOptions = family;
                if (*c.options)
                    siteOptions += (siteOptions.empty() ? "" : ",") + std::string(c.options);
                const std::string line = Prefix(family, c) + "|admin|pw|utf-8|Blog|" + c.folder +
                                         "|1:技术:0|" + siteOptions;
                sandbox::SiteOptions site;
                std::string error;
                EXPECT_TRUE(sandbox::ParseSiteLine(line, site, error)) << line << ": " << error;
                options.sites.push_back(site);
            }
        }
        StartSandbox(options, "login-conditions");
    }

    static std::string Prefix(const char* family, const Condition& c) {
        return std::string(*family ? family : "5x") + "-" + c.name;
    }

    SiteConfig Site(std::size_t index, const Condition& c) {
        SiteConfig site = SandboxSite(*m_server, index);
        if (c.typedAsLocalhost) site.域名.replace(0, site.域名.find(':'), "localhost");
        site.密码 = c.password;
        site.后台登录码 = c.loginCode;
        PrepareTagList(site);
        return site;
    }
};

}  // namespace

// Each condition on each family: the login's outcome, where the session went, that no
// password reached a site before its captcha or another host was seen, and that a session
// which logged in publishes through the address it settled on.
TEST_F(LoginConditionsTest, EveryConditionOnEveryFamily) {
    const std::string port = std::to_string(m_server->port());
    std::size_t index = 0;
    for (const char* family : kFamilies) {
        for (const Condition& c : kConditions) {
            const std::size_t siteIndex = index++;
            const bool pro = std::string_view(family).starts_with("pro");
            if (c.proOnly && !pro) continue;
            SCOPED_TRACE(Prefix(family, c));
            SiteConfig site = Site(siteIndex, c);
            const LoginResult result = TryLogin(site, true, Asker(c.reader));
            EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.expected));
            const bool moves = !c.movesFrom237 || std::string(family) != "pro-2.3.6";
            EXPECT_EQ(site.sessionOrigin, moves ? Replaced(c.movedTo, port) : "");
            const sandbox::SiteCounters counters = m_server->Counters(siteIndex);
            if (c.expected == LoginResult::Ok) {
                EXPECT_EQ(site.adminKind == AdminKind::Pro, pro);
                EXPECT_TRUE(Publish(site, "Title " + Prefix(family, c), "Body"));
                EXPECT_EQ(m_server->Posts(siteIndex).size(), 1u);
            }
            // A misread captcha is one refused post, never a refused password.
            if (c.expected == LoginResult::Refused || c.reader == Reader::Misreads) {
                EXPECT_EQ(counters.failedLogins, 1);
            }
            // Neither a captcha, a hidden sign-in nor another host ever sees the password.
            if (c.expected == LoginResult::CaptchaRequired ||
                c.expected == LoginResult::SignInHidden || c.expected == LoginResult::Elsewhere) {
                EXPECT_EQ(counters.logins + counters.failedLogins, 0);
            }
            if (c.expected == LoginResult::Elsewhere) {
                EXPECT_EQ(site.foreignRedirect.substr(0, 20), "http://evil.localhos");
            }
        }
    }
}
