#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "admin_site.h"
#include "pro_pages.h"

// An emlog pro site: sign-in on account.php with the session cookie, the save on
// article_save.php, categories on sort.php, article operations on article.php, each as
// the site's release answers (SiteOptions::proRelease):
// - up to 2.1.9 the save sends the browser on only for "?action=add" (else an empty page
//   after storing); 2.0 publishes without a button name, 2.1 on with pubPost;
// - up to 2.6.12 the redirects carry their notice in the query (active_post=1,
//   active_add=1 / active_save=1, active_del=1, error_…); from 2.6.16 the notice waits in
//   the PHP session and the redirect is plain;
// - categories are added with "?action=add" up to 2.2, "?action=save" since; a deletion
//   ends at the plain list without a notice from 2.5.8 to 2.6.24.
// All pages UTF-8, whatever the charset asked for; the token faults do not apply.
namespace sandbox {

class ProSite : public AdminSite {
public:
    ProSite(SiteOptions options, std::size_t index);

    SiteAnswer HandleAdmin(const HttpRequest& request, std::string_view page, TokenFault tokenFault,
                           SiteCharset answerCharset) override;
    SiteAnswer HandleFront(const HttpRequest& request, std::string_view page,
                           SiteCharset answerCharset) override;

    void CountRequest(bool faulted) override;
    void SetPassword(std::string password) override;
    void SetLatencyMs(std::int32_t ms) override;
    std::int32_t LatencyMs() const override;
    void ExpireSessions() override;
    std::vector<SandboxPost> Posts() const override;
    std::vector<SandboxCategory> Categories() const override;
    SiteCounters Counters() const override;
    std::string LastToken() const override;

private:
    struct Call;  // one request being handled, under m_mutex

    SiteAnswer Index(Call& call);
    SiteAnswer Account(Call& call);
    // Up to 1.1: 5.x's login form on index.php?action=login, its page shown in place of
    // any admin page to a visitor who is not signed in.
    SiteAnswer OldLogin(Call& call);
    SiteAnswer OldLoginPage(const Call& call, std::string_view message);
    // The licence page's detour of an unregistered 1.x, when this request takes it.
    bool LicenceDetour();
    SiteAnswer SignIn(Call& call);
    SiteAnswer Articles(Call& call);
    SiteAnswer SaveArticle(Call& call);
    SiteAnswer OperateArticles(Call& call);
    SiteAnswer Sort(Call& call);
    SiteAnswer SaveSort(Call& call);
    SiteAnswer DeleteSort(Call& call);
    // The REST API below the blog: article_post and article_update.
    SiteAnswer RestApi(const HttpRequest& request, std::string_view name);

    SiteAnswer Page(const Call& call, std::string html);
    SiteAnswer RedirectWith(Call& call, std::string location, ProNotice notice);
    SiteAnswer TokenError() const;
    // Where loginAuth::checkLogin sends a visitor who is not signed in.
    std::string CheckLoginLocation(const Call& call) const;
    // Where the sign-in sends the browser back after a refusal or a logout.
    std::string SignInAgainLocation() const;
    SiteAnswer Forbidden(const Call& call) const;
    ProPageContext Context(Call& call, bool withToken);
    // The release modelled: proRelease, the newest when 0.
    std::int32_t Release() const;
    // A login's auth cookie and token, the answer sent back with the cookie.
    SiteAnswer SignedIn(SiteAnswer answer);
    // A redirect to `page` that says how it went: in the query up to 2.6.12 (`query`, shown
    // by the page as `notice`), in the session since.
    SiteAnswer Outcome(Call& call, std::string page, std::string_view query, ProNotice notice);

    mutable std::mutex m_mutex;
    SiteOptions m_options;
    std::string m_cookieSuffix;  // makes the cookie names of two sites differ
    std::vector<SandboxCategory> m_categories;
    std::int32_t m_nextSortId = 1;
    std::vector<SandboxPost> m_posts;
    std::int32_t m_nextPostId = 1;
    std::unordered_map<std::string, std::string> m_logins;  // auth cookie -> token
    std::unordered_map<std::string, ProNotice> m_notices;   // PHPSESSID -> next notice
    std::string m_lastToken;
    std::int32_t m_adminRequests = 0;  // signed-in admin requests, for the licence detour
    CaptchaCodes m_captchaCodes;
    SiteCounters m_counters;
};

}  // namespace sandbox
