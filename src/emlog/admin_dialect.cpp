#include "emlog/admin_dialect.h"

#include <cctype>

#include "article/html_tag_finder.h"
#include "core/gbk_text.h"
#include "emlog/emlog_client.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leading digits of `text` from `at` as a number (at most 3 of them), moving `at` on.
std::int32_t Number(std::string_view text, std::size_t& at, bool& ok) {
    const std::size_t start = at;
    std::int32_t value = 0;
    while (at < text.size() && IsDigit(text[at]) && at - start < 3)
        value = value * 10 + (text[at++] - '0');
    ok = at > start;
    return value;
}

// A form action that stays inside the admin folder: a bare page name with an optional
// query. Anything else (another folder, another host, a script) is not followed.
bool IsAdminPageAction(std::string_view action) {
    const std::size_t query = action.find('?');
    const std::string_view name = action.substr(0, query);
    if (!name.ends_with(".php") || name.size() <= 4) return false;
    for (const char c : name.substr(0, name.size() - 4))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_'))
            return false;
    for (const char c : action.substr(name.size()))
        if (c == '"' || c == '\'' || c == '<' || c == '>' || c == ' ' || c == '#') return false;
    return true;
}

}  // namespace

std::int32_t ProReleaseOnPage(std::string_view page) {
    for (std::size_t hit = gbk::FindNoCase(page, "pro "); hit != std::string_view::npos;
         hit = gbk::FindNoCase(page, "pro ", hit + 1)) {
        if (hit > 0 && (std::isalnum(static_cast<unsigned char>(page[hit - 1])) != 0)) continue;
        std::size_t at = hit + 4;
        // Pro 1.0.1 names itself "pro v1.0.1".
        if (at < page.size() && (page[at] == 'v' || page[at] == 'V')) ++at;
        bool ok = false;
        const std::int32_t major = Number(page, at, ok);
        if (!ok || at >= page.size() || page[at++] != '.') continue;
        const std::int32_t minor = Number(page, at, ok);
        if (!ok || at >= page.size() || page[at++] != '.') continue;
        const std::int32_t patch = Number(page, at, ok);
        if (!ok || minor > 99 || patch > 99) continue;
        return major * 10000 + minor * 100 + patch;
    }
    return 0;
}

AdminDialect DialectFromWritePage(std::string_view page) {
    HtmlTagFinder finder;
    AdminDialect dialect;
    std::string form = finder.FindElement(page, "form", {"id"}, {"addlog"});
    if (form.empty()) form = finder.FindElement(page, "form", {"name"}, {"addlog"});
    if (form.empty()) return dialect;
    const std::string startTag = form.substr(0, form.find('>') + 1);
    std::string action = finder.AttributeValue(startTag, "action");
    if (action.starts_with("./")) action.erase(0, 2);
    if (IsAdminPageAction(action)) dialect.publishPage = "/" + action;
    const std::string author = finder.FindElement(form, "input", {"name"}, {"author"});
    if (!author.empty()) {
        // emlog writes the value unquoted ("value=1 />", pro 2.0 even "value=1/>").
        const std::string value = finder.AttributeValue(author, "value");
        std::size_t digits = 0;
        while (digits < value.size() && IsDigit(value[digits])) ++digits;
        dialect.author = value.substr(0, digits);
    }
    // One walk over the buttons: a hacked page may carry thousands of them.
    finder.ForEachStartTag(form, "input", {"type"}, {"submit"}, [&](const std::string& button) {
        std::string name = finder.AttributeValue(button, "name");
        if (!name.starts_with("pub")) return true;
        dialect.publishButton = std::move(name);
        return false;
    });
    return dialect;
}

std::string_view DefaultPublishPage(AdminKind kind, std::int32_t proRelease) {
    if (kind != AdminKind::Pro) return admin_page::kSaveLog;
    return proRelease != 0 && proRelease >= 20300
               ? pro_page::kSaveArticle
               : std::string_view("/article_save.php?action=add");
}
