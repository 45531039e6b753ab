/*
 * OriginOf splits a URL into scheme, lower-case host and port, and every exported check parses
 * both of its arguments afresh and compares those parts. A URL without a scheme counts as http,
 * and a missing port becomes the scheme's default, so two origins never differ just because one
 * wrote the default port out.
 */
#include "emlog/same_host.h"

#include <string>

#include "core/gbk_text.h"

namespace {

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
};

Origin OriginOf(std::string_view url) {
    Origin origin;
    const std::size_t mark = url.find("://");
    origin.scheme = mark == std::string_view::npos ? "http" : gbk::AsciiLower(url.substr(0, mark));
    std::string_view rest = mark == std::string_view::npos ? url : url.substr(mark + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // "[::1]:8080": the port follows the bracket, the address holds colons of its own.
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    std::string_view port;
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        port = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
    }
    origin.host = gbk::AsciiLower(authority);
    while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
    origin.port = port.empty() ? (origin.scheme == "https" ? "443" : "80") : std::string(port);
    return origin;
}

}  // namespace

bool SameHost(std::string_view url, std::string_view other) {
    const Origin a = OriginOf(url);
    const Origin b = OriginOf(other);
    return !a.host.empty() && a.host == b.host && a.port == b.port;
}

bool SameOrigin(std::string_view url, std::string_view other) {
    return SameHost(url, other) && OriginOf(url).scheme == OriginOf(other).scheme;
}

namespace {

bool IsDefaultPort(const Origin& origin) {
    return origin.port == (origin.scheme == "https" ? "443" : "80");
}

bool IsThisMachine(std::string_view host) {
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

std::string_view WithoutWww(std::string_view host) {
    return host.starts_with("www.") ? host.substr(4) : host;
}

}  // namespace

bool IsCanonicalMove(std::string_view typed, std::string_view moved) {
    const Origin a = OriginOf(typed);
    const Origin b = OriginOf(moved);
    if (a.host.empty() || b.host.empty()) return false;
    if (a.host == b.host && a.port == b.port && a.scheme == b.scheme) return false;
    const bool sameHost = WithoutWww(a.host) == WithoutWww(b.host) ||
                          (IsThisMachine(WithoutWww(a.host)) && IsThisMachine(WithoutWww(b.host)));
    const bool samePort = a.port == b.port || (IsDefaultPort(a) && IsDefaultPort(b));
    return sameHost && samePort;
}

std::string OriginText(std::string_view url) {
    const Origin origin = OriginOf(url);
    std::string text = origin.scheme + "://" + origin.host;
    if (!IsDefaultPort(origin)) text += ":" + origin.port;
    return text;
}
