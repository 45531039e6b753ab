#pragma once

#include <cstdint>
#include <string_view>

#include "settings/site_config.h"

// What a site holds as article `id`, read from its edit page (5.x and 6.x
// write_log.php?action=edit&gid=, pro article.php?action=edit&gid=): the form's ishide says
// a draft ("y") from a published article ("n"), emlog's message page for an id it does not
// have says it is gone. Settles a publish by the article's id instead of by its title.
enum class ArticleState {
    Published,
    // published by the form, held back for the owner's review: stored, not yet public. The
    // edit page does not tell it; the list of articles waiting for review does.
    PendingReview,
    Draft,
    Gone,
    Unclear,  // no answer, a sign-in page, anything else
};

ArticleState ReadArticleState(SiteConfig& site, std::int64_t id);

// The reading of an edit page, apart from the request: for the tests.
ArticleState ArticleStateOnPage(std::string_view page);
