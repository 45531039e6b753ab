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
    for (const Case& c : cases)
        EXPECT_EQ(EndedAtAdminPage(client, c.finalUrl, "/admin_log.php?active_post=1"), c.confirmed)
            << c.finalUrl;
}

}  // namespace
