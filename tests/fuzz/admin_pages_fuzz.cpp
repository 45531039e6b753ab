// The admin pages a site sends back after the login: the write form (action, author,
// publish button), the form token, the release on the dashboard and the article list a
// search shows. Input: the page, then the title searched for, as parts.

#include <cstddef>
#include <cstdint>

#include "emlog/admin_dialect.h"
#include "emlog/article_search.h"
#include "emlog/login.h"
#include "fuzz_input.h"

namespace {

bool AllDigits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::SplitParts(fuzz::AsView(data, size), 2);
    const std::string_view page = parts[0];

    const AdminDialect dialect = DialectFromWritePage(page);
    fuzz::Check(AllDigits(dialect.author), "the author is digits");
    fuzz::Check(dialect.publishButton.empty() || dialect.publishButton.starts_with("pub"),
                "the publish button is named pub…");
    // The script is a page of the admin folder; its query may hold anything a URL may.
    const std::string_view script =
        std::string_view(dialect.publishPage).substr(0, dialect.publishPage.find('?'));
    fuzz::Check(dialect.publishPage.empty() ||
                    (script.starts_with("/") && script.find('/', 1) == std::string_view::npos),
                "the publish page stays in the admin folder");
    (void)FindFormToken(page);
    const std::int32_t release = ProReleaseOnPage(page);
    fuzz::Check(release >= 0 && release < 1000 * 10000, "a release has three parts");

    for (const AdminKind kind : {AdminKind::Classic, AdminKind::Pro}) {
        const ArticleSearch found = FindInArticleList(page, kind, parts[1], "2026-03-04 10:20:59");
        fuzz::Check(found.result == ArticleSearch::Result::Found || found.id == 0,
                    "only a found article has an id");
        if (found.result != ArticleSearch::Result::CouldNotTell)
            fuzz::Check(page.find("action=operate_log") != std::string_view::npos,
                        "only the list's own page tells");
    }
    return 0;
}
