// sites list, sites show N (as text or JSON), settings resave: the settings file as the
// program sees it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "cli/cli_sites.h"
#include "cli/command.h"
#include "cli/site_json.h"
#include "core/charset.h"
#include "core/platform/files.h"
#include "run/publish_history.h"
#include "settings/settings_file.h"
#include "settings/site_records.h"

namespace {

// Converts GBK text, here the settings path and store warnings, to UTF-8 for the messages CliFail
// prints.
std::string Utf8(const std::string& gbk) {
    return charset::GbkToUtf8(gbk);
}

// Writes the bytes as they are, with no conversion and no printf formatting, so a % inside a site
// value prints literally.
void PrintUtf8(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

// What list and show print of a password unless --show-passwords: never the password,
// nor its length. An empty one stays empty, so a missing password can still be seen.
const char* const kMaskedPassword = "********";

// Filled in by AddShowOptions while the command line is parsed; format can only end up text or
// json, because the option is checked against those two values.
struct ShowOptions {
    std::string format = "text";
    bool showPasswords = false;
};

// A terminal, a pasted report or a screen share must not carry the passwords by default.
void MaskPasswords(SiteList& sites, const ShowOptions& options) {
    // Works on the loaded copy only; nothing in list or show writes back to the settings file.
    if (options.showPasswords) return;
    for (auto& site : sites)
        if (!site.密码.empty()) site.密码 = kMaskedPassword;
}

// Loads the list, masks it, then prints either one JSON array or one GBK text row per site.
int SitesList(CliContext& context, const ShowOptions& options) {
    const std::string& format = options.format;
    SiteList sites;
    int exitCode = 0;
    // On failure LoadSiteList has already put the exit code in exitCode, which is returned
    // unchanged.
    if (!LoadSiteList(context, sites, exitCode)) return exitCode;
    MaskPasswords(sites, options);
    if (format == "json") {
        // For two sites this prints "[", "\n{…}", ",\n{…}" and "\n]\n", one object a line; with no
        // sites it prints "[]\n".
        PrintUtf8("[");
        for (std::size_t i = 0; i < sites.size(); ++i)
            PrintUtf8((i ? ",\n" : "\n") + SiteJson(sites[i]));
        PrintUtf8(sites.empty() ? "]\n" : "\n]\n");
        return 0;
    }
    // Static, so each conversion runs once; the rows go out through PrintGbkLine, so the 真/假
    // column must be GBK like SiteRowText. Rows are numbered from 1, the same number sites show N
    // takes.
    static const std::string yes = charset::Utf8ToGbk("真");
    static const std::string no = charset::Utf8ToGbk("假");
    for (std::size_t i = 0; i < sites.size(); ++i)
        PrintGbkLine(std::to_string(i + 1) + " " + (sites[i].启用 ? yes : no) + " " +
                     SiteRowText(sites[i]));
    return 0;
}

// The number is checked before the file is loaded, so a bad N fails without reading it.
int SitesShow(CliContext& context, const std::string& number, const ShowOptions& options) {
    const std::string& format = options.format;
    std::size_t n = 0;
    if (!ParseSiteNumber(number, n))
        return CliFail("sites show takes a site number from 1, not \"" + number + "\"");
    SiteList sites;
    int exitCode = 0;
    if (!LoadSiteList(context, sites, exitCode)) return exitCode;
    // n counts from 1: with 3 sites, N=3 shows sites[2] and N=4 fails here with the count.
    if (n > sites.size())
        return CliFail("no site " + number + " (the file has " + std::to_string(sites.size()) +
                       " sites)");
    NotePlainHttp(n, sites[n - 1]);
    // Printed only when SuggestedAddressFor returns a value, and to stderr, so stdout still
    // carries only the site; its GBK domain and origin are converted to UTF-8 first.
    if (const auto moved = SuggestedAddressFor(context.settingsPath, sites[n - 1])) {
        const std::string domain = charset::GbkToUtf8(moved->domain);
        std::fprintf(stderr,
                     "qingluan-cli: note: at its last login (%s) site %zu's login page moved the "
                     "login to %s; to log in there directly: qingluan-cli sites set %zu 域名=%s\n",
                     moved->seenAt.c_str(), n, charset::GbkToUtf8(moved->origin).c_str(), n,
                     domain.c_str());
    }
    // Masked only after the notes, which read the domain and origin, not the password.
    MaskPasswords(sites, options);
    if (format == "json") {
        PrintUtf8(SiteJson(sites[n - 1]) + "\n");
        return 0;
    }
    // Text form: one KEY=VALUE line per pair SiteKeyValues returns, in the order it returns them.
    for (const auto& [key, value] : SiteKeyValues(sites[n - 1])) PrintGbkLine(key + "=" + value);
    return 0;
}

int SettingsResave(CliContext& context) {
    // resave rewrites an existing file only; it never creates one.
    if (!platform::FileExists(context.settingsPath))
        return CliFail("settings file not found: " + Utf8(context.settingsPath));
    ConfigStore store;
    std::string firstWarning;
    // Only the first warning is kept, as the reason shown if saving fails; a non-empty detail is
    // appended in parentheses, so message A with detail B gives "A (B)".
    store.SetWarningHandler([&](const std::string& message, const std::string& detail) {
        if (firstWarning.empty())
            firstWarning = Utf8(message) + (detail.empty() ? "" : " (" + Utf8(detail) + ")");
    });
    if (!store.Bind(context.settingsPath))
        return CliFail("cannot open the settings file for writing: " + Utf8(context.settingsPath));
    // As at start-up: the design values are the defaults; the returned row is selected
    // when it lies inside the list.
    BasicSettings settings;
    LoadBasicSettings(store, settings);
    SiteList sites;
    const std::int32_t row = LoadSiteRecords(store, sites);
    // With 3 sites a returned row of 2 stays 2, while 3, 7 or -1 all become -1, meaning no site is
    // selected.
    const std::int32_t selected =
        row >= 0 && static_cast<std::size_t>(row) < sites.size() ? row : -1;
    // One publish for both, so the file is either all old or all new.
    ConfigStore::Batch batch(store);
    bool saved = SaveAllSettings(store, settings, sites, selected);
    // The call sits left of && so it still runs after a failed save; with saved first,
    // short-circuiting would skip it.
    saved = PruneSiteSections(store, sites.size()) && saved;
    // End likewise runs in every case, and its result joins the other two.
    saved = batch.End() && saved;
    if (!saved) return CliFail(firstWarning.empty() ? "the settings were not saved" : firstWarning);
    std::printf("saved %zu sites\n", sites.size());
    return 0;
}

// No options: the handler as it is.
CliSetup Plain(CliHandler handler) {
    // Adds no options; every run calls the same handler.
    return [handler = std::move(handler)](CLI::App&) { return handler; };
}

// --format text (the default) or json, and --show-passwords.
void AddShowOptions(CLI::App& app, ShowOptions& options) {
    // options is bound by reference, so it must outlive parsing; both commands keep it in a
    // shared_ptr that the returned handler also holds.
    app.add_option("--format", options.format,
                   "text, or json: an object of every saved key a site (UTF-8; logical values "
                   "true/false, numbers as saved, texts with their line breaks, 分类数据 as hex)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json"}));
    app.add_flag("--show-passwords", options.showPasswords,
                 "print 密码 as saved; without it every password shows as ********");
}

const CliCommandGroup kSites("sites", "the site records of the settings file");
const CliCommand kSitesList(
    "sites list", "list the site records: number, 启用, 域名(用户); as JSON an array of sites",
    [](CLI::App& app) -> CliHandler {
        // Shared by the parser, which fills it, and the handler, which reads it after parsing.
        auto options = std::make_shared<ShowOptions>();
        AddShowOptions(app, *options);
        return [options](CliContext& context) { return SitesList(context, *options); };
    });
const CliCommand kSitesShow(
    "sites show", "every saved key of site N (分类数据 as hex); as JSON one object",
    [](CLI::App& app) -> CliHandler {
        auto number = std::make_shared<std::string>();
        auto options = std::make_shared<ShowOptions>();
        // N is taken as a string and parsed by SitesShow, so a bad number gets that function's own
        // message.
        app.add_option("N", *number, "the site, by its number from 1")->type_name("")->required();
        AddShowOptions(app, *options);
        return [number, options](CliContext& context) {
            return SitesShow(context, *number, *options);
        };
    });
const CliCommandGroup kSettings("settings", "the settings file as a whole");
const CliCommand kResave("settings resave",
                         "load the settings file as start-up does and save it as exit does",
                         Plain(SettingsResave));

}  // namespace
