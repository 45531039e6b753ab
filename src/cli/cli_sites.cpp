/*
 * Gives the commands their view of the settings file's site records: the file is bound read-only
 * and a missing file is reported, not created. LoadSiteNumber checks the number text with
 * ParseSiteNumber before reading anything, then loads the whole list through LoadSiteList and
 * moves out entry n - 1. Each failure prints one line through CliFail, sets exitCode and returns
 * false.
 */
#include "cli/cli_sites.h"

#include <cstdio>

#include "core/charset.h"
#include "core/platform/files.h"
#include "core/shown_name.h"
#include "settings/config_store.h"
#include "settings/site_editor.h"
#include "settings/site_records.h"

bool LoadSiteList(const CliContext& context, SiteList& sites, int& exitCode) {
    if (!platform::FileExists(context.settingsPath)) {
        exitCode = CliFail("settings file not found: " + charset::GbkToUtf8(context.settingsPath));
        return false;
    }
    ConfigStore store;
    store.Bind(context.settingsPath, ConfigStore::BindMode::ReadOnly);
    LoadSiteRecords(store, sites);
    return true;
}

void NotePlainHttp(std::size_t number, const SiteConfig& site) {
    // Nothing is printed for a domain SendsPasswordInClear does not flag.
    if (!SendsPasswordInClear(site.域名)) return;
    const std::string domain = charset::GbkToUtf8(ShownName(site.域名));
    std::fprintf(stderr,
                 "qingluan-cli: note: site %zu (%s) is on plain http: its admin password is sent "
                 "in clear; if the site has TLS, give the domain as https://%s\n",
                 number, domain.c_str(), domain.c_str());
}

bool ParseSiteNumber(const std::string& text, std::size_t& n) {
    // At most 9 digits keeps stoul within range. "0" passes the digit test but fails n >= 1.
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    n = std::stoul(text);
    return n >= 1;
}

bool LoadSiteNumber(const CliContext& context, const std::string& number, SiteConfig& site,
                    int& exitCode) {
    std::size_t n = 0;
    if (!ParseSiteNumber(number, n)) {
        exitCode = CliFail("--site takes a site number from 1, not \"" + number + "\"");
        return false;
    }
    SiteList sites;
    if (!LoadSiteList(context, sites, exitCode)) return false;
    if (n > sites.size()) {
        exitCode = CliFail("no site " + number + " (the file has " + std::to_string(sites.size()) +
                           " sites)");
        return false;
    }
    // The list is local, so the record is moved out instead of copied.
    site = std::move(sites[n - 1]);
    return true;
}
