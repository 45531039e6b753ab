#pragma once

#include <cstdint>
#include <string_view>

#include "settings/site_config.h"

// What the admin pages of a site tell about its release and its write form, read once per
// login into the site's run state.

// The release an emlog pro page names ("pro 2.6.27", "Pro 2.0.3", "pro v1.0.1" on the
// dashboard) as
// 10000 * major + 100 * minor + patch; 0 when the page names none.
std::int32_t ProReleaseOnPage(std::string_view page);

// The write form (form#addlog) of a write page: its action when it is a page of the same
// admin folder ("/save_log.php?action=add"), the author it sends (digits only), and its
// publish button ("pubPost" on pro 2.1 on; none on a new article of 5.x and pro 2.0).
// publishPage stays "" when the page has no write form.
AdminDialect DialectFromWritePage(std::string_view page);

// The page a publish is posted to when the write page was not available, as each release
// family's form has it: pro up to 2.2 stores the article but sends the browser on only for
// "?action=add", later releases ignore the action. An unknown pro release gets it too.
std::string_view DefaultPublishPage(AdminKind kind, std::int32_t proRelease);
