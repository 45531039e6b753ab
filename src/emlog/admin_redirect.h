#pragma once

#include <string_view>

#include "emlog/emlog_client.h"

// Whether a request's redirects ended at `page` of the site's admin, for example
// "/admin_log.php?active_post=1": emlog sends the browser there only once a save has been
// stored, whatever the page then shows. Only on the site's own host (SameHost): a
// redirect to another host says nothing about this site. Same path below the host, and
// every parameter of the page's query with its value in the final query; a page without
// a query matches only a final URL without one.
bool EndedAtAdminPage(const EmlogClient& client, std::string_view finalUrl, std::string_view page);

// Whether a URL is emlog pro's sign-in page, "…/account.php?action=signin", below whatever
// folder: from 2.3.7 on pro sends a visitor who is not signed in to BLOG_URL's "admin/"
// even when the admin folder was renamed.
bool IsProSignInUrl(std::string_view url);

// Whether the URL's query holds a parameter of that name ("err_login" in "?a=1&err_login=1").
bool UrlHasParameter(std::string_view url, std::string_view name);
