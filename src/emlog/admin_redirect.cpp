/*
 * Compares URLs by path and query after cutting the fragment, scheme and host. Split returns views
 * into the string it is given, so that string must outlive the parts. Parameters splits a query on
 * "&" and keeps each "name=value" exactly as written, undecoded, so parameters match only on
 * identical text.
 */
#include "emlog/admin_redirect.h"

#include <algorithm>
#include <vector>

#include "core/gbk_text.h"
#include "emlog/http_client.h"
#include "emlog/same_host.h"

namespace {

// Views into the URL given to Split; query excludes the "?".
struct UrlParts {
    std::string_view path;
    std::string_view query;
};

UrlParts Split(std::string_view url) {
    url = url.substr(0, url.find('#'));
    const std::size_t scheme = url.find("://");
    const std::size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t pathStart = std::min(url.find_first_of("/?", hostStart), url.size());
    const std::string_view rest = url.substr(pathStart);
    const std::size_t question = rest.find('?');
    if (question == std::string_view::npos) return {rest, {}};
    return {rest.substr(0, question), rest.substr(question + 1)};
}

std::vector<std::string_view> Parameters(std::string_view query) {
    std::vector<std::string_view> parameters;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        // Empty pieces are dropped: "a=1&&b=2" gives "a=1" and "b=2".
        if (amp != 0) parameters.push_back(query.substr(0, amp));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return parameters;
}

}  // namespace

bool EndedAtAdminPage(const EmlogClient& client, std::string_view finalUrl, std::string_view page) {
    if (finalUrl.empty()) return false;
    // Built as the request URLs are, so both sides carry the same escapes.
    const std::string expectedUrl = NormaliseRequestUrl(client.AdminUrl(page));
    // expected views into expectedUrl, which stays alive for the whole function.
    const UrlParts expected = Split(expectedUrl);
    if (!SameHost(expectedUrl, finalUrl)) return false;
    const UrlParts final = Split(finalUrl);
    // Paths are compared without ASCII case; query parameters are compared exactly.
    if (gbk::AsciiLower(expected.path) != gbk::AsciiLower(final.path)) return false;
    const auto wanted = Parameters(expected.query);
    const auto got = Parameters(final.query);
    if (wanted.empty()) return got.empty();
    // Extra parameters in the final URL do not matter, nor does their order.
    return std::all_of(wanted.begin(), wanted.end(), [&](std::string_view parameter) {
        return std::find(got.begin(), got.end(), parameter) != got.end();
    });
}

bool IsProSignInUrl(std::string_view url) {
    const UrlParts parts = Split(url);
    const std::string path = gbk::AsciiLower(parts.path);
    if (!path.ends_with("/account.php")) return false;
    const auto parameters = Parameters(parts.query);
    // Only the exact text "action=signin" counts.
    return std::find(parameters.begin(), parameters.end(), "action=signin") != parameters.end();
}

bool UrlHasParameter(std::string_view url, std::string_view name) {
    for (const std::string_view parameter : Parameters(Split(url).query))
        if (parameter.substr(0, parameter.find('=')) == name) return true;
    return false;
}
