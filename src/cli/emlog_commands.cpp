// login --site N, publish FILE --site N: one site's emlog session from the command line,
// the same steps a site job takes.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "article/compose_article.h"
#include "article/post_metadata.h"
#include "cli/cli_sites.h"
#include "cli/command.h"
#include "core/charset.h"
#include "core/platform/files.h"
#include "emlog/emlog_client.h"
#include "emlog/login.h"
#include "emlog/publish.h"
#include "emlog/rest_api.h"
#include "emlog/site_http.h"
#include "settings/config_store.h"
#include "settings/site_records.h"

namespace {

// A fresh session and a login, as a site job starts; prints the outcome.
bool LogIn(SiteConfig& site) {
    // The session is reset before TryLogin so the login starts fresh, as a site job's does.
    SiteHttp(site).Reset();
    const LoginResult result = TryLogin(site, false);
    const std::string admin = charset::GbkToUtf8(AdminBase(site));
    std::string kind = site.adminKind == AdminKind::Pro ? "emlog pro" : "emlog";
    // proRelease packs the version as major * 10000 + minor * 100 + patch. For example, 10903
    // prints as "1.9.3". Zero adds no version.
    if (const std::int32_t release = site.dialect.proRelease; release != 0) {
        kind += " " + std::to_string(release / 10000) + "." + std::to_string(release / 100 % 100) +
                "." + std::to_string(release % 100);
    }
    // A moved login address is reported whatever the login result was.
    if (!site.sessionOrigin.empty())
        std::printf("the site moved its login to %s; this session uses that address\n",
                    charset::GbkToUtf8(site.sessionOrigin).c_str());
    if (result == LoginResult::Ok) {
        std::printf("login succeeded: %s (%s)\n", admin.c_str(), kind.c_str());
        // What the publishes will post: the write form as this user sees it.
        std::printf("publish: %s%s%s\n", charset::GbkToUtf8(site.dialect.publishPage).c_str(),
                    site.dialect.author.empty() ? "" : (" author=" + site.dialect.author).c_str(),
                    site.dialect.publishButton.empty()
                        ? ""
                        : (" " + site.dialect.publishButton + "=1").c_str());
        std::printf("token: %s\n", site.token.empty() ? "(none found)" : site.token.c_str());
        // UsesRestApi decides the publish path. A set API密钥 alone does not switch to the REST API.
        if (UsesRestApi(site))
            std::printf("articles go through emlog pro's REST API with the site's API密钥\n");
        else if (!site.API密钥.empty())
            std::printf(
                "API密钥 is set, but only emlog pro from 1.9.3 publishes through its REST API: "
                "articles go through the admin form\n");
        return true;
    }
    // Every failure branch except Elsewhere names the saved answer page, so its path is converted
    // once here.
    const std::string failurePage = charset::GbkToUtf8(LoginFailurePagePath());
    if (result == LoginResult::CaptchaRequired) {
        std::printf(
            "login failed: %s asks for a captcha code at sign-in, which a program cannot "
            "enter; switch the login captcha off in the site's admin settings (the page is "
            "saved as %s)\n",
            admin.c_str(), failurePage.c_str());
    } else if (result == LoginResult::Refused) {
        std::printf(
            "login failed: %s refused the user name or password (the answer is saved "
            "as %s)\n",
            admin.c_str(), failurePage.c_str());
    } else if (result == LoginResult::Elsewhere) {
        std::printf(
            "login failed: %s sent its login page to another host, %s; no password "
            "was sent there\n",
            admin.c_str(), charset::GbkToUtf8(site.foreignRedirect).c_str());
    } else if (result == LoginResult::SignInHidden) {
        std::printf(
            "login failed: %s answered an empty sign-in page; if the site hides it "
            "behind a login code (ADMIN_PATH_CODE), set it with the site key "
            "后台登录码, and check the admin folder (the page is saved as %s)\n",
            admin.c_str(), failurePage.c_str());
    } else {
        std::printf("login failed: %s (the answer is saved as %s)\n", admin.c_str(),
                    failurePage.c_str());
    }
    return false;
}

struct SiteOptions {
    std::string site;
    std::string file;  // publish only
};

int LoginCommand(CliContext& context, const SiteOptions& options) {
    SiteConfig site;
    int exitCode = 0;
    if (!LoadSiteNumber(context, options.site, site, exitCode)) return exitCode;
    return LogIn(site) ? 0 : 1;
}

// Returns -1 for anything that is not a hex digit, which Readable uses to leave a malformed escape
// as it is.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A form value as readable UTF-8: percent-decoded, then from the site's charset.
std::string Readable(const std::string& encoded, bool utf8) {
    // An escape is decoded only when two hex digits follow '%'. "%4" at the end and "%zz" are
    // copied unchanged, and '+' is not turned into a space.
    std::string bytes;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 &&
            HexValue(encoded[i + 2]) >= 0) {
            bytes.push_back(
                static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2])));
            i += 2;
        } else {
            bytes.push_back(encoded[i]);
        }
    }
    // GBK sites need conversion to UTF-8 for printing, while UTF-8 sites' bytes are printed
    // directly.
    return utf8 ? bytes : charset::GbkToUtf8(bytes);
}

void PrintFields(const PostFields& fields, AdminKind kind, bool utf8) {
    for (const FormField& field : PublishForm(fields, kind)) {
        // The postdate is always sent as GBK bytes, which for its ASCII are the same.
        std::string text = Readable(std::string(field.value), utf8);
        // Long content fields are cut at 300 bytes. The cut moves back while it falls on a
        // continuation byte (10xxxxxx), so a multi-byte character is never split. The note gives
        // the encoded length, not the decoded one.
        if ((field.name == "content" || field.name == "logcontent") && text.size() > 300) {
            std::size_t cut = 300;  // not inside a UTF-8 sequence
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            text = text.substr(0, cut) + "… (" + std::to_string(field.value.size()) +
                   " bytes encoded)";
        }
        std::printf("  %.*s = %s\n", static_cast<int>(field.name.size()), field.name.data(),
                    text.c_str());
    }
}

// The steps follow a site job: load the site, check the path, prepare the lists and the alias
// counter, log in, compose, drop an empty body, build the fields, print them, save a hidden draft,
// then publish it.
int PublishCommand(CliContext& context, const SiteOptions& options) {
    SiteConfig site;
    int exitCode = 0;
    if (!LoadSiteNumber(context, options.site, site, exitCode)) return exitCode;
    const auto path = charset::Utf8ToGbkStrict(options.file);
    if (!path) return CliFail("the file path has characters outside GBK: " + options.file);

    // What a site job prepares before its first article.
    PrepareCategoryList(site);
    PrepareTagList(site);
    // The alias counter starts at 别名起始值, as a job's first article would.
    site.prep.AliasCounter = site.别名起始值;
    if (!LogIn(site)) return 1;

    const auto article = ComposeArticle(*path, site);
    // A site job skips an empty body too, so it is never sent.
    if (!article || article->body.empty()) {
        std::printf("no article text in %s\n", options.file.c_str());
        return 1;
    }
    const PostFields fields = BuildPostFields(site, article->title, article->body);
    std::printf("fields sent to %s:\n",
                charset::GbkToUtf8(EmlogClient(site).AdminUrl(PublishPage(site))).c_str());
    // IsUtf8 picks how Readable decodes the printed values, matching the form's encoding.
    PrintFields(fields, site.adminKind, EmlogClient(site).IsUtf8());
    // emlog's two steps: a hidden draft, then its publish by the id the site gave it.
    const DraftSaved draft = SaveHiddenDraft(site, fields);
    if (draft.verdict != StepVerdict::Done) {
        // Done is handled above, so only DailyLimit, Refused, or a missing article id can reach
        // here.
        std::printf("%s\n", draft.verdict == StepVerdict::DailyLimit
                                ? "publish failed: the account's daily limit is reached"
                            : draft.verdict == StepVerdict::Refused
                                ? "publish failed: the site refused the draft"
                                : "publish unclear: the draft's answer has no article id");
        // A REST refusal message is printed when the site gave one, for any draft failure.
        if (!site.apiRefusal.empty())
            std::printf("the REST API answered: %s\n", charset::GbkToUtf8(site.apiRefusal).c_str());
        return 1;
    }
    std::printf("hidden draft saved as article %lld\n", static_cast<long long>(draft.id));
    const StepVerdict published = PublishDraft(site, fields, draft.id);
    std::printf("%s\n", published == StepVerdict::Done ? "published: the site confirmed the post"
                        : published == StepVerdict::StoredForReview
                            ? "stored for review: the site holds it until its owner approves it"
                        : published == StepVerdict::DailyLimit
                            ? "publish failed: the account's daily limit is reached (the draft "
                              "stays hidden)"
                        : published == StepVerdict::Refused
                            ? "publish failed: the site refused it (the draft stays hidden)"
                            : "publish unclear: the answer has no confirmation");
    // An article held for review also counts as success, so both Done and StoredForReview exit 0.
    return published == StepVerdict::Done || published == StepVerdict::StoredForReview ? 0 : 1;
}

// Shared by login and publish, so both require --site N and show it the same way in help.
CLI::Option* AddSiteOption(CLI::App& app, SiteOptions& options) {
    return app.add_option("--site", options.site, "the site, by its number from 1")
        ->type_name("N")
        ->required();
}

const CliCommand kLogin("login", "log into site N's emlog admin and show the token",
                        [](CLI::App& app) -> CliHandler {
                            auto options = std::make_shared<SiteOptions>();
                            AddSiteOption(app, *options);
                            return [options](CliContext& context) {
                                return LoginCommand(context, *options);
                            };
                        });

// FILE is a positional argument. PublishCommand converts it to GBK strictly, after the site has
// loaded.
const CliCommand kPublish(
    "publish", "publish one article file to site N once", [](CLI::App& app) -> CliHandler {
        auto options = std::make_shared<SiteOptions>();
        app.add_option("FILE", options->file, "the article file")->type_name("")->required();
        AddSiteOption(app, *options);
        return [options](CliContext& context) { return PublishCommand(context, *options); };
    });

}  // namespace
