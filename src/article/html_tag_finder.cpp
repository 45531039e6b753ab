#include "article/html_tag_finder.h"

#include <algorithm>
#include <cstring>

#include "article/blank_trim.h"
#include "core/gbk_text.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;
// Blanks taken on either side of an "=".
constexpr std::size_t kMaxEqualsBlanks = 10;

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsAsciiBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool InRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

// The length of the GB18030 character at `at` (a byte that starts none stands alone), and
// whether it is a blank: ASCII white space or the full-width space.
std::size_t CharAt(std::string_view text, std::size_t at, bool& blank) {
    const auto c = static_cast<unsigned char>(text[at]);
    blank = false;
    if (c < 0x80) {
        blank = IsAsciiBlank(static_cast<char>(c));
        return 1;
    }
    if (c == 0x80 || c == 0xFF || at + 1 >= text.size()) return 1;
    const auto c2 = static_cast<unsigned char>(text[at + 1]);
    if (InRange(c2, 0x40, 0xFE) && c2 != 0x7F) {
        blank = c == 0xA1 && c2 == 0xA1;
        return 2;
    }
    if (InRange(c2, 0x30, 0x39) && at + 3 < text.size() &&
        InRange(static_cast<unsigned char>(text[at + 2]), 0x81, 0xFE) &&
        InRange(static_cast<unsigned char>(text[at + 3]), 0x30, 0x39))
        return 4;
    return 1;
}

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// gbk::FindNoCase, made for the many short searches of every start tag and the few long
// ones over a page: inline, and with memchr for markers that start with no letter
// ("<input", "</form>", " name=").
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0) {
    if (from > hay.size()) return kNone;
    if (needle.empty()) return from;
    if (hay.size() - from < needle.size()) return kNone;
    const char first = Fold(needle[0]);
    const bool letter = first >= 'a' && first <= 'z';
    const std::size_t last = hay.size() - needle.size();
    for (std::size_t at = from; at <= last; ++at) {
        if (!letter) {
            const void* hit = std::memchr(hay.data() + at, first, last + 1 - at);
            if (!hit) return kNone;
            at = static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
        } else if (Fold(hay[at]) != first) {
            continue;
        }
        std::size_t i = 1;
        while (i < needle.size() && Fold(hay[at + i]) == Fold(needle[i])) ++i;
        if (i == needle.size()) return at;
    }
    return kNone;
}

// The text between the first `left` and the first `right` after it, both found without
// regard to ASCII case; empty when either is missing. No copies: it runs on every start
// tag of a page.
std::string_view Between(std::string_view text, std::string_view left, std::string_view right) {
    const std::size_t hit = FindNoCase(text, left);
    if (hit == kNone) return {};
    const std::size_t start = hit + left.size();
    const std::size_t end = FindNoCase(text, right, start);
    return end == kNone ? std::string_view() : text.substr(start, end - start);
}

// Position of the next "<" + tag followed by a non-alphanumeric character, at or after from.
std::size_t FindStartTag(std::string_view html, std::string_view opener, std::size_t from) {
    while (true) {
        const std::size_t hit = FindNoCase(html, opener, from);
        if (hit == kNone) return kNone;
        const std::size_t after = hit + opener.size();
        if (after < html.size() && !IsAsciiAlnum(html[after])) return hit;
        from = hit + 1;
    }
}

// One attribute filter with its markers made once for the whole page.
struct Filter {
    std::string present;  // " name="
    std::string doubleQuoted, singleQuoted, bare;
    std::string_view value;

    Filter(const std::string& name, std::string_view wanted)
        : present(" " + name + "="),
          doubleQuoted(name + "=\""),
          singleQuoted(name + "='"),
          bare(name + "="),
          value(wanted) {}

    bool MetBy(std::string_view startTag, bool partialValue) const {
        if (value.empty()) return FindNoCase(startTag, present) != kNone;
        const std::string_view readings[] = {
            Between(startTag, doubleQuoted, "\""),
            Between(startTag, singleQuoted, "'"),
            Between(startTag, bare, " "),
            Between(startTag, bare, ">"),
        };
        for (const std::string_view reading : readings) {
            if (partialValue ? reading.find(value) != kNone : reading == value) return true;
        }
        return false;
    }
};

struct Filters {
    std::vector<Filter> filters;
    bool partialValue;
    bool allFilters;

    Filters(const std::vector<std::string>& names, const std::vector<std::string>& values,
            bool partial, bool all)
        : partialValue(partial), allFilters(all) {
        filters.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            filters.emplace_back(
                names[i], i < values.size() ? std::string_view(values[i]) : std::string_view());
    }

    bool MetBy(std::string_view startTag) const {
        if (filters.empty()) return true;
        for (const Filter& filter : filters) {
            const bool met = filter.MetBy(startTag, partialValue);
            if (met && !allFilters) return true;
            if (!met && allFilters) return false;
        }
        return allFilters;
    }
};

// Walks the start tags "<tag…>" of html that meet the filters, in order.
class StartTagWalk {
public:
    StartTagWalk(std::string_view html, std::string_view tag, const Filters& filters)
        : m_html(html), m_filters(filters) {
        // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "<" + string.
        m_opener.push_back('<');
        m_opener.append(tag);
    }

    const std::string& Opener() const { return m_opener; }

    // The next one as [start, end) (end just past its ">"); false when there is none.
    bool Next(std::size_t& start, std::size_t& end) {
        while (true) {
            start = FindStartTag(m_html, m_opener, m_from);
            if (start == kNone) return false;
            const std::size_t close = m_html.find('>', start);
            // A start tag that never ends (a "<body" without ">") is no element.
            if (close == kNone) return false;
            end = close + 1;
            m_from = end;
            if (m_filters.MetBy(m_html.substr(start, end - start))) return true;
        }
    }

private:
    std::string_view m_html;
    const Filters& m_filters;
    std::string m_opener;
    std::size_t m_from = 0;
};

// Offset of the end tag that closes the element whose start tag ends just before `from`,
// counting nested start and end tags of the same name; kNone when it is never closed.
// Each search resumes where the last one stopped, so a long page is walked once.
std::size_t FindMatchingEnd(std::string_view html, std::string_view opener, std::string_view closer,
                            std::size_t from) {
    std::size_t depth = 1;
    std::size_t nextOpen = FindStartTag(html, opener, from);
    std::size_t nextClose = FindNoCase(html, closer, from);
    while (nextClose != kNone) {
        if (nextOpen != kNone && nextOpen < nextClose) {
            ++depth;
            nextOpen = FindStartTag(html, opener, nextOpen + opener.size());
            continue;
        }
        if (--depth == 0) return nextClose;
        nextClose = FindNoCase(html, closer, nextClose + closer.size());
    }
    return kNone;
}

std::string_view Unquoted(std::string_view reading) {
    if (!reading.empty() && (reading.front() == '"' || reading.front() == '\'')) return {};
    return reading;
}

}  // namespace

std::string TightenEqualsSpacing(std::string_view text) {
    std::string out;
    std::size_t copied = 0;  // text before this is in out; a character starts here
    for (std::size_t at = text.find('='); at != kNone; at = text.find('=', copied)) {
        // "=" and ASCII blanks are never part of a GBK character, so only a full-width
        // space (A1 A1, which may also be the end of one character and the start of the
        // next) needs the text read character by character, from the last match on.
        std::size_t run = at;
        bool wide = false;
        while (run > copied && (IsAsciiBlank(text[run - 1]) || text[run - 1] == '\xA1')) {
            wide = wide || text[run - 1] == '\xA1';
            --run;
        }
        std::size_t matchStart = std::max(run, at - std::min(at, kMaxEqualsBlanks));
        if (wide) {
            // Where the last blanks before "=" start: a longer run keeps its first ones.
            std::size_t blankStarts[kMaxEqualsBlanks] = {};
            std::size_t blanks = 0;
            for (std::size_t c = copied; c < at;) {
                bool blank = false;
                const std::size_t width = CharAt(text, c, blank);
                if (blank) {
                    blankStarts[blanks % kMaxEqualsBlanks] = c;
                    ++blanks;
                } else {
                    blanks = 0;
                }
                c += width;
            }
            const std::size_t first = blanks > kMaxEqualsBlanks ? blanks - kMaxEqualsBlanks : 0;
            matchStart = blanks == 0 ? at : blankStarts[first % kMaxEqualsBlanks];
        }
        if (out.empty()) out.reserve(text.size());
        out.append(text.substr(copied, matchStart - copied));
        out.push_back('=');
        copied = at + 1;
        for (std::size_t after = 0; after < kMaxEqualsBlanks && copied < text.size(); ++after) {
            bool blank = false;
            const std::size_t width = CharAt(text, copied, blank);
            if (!blank) break;
            copied += width;
        }
    }
    if (copied == 0) return std::string(text);
    out.append(text.substr(copied));
    return out;
}

std::string HtmlTagFinder::FindElement(std::string_view html, std::string_view tag,
                                       const std::vector<std::string>& attrNames,
                                       const std::vector<std::string>& attrValues,
                                       bool partialValue, bool allFilters, std::int32_t occurrence,
                                       bool inner, bool keepSpacing) const {
    if (tag.empty()) return {};
    const Filters filters(attrNames, attrValues, partialValue, allFilters);
    StartTagWalk walk(html, tag, filters);
    const std::int32_t wanted = occurrence < 1 ? 1 : occurrence;
    std::size_t start = 0;
    std::size_t startEnd = 0;
    for (std::int32_t seen = 0; seen < wanted; ++seen)
        if (!walk.Next(start, startEnd)) return {};

    std::string closer("</");
    closer.append(tag).push_back('>');
    const std::string_view startTag = html.substr(start, startEnd - start);
    std::string result;
    const std::size_t end =
        html[startEnd - 2] == '/' ? kNone : FindMatchingEnd(html, walk.Opener(), closer, startEnd);
    if (end == kNone) {
        if (!inner) result = std::string(startTag);
    } else if (inner) {
        result = std::string(html.substr(startEnd, end - startEnd));
    } else {
        result = std::string(html.substr(start, end + closer.size() - start));
    }
    if (!keepSpacing && !result.empty()) result = TightenEqualsSpacing(result);
    return result;
}

void HtmlTagFinder::ForEachStartTag(std::string_view html, std::string_view tag,
                                    const std::vector<std::string>& attrNames,
                                    const std::vector<std::string>& attrValues,
                                    const std::function<bool(const std::string&)>& visit,
                                    bool partialValue, bool allFilters) const {
    if (tag.empty()) return;
    const Filters filters(attrNames, attrValues, partialValue, allFilters);
    StartTagWalk walk(html, tag, filters);
    std::size_t start = 0;
    std::size_t end = 0;
    while (walk.Next(start, end))
        if (!visit(TightenEqualsSpacing(html.substr(start, end - start)))) return;
}

std::string HtmlTagFinder::AttributeValue(std::string_view startTag, std::string_view name) const {
    std::string key;
    for (const std::string_view prefix : {" ", ""}) {
        key.assign(prefix).append(name).push_back('=');
        const std::string quoted = key + "\"";
        std::string_view value = Between(startTag, quoted, "\"");
        if (value.empty()) value = Between(startTag, key + "'", "'");
        if (value.empty()) {
            // A reading that starts with a quote is an empty quoted value, not a bare one.
            const std::string_view toSpace = Unquoted(Between(startTag, key, " "));
            const std::string_view toClose = Unquoted(Between(startTag, key, ">"));
            if (toSpace.empty()) {
                value = toClose;
            } else if (toClose.empty()) {
                value = toSpace;
            } else {
                value = toSpace.size() <= toClose.size() ? toSpace : toClose;
            }
        }
        if (!value.empty()) return TrimBlanks(value);
    }
    return {};
}
