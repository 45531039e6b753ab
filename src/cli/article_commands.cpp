// qingluan-cli scan --site N [--variant pattern|findfile]: the article list of a site.
// qingluan-cli preview FILE --site N: one article as it would be posted to site N.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "article/alias.h"
#include "article/article_source.h"
#include "article/compose_article.h"
#include "article/post_metadata.h"
#include "cli/cli_sites.h"
#include "cli/command.h"
#include "core/charset.h"
#include "core/platform/files.h"
#include "core/shown_name.h"
#include "settings/config_store.h"
#include "settings/site_records.h"

namespace {

// Both fields stay text until a command runs: site is parsed by LoadSiteNumber, and variant
// defaults to "findfile", so a scan without --variant uses FindFileScan.
struct ScanOptions {
    std::string site;
    std::string variant = "findfile";
};

// The variant text is mapped before the settings file is touched, so "--variant glob" fails
// through CliFail without loading anything. Only then is site N loaded, and each path ScanArticles
// returns is printed on its own line through ShownName and PrintGbkLine.
int RunScan(CliContext& context, const ScanOptions& options) {
    ScanVariant variant;
    if (options.variant == "pattern") {
        variant = ScanVariant::PatternScan;
    } else if (options.variant == "findfile") {
        variant = ScanVariant::FindFileScan;
    } else {
        return CliFail("--variant takes pattern or findfile, not \"" + options.variant + "\"");
    }
    SiteConfig site;
    int exitCode = 0;
    if (!LoadSiteNumber(context, options.site, site, exitCode)) return exitCode;
    for (const auto& path : ScanArticles(site, variant)) PrintGbkLine(ShownName(path));
    // The exit code depends on the final flush, so output that cannot be written to stdout gives 1
    // even after every line was handed to stdio.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// As the site job prepares a site: tag lines, category list and running alias number
// start afresh.
void PrepareForPreview(SiteConfig& site) {
    // This must run before ComposeArticle so that the preview's alias and metadata are those of a
    // job's first article, not values left in the settings record.
    PrepareTagList(site);
    PrepareCategoryList(site);
    ResetAliasCounter(site);
}

// FILE arrives as UTF-8 from the command line; RunPreview converts it to GBK before any file call.
struct PreviewOptions {
    std::string file;
    std::string site;
};

// Why the site job would skip the file, or "" when it would post it. The job skips an
// article that gives no text or whose body is empty or blank, logging it as 文章不存在.
std::string SkipReason(const std::optional<ArticleText>& article, const SiteConfig& site) {
    // A missing article is checked first, and any non-empty body means the file would be posted.
    // The 首行标题 flag only chooses which wording explains a blank body.
    if (!article) return "the file gives no text";
    if (!article->body.empty()) return "";
    if (site.首行标题)
        return "nothing but blank lines, spaces or empty markup follows the first line, which "
               "首行标题 takes as the title, so the body is blank";
    return "it holds nothing but blank lines, spaces or empty markup, so the body is blank";
}

int RunPreview(CliContext& context, const PreviewOptions& options) {
    // The strict conversion fails on any character GBK cannot hold, so such a path is rejected
    // before the existence check and before the site is loaded.
    const auto path = charset::Utf8ToGbkStrict(options.file);
    if (!path) return CliFail("the path has characters outside GBK: " + options.file);
    if (!platform::FileExists(*path)) return CliFail("no such file: " + options.file);
    SiteConfig site;
    int exitCode = 0;
    if (!LoadSiteNumber(context, options.site, site, exitCode)) return exitCode;
    PrepareForPreview(site);
    const auto article = ComposeArticle(*path, site);
    const std::string skip = SkipReason(article, site);
    // The message repeats the log row a run would write for this file, so a user can match the
    // preview against a run's log.
    if (!skip.empty())
        return CliFail("a run would skip " + options.file + " with the row \"文章不存在：" +
                       options.file + "\": " + skip);
    // Dereferencing article is valid here because SkipReason returns "" only for a present article
    // with a non-empty body.
    const PostMetadata metadata = BuildPostMetadata(site, article->title, article->body);
    PrintGbkLine("title: " + ShownName(article->title));
    PrintGbkLine("category: " + std::to_string(article->category));
    PrintGbkLine("tags: " + metadata.tags);
    PrintGbkLine("excerpt: " + metadata.excerpt);
    PrintGbkLine("alias: " + metadata.alias);
    PrintGbkLine("body:");
    // The body is converted from GBK and written with fwrite without an added newline, so its own
    // line breaks are shown as they are.
    const std::string body = charset::GbkToUtf8(article->body);
    std::fwrite(body.data(), 1, body.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const CliCommand kPreview(
    "preview", "title, category, tags, excerpt, alias and body as they would be posted",
    [](CLI::App& app) -> CliHandler {
        // The options live in a shared_ptr because CLI11 writes into them while parsing, after
        // this setup lambda has returned. The handler lambda keeps its own copy of the pointer, so
        // the fields it reads are still alive.
        auto options = std::make_shared<PreviewOptions>();
        app.add_option("FILE", options->file, "the article file")->type_name("")->required();
        app.add_option("--site", options->site, "the site, by its number from 1")
            ->type_name("N")
            ->required();
        return [options](CliContext& context) { return RunPreview(context, *options); };
    });

// The scan command is set up the same way as preview, with a shared options object read by the
// handler after parsing.
const CliCommand kScan("scan", "the article paths of site N, as a run lists them",
                       [](CLI::App& app) -> CliHandler {
                           auto options = std::make_shared<ScanOptions>();
                           app.add_option("--site", options->site, "the site, by its number from 1")
                               ->type_name("N")
                               ->required();
                           app.add_option("--variant", options->variant,
                                          "pattern (one pass over the folder) or findfile "
                                          "(the default, one pass per 文件过滤 item)")
                               ->type_name("VARIANT");
                           return [options](CliContext& context) {
                               return RunScan(context, *options);
                           };
                       });

}  // namespace
