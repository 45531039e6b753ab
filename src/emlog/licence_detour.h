#pragma once

#include <string_view>

// Unregistered emlog pro 1.0.1 to 1.8 send one admin request in 10 to 20, at random, to
// their licence page (register.php up to 1.1, auth.php since) before the page asked for
// runs: nothing is read or stored by it, and asking again gets the page. Only the bare
// page: a licence page with a query ("auth.php?error_article=1", the free edition's
// article limit) is a real refusal.
bool IsLicenceDetour(std::string_view url);

// How often one request is made again after such a detour: four in a row come once in
// ten thousand requests at the likeliest rate.
inline constexpr int kLicenceDetourRetries = 4;
