/*
 * Tests for the URL helpers that decide whether two addresses reach the same site. SameHost
 * compares host and port, SameOrigin also compares the scheme, and IsCanonicalMove accepts a move
 * that only changes the scheme, a www prefix or a loopback name. OriginText reduces a URL to
 * scheme, host and port, and AdminBase and DomainAfterMove build admin addresses from a SiteConfig
 * whose sessionOrigin records where a moved session ended up. Each check runs over a table, and a
 * failure prints its inputs.
 */
#include "emlog/same_host.h"

#include <gtest/gtest.h>

#include "emlog/admin_redirect.h"
#include "emlog/emlog_client.h"

namespace {

TEST(SameHostTest, HostAndPortTellSitesApart) {
    struct Case {
        const char* a;
        const char* b;
        bool sameHost;
        bool sameOrigin;
    };
    const Case cases[] = {
        {"http://Example.COM/admin/x.php", "http://example.com/admin/y.php?z=1", true, true},
        {"example.com/admin", "http://example.com:80/list", true, true},
        {"http://example.com:080/", "http://example.com/", true, true},
        {"https://example.com/a", "https://EXAMPLE.com:443/b", true, true},
        {"http://user:pw@example.com/a", "http://example.com/b", true, true},
        {"http://example.com", "http://example.com#top", true, true},
        {"http://[::1]:8080/a", "http://[::1]:8080/b", true, true},
        // another port, another name, another scheme: another site
        {"http://127.0.0.1:8443/a", "http://127.0.0.1:8444/a", false, false},
        {"http://example.com/a", "http://www.example.com/a", false, false},
        {"http://example.com/a", "http://example.com.evil.test/a", false, false},
        {"http://example.com/a", "http://evil.test/?example.com", false, false},
        {"http://example.com/a", "http://example.com@evil.test/a", false, false},
        {"http://example.com/a", "https://example.com/a", false, false},
        {"http://example.com:443/a", "https://example.com/a", true, false},
        {"http://[::1]:8080/a", "http://[::1]:8081/a", false, false},
        {"http://example.com/a", "", false, false},
        {"", "", false, false},
    };
    // SameHost is checked in both argument orders because its answer must not depend on which URL
    // comes first.
    for (const Case& c : cases) {
        EXPECT_EQ(SameHost(c.a, c.b), c.sameHost) << c.a << " | " << c.b;
        EXPECT_EQ(SameHost(c.b, c.a), c.sameHost) << c.b << " | " << c.a;
        EXPECT_EQ(SameOrigin(c.a, c.b), c.sameOrigin) << c.a << " | " << c.b;
    }
}

// A save is confirmed by the redirect to the list page of the site's own admin only: the
// same path on another host (a parked domain, a portal, another site of the group) is
// no confirmation.
TEST(AdminRedirectTest, ConfirmsOnlyOnTheSitesOwnHost) {
    SiteConfig site;
    site.域名 = "127.0.0.1:8443";
    site.后台 = "admin";
    const EmlogClient client(site);
    struct Case {
        const char* finalUrl;
        bool confirmed;
    };
    // The admin folder matches regardless of case ("ADMIN"), and other parameters may come before
    // active_post=1. A change of port, name, scheme or a www prefix fails, and so does an empty
    // URL or a missing active_post.
    const Case cases[] = {
        {"http://127.0.0.1:8443/admin/admin_log.php?active_post=1", true},
        {"http://127.0.0.1:8443/ADMIN/admin_log.php?pid=&active_post=1", true},
        {"http://127.0.0.1:8443/admin/admin_log.php", false},
        {"http://127.0.0.1:8444/admin/admin_log.php?active_post=1", false},
        {"http://localhost:8443/admin/admin_log.php?active_post=1", false},
        {"https://127.0.0.1/admin/admin_log.php?active_post=1", false},
        {"http://www.127.0.0.1:8443/admin/admin_log.php?active_post=1", false},
        {"", false},
    };
    // The third argument is the page and query that the final URL must end with below the site's
    // admin folder.
    for (const Case& c : cases)
        EXPECT_EQ(EndedAtAdminPage(client, c.finalUrl, "/admin_log.php?active_post=1"), c.confirmed)
            << c.finalUrl;
}

}  // namespace

namespace {

TEST(SameHostTest, CanonicalMovesStayOnTheSite) {
    struct Case {
        const char* typed;
        const char* moved;
        bool canonical;
    };
    const Case cases[] = {
        {"http://example.com/admin/index.php", "https://example.com/admin/index.php", true},
        {"http://example.com/admin", "http://www.example.com/admin", true},
        {"http://www.example.com/admin", "https://example.com/admin", true},
        {"http://WWW.Example.com/a", "https://example.COM/a", true},
        {"http://localhost:8533/admin", "http://127.0.0.1:8533/admin/account.php", true},
        {"http://127.0.0.1:8533/a", "http://www.localhost:8533/a", true},
        {"http://[::1]:8533/a", "http://localhost:8533/a", true},
        // the same origin is no move
        {"http://example.com/a", "http://example.com:80/b", false},
        // another port, another host, a look-alike: another site
        {"http://localhost:8533/a", "http://127.0.0.1:8534/a", false},
        {"http://example.com:8080/a", "https://example.com/a", false},
        {"http://example.com/a", "http://blog.example.com/a", false},
        {"http://example.com/a", "http://www.example.com.evil.test/a", false},
        {"http://example.com/a", "http://wwwexample.com/a", false},
        {"http://localhost:8533/a", "http://evil.localhost:8533/a", false},
        {"http://example.com/a", "http://127.0.0.1/a", false},
        {"http://example.com/a", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCanonicalMove(c.typed, c.moved), c.canonical) << c.typed << " -> " << c.moved;
}

TEST(SameHostTest, OriginTextKeepsOnlyAPortThatIsNotTheDefault) {
    EXPECT_EQ(OriginText("https://WWW.Example.com:443/admin/x.php?a=1"), "https://www.example.com");
    EXPECT_EQ(OriginText("http://127.0.0.1:8533/admin/account.php"), "http://127.0.0.1:8533");
    EXPECT_EQ(OriginText("example.com/blog"), "http://example.com");
    EXPECT_EQ(OriginText("http://example.com:443/"), "http://example.com:443");
}

// account.php matches regardless of case in any folder, as long as action=signin appears among the
// parameters. UrlHasParameter matches only parameter names in the query, never a value or a path
// segment.
TEST(AdminRedirectTest, ProSignInIsKnownBelowAnyFolder) {
    EXPECT_TRUE(IsProSignInUrl("http://a.test/admin/account.php?action=signin"));
    EXPECT_TRUE(IsProSignInUrl("http://a.test/blog/manage/Account.php?s=x&action=signin&code=1"));
    EXPECT_FALSE(IsProSignInUrl("http://a.test/admin/account.php?action=signup"));
    EXPECT_FALSE(IsProSignInUrl("http://a.test/admin/myaccount.php?action=signin"));
    EXPECT_FALSE(IsProSignInUrl("http://a.test/admin/index.php?action=login"));
    EXPECT_TRUE(UrlHasParameter("http://a.test/x.php?action=signin&err_login=1", "err_login"));
    EXPECT_TRUE(UrlHasParameter("http://a.test/x.php?err_ckcode", "err_ckcode"));
    EXPECT_FALSE(UrlHasParameter("http://a.test/x.php?action=err_login", "err_login"));
    EXPECT_FALSE(UrlHasParameter("http://a.test/err_login?", "err_login"));
}

TEST(AdminBaseTest, ASessionMovedKeepsThePathBelowTheHost) {
    SiteConfig site;
    site.域名 = "example.com/blog";
    site.后台 = "manage";
    site.sessionOrigin = "https://www.example.com";
    EXPECT_EQ(AdminBase(site), "https://www.example.com/blog/manage");
    site.域名 = "https://example.com";
    EXPECT_EQ(AdminBase(site), "https://www.example.com/manage");
    site.域名 = "localhost:8533";
    site.sessionOrigin = "http://127.0.0.1:8533";
    EXPECT_EQ(AdminBase(site), "http://127.0.0.1:8533/manage");
}

// The 域名 offered for storing after a move reaches the same admin as the session did.
TEST(AdminBaseTest, DomainAfterMoveReachesTheMovedAdmin) {
    const struct {
        const char* typed;
        const char* origin;
        const char* stored;
    } cases[] = {
        {"example.com/blog", "https://www.example.com", "https://www.example.com/blog"},
        {"https://example.com", "https://www.example.com", "https://www.example.com"},
        {"www.example.com", "http://example.com", "example.com"},
        {"localhost:8533", "http://127.0.0.1:8533", "127.0.0.1:8533"},
        {"http://example.com/a/b", "https://example.com", "https://example.com/a/b"},
    };
    for (const auto& c : cases) {
        SiteConfig site;
        site.域名 = c.typed;
        site.sessionOrigin = c.origin;
        SiteConfig stored;
        // The stored config has no sessionOrigin, so the check on the next lines shows that 域名 on
        // its own reaches the same admin base that the session reached.
        stored.域名 = DomainAfterMove(c.typed, c.origin);
        EXPECT_EQ(stored.域名, c.stored) << c.typed;
        EXPECT_EQ(AdminBase(stored), AdminBase(site)) << c.typed;
    }
}

}  // namespace
