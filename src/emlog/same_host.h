#pragma once

#include <string>
#include <string_view>

// Whether two URLs name the same host as a browser tells sites apart: the same host name
// (ASCII case ignored) and the same port, a missing port being its scheme's default
// (443 for https, 80 for http or no scheme). "Example.com/a" and "http://example.com:80/b"
// are one host; "example.com:8080", "www.example.com" and "https://example.com" are others.
// A redirect that confirms an admin operation counts only when it ends on the site's own
// host: pass the URL the request went to (or the site's AdminUrl) and the final URL.
bool SameHost(std::string_view url, std::string_view other);

// SameHost with the same scheme as well (no scheme is http): where a request body may go
// again after a redirect.
bool SameOrigin(std::string_view url, std::string_view other);

// Whether `moved` is the site of `typed` at another of its addresses, as a site's own
// redirects name it: another scheme, the host with or without a leading "www.", or
// another name of this machine (localhost, 127.0.0.1, [::1]: one machine, however typed).
// The port stays, unless both are their scheme's default. Identical origins are not a move.
bool IsCanonicalMove(std::string_view typed, std::string_view moved);

// "scheme://host[:port]" of a URL (no scheme is http), the port only when not the scheme's
// default; host in lower case.
std::string OriginText(std::string_view url);
