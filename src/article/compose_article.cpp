/*
 * Turns one article file's text into the title, body and category to post. ComposeText drives the
 * steps in order: title from the file name, the HTML body element if there is one, the optional
 * first-line title, the blank-body check, the optional paragraph wrapping, then the category. The
 * category comes from a "[#…#]" marker in the title, or else from the list that
 * PrepareCategoryList fills and ChooseCategory draws from. That list and the picker live in
 * site.prep, so PrepareCategoryList must run before the first ChooseCategory.
 */
#include "article/compose_article.h"

#include <vector>

#include "article/blank_trim.h"
#include "article/html_entities.h"
#include "article/html_tag_finder.h"
#include "article/text_decoding.h"
#include "article/text_markers.h"
#include "core/charset.h"
#include "core/gbk_text.h"
#include "core/number_text.h"
#include "core/platform/paths.h"

namespace {

// Converted once, on first use, and shared by every later call.
const std::string& UntitledTitle() {
    static const std::string title = charset::Utf8ToGbk("未命名标题");
    return title;
}

// Splits text into lines at LF; a CR right before the LF is not part of its line. Each
// line comes with the offset just past its LF (text.size() for a last line without one).
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The visitor returns false to stop the walk; for "a\r\nb" it sees "a" with 3, then "b"
        // with 5.
        const std::size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
        if (!visit(line, next)) return;
        start = next;
    }
}

std::string Between(std::string_view text, std::string_view left, std::string_view right) {
    // A fresh position for each call, so every search starts at the beginning of the text.
    std::int64_t position = 0;
    return TextBetween(text, left, right, position);
}

}  // namespace

std::string StripTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos) break;
        // For "a<b<c>d" the first "<" meets another "<" before any ">", so "a<b" is kept and the
        // walk resumes at the second "<"; the result is "a<bd".
        const std::size_t next = text.find_first_of("<>", open + 1);
        if (next == std::string_view::npos) break;
        if (text[next] == '>') {
            out.append(text.substr(pos, open - pos));
            pos = next + 1;
        } else {
            // Another "<" first: this one opens no tag and stays.
            out.append(text.substr(pos, next - pos));
            pos = next;
        }
    }
    // A "<" with no ">" after it ends the walk, and everything from the last kept position is
    // copied as it is.
    out.append(text.substr(pos));
    return out;
}

bool IsBlankBody(std::string_view body) {
    // Markup that shows something even with no text around it.
    static constexpr std::string_view kShowing[] = {"<img",   "<video",  "<audio", "<iframe",
                                                    "<embed", "<object", "<svg",   "<canvas",
                                                    "<input", "<hr"};
    for (const auto tag : kShowing)
        if (gbk::FindNoCase(body, tag) != std::string_view::npos) return false;
    const std::string text = DecodeHtmlEntities(StripTags(body));
    // The walk steps by whole GBK characters, so a trail byte is never read as an ASCII blank, and
    // multibyte blanks are compared whole.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = gbk::CharLength(text, pos);
        const std::string_view ch = std::string_view(text).substr(pos, length);
        pos += length;
        const bool blank = (length == 1 && (ch[0] == ' ' || (ch[0] >= '\t' && ch[0] <= '\r'))) ||
                           ch == "\xA1\xA1" || ch == "\x81\x30\x84\x32";  // full-width, no-break
        if (!blank) return false;
    }
    return true;
}

std::string TitleFromFileName(std::string_view path) {
    std::string name = platform::FileNameOf(path);
    const std::size_t dot = name.rfind('.');  // 0x2E is never a GBK trail byte
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

void TakeFirstLineTitle(std::string& title, std::string& body) {
    std::string found;
    // Starts at the end, so with no visible line the whole body is erased.
    std::size_t rest = body.size();
    ForEachLine(body, [&](std::string_view line, std::size_t next) {
        // Reset on every line, so a blank last line leaves nothing found.
        found = TrimBlanks(StripTags(line));
        if (found.empty()) return true;
        rest = next;
        return false;
    });
    if (!found.empty()) title = std::move(found);
    body.erase(0, rest);
}

void WrapParagraphs(std::string& body) {
    std::string out;
    out.reserve(body.size() + body.size() / 8);
    ForEachLine(body, [&](std::string_view line, std::size_t) {
        // Only truly empty lines go; a line of spaces is not empty and is still wrapped.
        if (!line.empty()) {
            out += "<p>";
            out.append(line);
            out += "</p>\r\n";
        }
        return true;
    });
    body = std::move(out);
}

void PrepareCategoryList(SiteConfig& site) {
    auto& ids = site.prep.categoryIds;
    ids.clear();
    site.prep.categoryPicker.Reset();
    const std::string_view text = site.分类ID;
    if (text.empty()) return;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, the length runs past the end and substr keeps the rest; "3,,7"
        // gives 3, then the empty item, then 7.
        ids.push_back(TextToInt(text.substr(start, comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

std::int32_t ChooseCategory(SiteConfig& site) {
    const auto& ids = site.prep.categoryIds;
    if (ids.empty()) return 0;
    const std::int32_t index =
        site.prep.categoryPicker.Draw(1, static_cast<std::int64_t>(ids.size()));
    // The draw is 1-based; anything outside 1..size gives no category instead of an out-of-range
    // read.
    if (index < 1 || static_cast<std::size_t>(index) > ids.size()) return 0;
    return ids[static_cast<std::size_t>(index) - 1];
}

namespace {

std::optional<ArticleText> ComposeText(std::string_view path, std::string text, SiteConfig& site) {
    ArticleText article;
    article.title = TitleFromFileName(path);
    if (article.title.empty()) article.title = UntitledTitle();

    HtmlTagFinder finder;
    std::string body = finder.FindElement(text, "body", {}, {}, false, false, 0, true, false);
    // When no body element is found, the whole text is used.
    if (!body.empty()) text = std::move(body);
    if (text.empty()) return std::nullopt;

    // The title line is removed before the blank check, so a file with only a title line still
    // ends with an empty body.
    if (site.首行标题) TakeFirstLineTitle(article.title, text);
    // A body of blank lines and empty markup would post as an empty article: the caller
    // skips an empty body as it skips an empty file.
    if (IsBlankBody(text)) text.clear();
    // Wrapping comes after the blank check, so a cleared body stays empty.
    if (site.段落标签) WrapParagraphs(text);

    // Looked for after the first-line title is taken, so a marker on that line counts.
    const std::string marker = Between(article.title, "[#", "#]");
    if (!marker.empty()) {
        article.category = TextToInt(marker);
        article.title = Between(article.title, "#]", "");
    } else {
        // Only titles without a marker draw from the picker, so marked articles do not move it on.
        article.category = ChooseCategory(site);
    }
    article.body = std::move(text);
    // Set on both paths, so it always holds the current article's category.
    site.prep.chosenCategory = article.category;
    return article;
}

}  // namespace

std::optional<ArticleText> ComposeArticle(std::string_view path, SiteConfig& site) {
    return ComposeText(path, ReadArticleText(path, FileEncodingFromInt(site.文件编码)).text, site);
}

std::optional<ArticleText> ComposeArticle(std::string_view path, std::string_view bytes,
                                          SiteConfig& site) {
    return ComposeText(path, DecodeTextBytes(bytes, FileEncodingFromInt(site.文件编码)).text, site);
}
