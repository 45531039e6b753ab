#include "emlog/rest_api.h"

#include <ctime>
#include <memory>

#include "core/md5.h"
#include "emlog/emlog_client.h"
#include "emlog/form_url_encode.h"
#include "emlog/site_http.h"

namespace {

// The value after `"name":` in a flat JSON text: the digits of a number or of a quoted
// number, or a string up to its closing quote (escapes kept as sent). "" when absent.
std::string JsonValue(std::string_view json, std::string_view name) {
    std::string key = "\"";  // built in steps: GCC 12's -O3 misreads "x" + std::string(...)
    key.append(name).append("\":");
    std::size_t at = json.find(key);
    if (at == std::string_view::npos) return {};
    at += key.size();
    while (at < json.size() && json[at] == ' ') ++at;
    if (at < json.size() && json[at] == '"') {
        std::string value;
        for (++at; at < json.size() && json[at] != '"'; ++at) {
            if (json[at] == '\\' && at + 1 < json.size()) ++at;
            value += json[at];
        }
        return value;
    }
    std::size_t end = at;
    while (end < json.size() && ((json[end] >= '0' && json[end] <= '9') || json[end] == '-')) ++end;
    return std::string(json.substr(at, end - at));
}

std::int64_t Digits(std::string_view text) {
    if (text.empty() || text.size() > 18) return 0;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

HttpClient& ApiHttp(SiteConfig& site) {
    if (!site.apiHttp.client) {
        site.apiHttp.client = std::make_shared<HttpClient>();
        site.apiHttp.client->SetLimits(SiteHttp(site).Limits());
    }
    return *site.apiHttp.client;
}

// `repeatable`: the body names its article by id, so libcurl may resend it on a reused
// connection that closed unanswered; a new draft goes out on a fresh one.
ApiAnswer Send(SiteConfig& site, std::string_view name, const std::string& body, bool repeatable) {
    const HttpResult answer =
        ApiHttp(site).Fetch(ApiUrl(site, name), body, FileEncoding::Utf8, repeatable);
    ApiAnswer read = ReadApiAnswer(answer);
    site.apiRefusal = read.verdict == StepVerdict::Refused ? read.message : std::string();
    return read;
}

}  // namespace

bool UsesRestApi(const SiteConfig& site) {
    // Before 1.9.3 article_post publishes at once (no draft) and, before 1.9, nothing can
    // publish a draft by id: the form's two steps stay safer there. 0 is a release the
    // login could not read (a writer's pages), which is a recent one.
    const std::int32_t release = site.dialect.proRelease;
    return site.adminKind == AdminKind::Pro && !site.API密钥.empty() &&
           (release == 0 || release >= 10903);
}

ApiAnswer ReadApiAnswer(const HttpResult& answer) {
    ApiAnswer read;
    if (answer.failed) return read;
    std::string_view text = answer.text;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    // Output::ok and Output::error die right after their JSON; a page around it is not
    // theirs.
    if (!text.starts_with("{\"code\":")) return read;
    const std::string code = JsonValue(text, "code");
    if (code == "0") {
        read.verdict = StepVerdict::Done;
        read.articleId = Digits(JsonValue(text, "article_id"));
    } else if (Digits(code) > 0) {
        read.verdict = StepVerdict::Refused;
        read.message = JsonValue(text, "msg");
    }
    return read;
}

std::string ApiBody(const PostFields& fields, std::string_view key, std::int64_t now,
                    std::int64_t id, bool draft) {
    std::string body = "title=" + fields.title + "&content=" + fields.content +
                       "&excerpt=" + fields.excerpt + "&sort_id=" + fields.sort +
                       "&tags=" + fields.tag + "&post_date=" + fields.postdate;
    if (id > 0) {
        body += "&id=" + std::to_string(id);
    } else {
        body += "&alias=" + fields.alias + "&top=" + fields.top + "&sortop=" + fields.sortop +
                "&allow_remark=" + fields.allowRemark;
    }
    // Without it the key's articles are user 1's; both steps must name the same author, or
    // the update of a writer's draft matches no row.
    if (!fields.author.empty()) body += "&author_uid=" + fields.author;
    body += draft ? "&draft=y" : "&draft=n";
    const std::string time = std::to_string(now);
    body += "&req_time=" + time + "&req_sign=" + Md5Hex(time + std::string(key));
    return body;
}

std::string ApiUrl(const SiteConfig& site, std::string_view name) {
    // The blog is the admin's parent folder, as the session reaches it.
    std::string base = AdminBase(site);
    const std::string folder = "/" + (site.后台.empty() ? std::string("admin") : site.后台);
    if (base.ends_with(folder)) base.resize(base.size() - folder.size());
    return base + "/?rest-api=" + std::string(name);
}

DraftSaved SaveApiDraft(SiteConfig& site, const PostFields& fields) {
    const ApiAnswer answer = Send(
        site, "article_post", ApiBody(fields, site.API密钥, std::time(nullptr), 0, true), false);
    // An "ok" without an id stored something that cannot be named: as unclear as no answer.
    if (answer.verdict == StepVerdict::Done && answer.articleId <= 0) return {};
    return {answer.verdict, answer.articleId};
}

StepVerdict PublishApiDraft(SiteConfig& site, const PostFields& fields, std::int64_t id) {
    return Send(site, "article_update",
                ApiBody(fields, site.API密钥, std::time(nullptr), id, false), true)
        .verdict;
}
