#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox_server.h"

// The HTML of the emlog pro admin pages, UTF-8 only, with the markup clients parse: the
// titles, the token input, the write form, the category rows and the alert notices, as
// each modelled release shows them (release numbers as in SiteOptions::proRelease).
namespace sandbox {

// A notice waiting in a session for the page after the redirect.
struct ProNotice {
    bool success = true;  // alert-success, else alert-danger
    std::string text;
};

struct ProPageContext {
    std::string blogName;
    std::string token;  // empty: no token input on the page
    ProNotice notice;   // text empty: none
    std::int32_t release = 20627;
    std::int32_t userId = 1;
    bool writer = false;
    bool english = false;
};

std::string ProSignInPage(const ProPageContext& page, bool captcha, std::string_view loginCode);
std::string ProDashboardPage(const ProPageContext& page);
std::string ProArticlePage(const ProPageContext& page, const std::vector<SandboxPost>& posts,
                           bool drafts);
// The write page: the editor form, without a token input; its action, author input and
// publish button as the release has them.
std::string ProWritePage(const ProPageContext& page,
                         const std::vector<SandboxCategory>& categories);
// The category list: td.sortname rows with mod_sort links up to 2.2, with data-sid links up
// to 2.6.16, td.tree-name rows with white space around top-level names from 2.6.17; the
// add form posting to "?action=add" up to 2.2, "?action=save" since.
std::string ProSortPage(const ProPageContext& page, const std::vector<SandboxCategory>& categories);
// article.php?action=edit: the editor with the article, its ishide input "y" for a draft.
std::string ProEditPage(const ProPageContext& page, const SandboxPost& post);
// emMsg(): the bare page titled 提示信息.
std::string ProMessagePage(std::string_view message);

}  // namespace sandbox
