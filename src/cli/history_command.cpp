// history: what the publish journal beside the settings file knows, newest first.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/cli_sites.h"
#include "cli/command.h"
#include "cli/site_json.h"
#include "core/charset.h"
#include "core/shown_name.h"
#include "run/publish_history.h"

namespace {

// Options for history. `siteGiven` holds the CLI11 option so the command can tell a given --site
// from an absent one, because the string alone cannot show that. `format` starts as "text".
struct HistoryOptions {
    std::string site, since, format = "text";
    CLI::Option* siteGiven = nullptr;
};

// history settle ID published|failed, history forget ID
struct SettleOptions {
    // The attempt number from history's first column. Only `history settle` fills `outcome`;
    // `history forget` reuses this struct and leaves it empty.
    std::int64_t attempt = 0;
    std::string outcome;
};

// Journal fields are GBK. The JSON output passes each text field through this before JsonString,
// so the array is UTF-8.
std::string Utf8(const std::string& gbk) {
    return charset::GbkToUtf8(gbk);
}

void PrintUtf8(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

// One JSON object per entry, built by string concatenation. `attemptId` and `articleId` are
// written as bare numbers. `time` goes to JsonString unconverted. The outcome appears twice: its
// name from OutcomeName and its own text.
std::string EntryJson(const HistoryEntry& e) {
    return "{\"attempt\":" + std::to_string(e.attemptId) + ",\"time\":" + JsonString(e.time) +
           ",\"site\":" + JsonString(Utf8(e.domain)) + ",\"user\":" + JsonString(Utf8(e.user)) +
           ",\"title\":" + JsonString(Utf8(e.title)) +
           ",\"outcome\":" + JsonString(OutcomeName(e.outcome)) +
           ",\"outcomeText\":" + JsonString(Utf8(e.outcomeText)) +
           ",\"articleId\":" + std::to_string(e.articleId) +
           ",\"address\":" + JsonString(Utf8(e.address)) + ",\"file\":" + JsonString(Utf8(e.path)) +
           "}";
}

// Usage errors in --format and --since are caught before the site list or the journal is read. The
// result is CliFail's code for bad usage, 1 when the journal cannot be read, and 0 otherwise,
// including when nothing matched.
int HistoryCommand(CliContext& context, const HistoryOptions& options) {
    if (options.format != "text" && options.format != "json")
        return CliFail("history: --format takes text or json");
    if (!options.since.empty() && !IsHistoryDate(options.since))
        return CliFail("history: --since takes YYYY-MM-DD or \"YYYY-MM-DD HH:MM:SS\"");
    HistoryFilter filter;
    filter.since = options.since;
    // The settings' site list is loaded only when --site was given. The filter then holds the
    // domain and user of site N, counted from 1: --site 2 on a three-site list takes sites[1].
    if (options.siteGiven->count() > 0) {
        SiteList sites;
        int exitCode = 0;
        if (!LoadSiteList(context, sites, exitCode)) return exitCode;
        std::size_t n = 0;
        if (!ParseSiteNumber(options.site, n) || n > sites.size())
            return CliFail("history: --site takes a site number from 1 to " +
                           std::to_string(sites.size()));
        filter.site = JournalSite{sites[n - 1].域名, sites[n - 1].用户};
    }
    // Printed as read: a journal of a million attempts needs no more memory than one.
    const bool json = options.format == "json";
    // `printed` picks the separator: the first JSON entry is preceded by "\n" and each later one
    // by ",\n", so the array never starts with a comma.
    std::size_t printed = 0;
    if (json) PrintUtf8("[");
    std::string error;
    const bool read = StreamHistory(
        context.settingsPath, filter,
        [&](const HistoryEntry& e) {
            if (json)
                PrintUtf8((printed ? ",\n" : "\n") + EntryJson(e));
            else
                PrintGbkLine(std::to_string(e.attemptId) + "\t" + e.time + "\t" +
                             ShownName(e.site) + "\t" + e.outcomeText + "\t" +
                             ShownName(e.title) + (e.address.empty() ? "" : "\t" + e.address));
            ++printed;
            return true;
        },
        error);
    // The array is closed even when reading fails, so stdout still holds a complete array of the
    // entries read: none gives "[]\n", two give "[\n{…},\n{…}\n]\n".
    if (json) PrintUtf8(printed == 0 ? "]\n" : "\n]\n");
    if (!read) {
        // The message names the journal path derived from the settings path, converted to UTF-8
        // for the terminal.
        std::fprintf(stderr, "qingluan-cli: history: cannot read the publish journal %s: %s\n",
                     Utf8(JournalPathFor(context.settingsPath)).c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// Shared by settle and forget. SettleByHand's error goes to stderr with exit 1; on success the
// settlement value picks the confirmation wording.
int SettleCommand(CliContext& context, std::int64_t attempt, HandSettlement settlement) {
    std::string error;
    if (!SettleByHand(context.settingsPath, attempt, settlement, error)) {
        std::fprintf(stderr, "qingluan-cli: history: attempt %lld: %s\n",
                     static_cast<long long>(attempt), error.c_str());
        return 1;
    }
    std::printf("attempt %lld %s\n", static_cast<long long>(attempt),
                settlement == HandSettlement::Forget      ? "forgotten"
                : settlement == HandSettlement::Published ? "settled as published"
                                                          : "settled as not published");
    return 0;
}

const CliCommand kHistory(
    "history", "the publish journal: every article sent to a site and what became of it",
    [](CLI::App& app) -> CliHandler {
        // The options live in a shared_ptr so that the handler returned below still reaches the
        // values CLI11 writes while parsing.
        auto options = std::make_shared<HistoryOptions>();
        options->siteGiven =
            app.add_option("--site", options->site, "only site N of the list")->type_name("N");
        app.add_option("--since", options->since, "only attempts sent from this day or time on")
            ->type_name("DATE");
        app.add_option("--format", options->format, "text (the default) or json")
            ->type_name("FORMAT");
        return [options](CliContext& context) { return HistoryCommand(context, *options); };
    });

const CliCommand kHistorySettle(
    "history settle",
    "settle an attempt the program could not tell: published, or failed (its article is sent "
    "again)",
    [](CLI::App& app) -> CliHandler {
        auto options = std::make_shared<SettleOptions>();
        app.add_option("ID", options->attempt, "the attempt's number (history's first column)")
            ->required();
        app.add_option("OUTCOME", options->outcome, "published or failed")->required();
        // The outcome word is checked here, after parsing, so a word other than "published" or
        // "failed" exits through CliFail. "failed" maps to HandSettlement::NotPublished.
        return [options](CliContext& context) {
            if (options->outcome == "published")
                return SettleCommand(context, options->attempt, HandSettlement::Published);
            if (options->outcome == "failed")
                return SettleCommand(context, options->attempt, HandSettlement::NotPublished);
            return CliFail("history settle: the outcome is published or failed");
        };
    });

const CliCommand kHistoryForget("history forget", "remove an attempt from the publish journal",
                                [](CLI::App& app) -> CliHandler {
                                    auto options = std::make_shared<SettleOptions>();
                                    app.add_option("ID", options->attempt,
                                                   "the attempt's number (history's first column)")
                                        ->required();
                                    return [options](CliContext& context) {
                                        return SettleCommand(context, options->attempt,
                                                             HandSettlement::Forget);
                                    };
                                });

}  // namespace
