/*
 * Gives each site one HTTP client, made on first use and then reused, set up with the licence
 * detour check and its retry count.
 */
#include "emlog/site_http.h"

#include <memory>

#include "emlog/licence_detour.h"

HttpClient& SiteHttp(SiteConfig& site) {
    if (!site.http.client) {
        site.http.client = std::make_shared<HttpClient>();
        site.http.client->SetDetour(IsLicenceDetour, kLicenceDetourRetries);
    }
    return *site.http.client;
}
