#include "emlog/category_rows.h"

#include <algorithm>

#include "core/gbk_text.h"
#include "core/number_text.h"

namespace {

// One start or end tag met while scanning: its name as written, and the tag text.
struct Tag {
    std::string_view name;
    std::string_view text;  // from "<" to ">" inclusive
    bool closing = false;

    bool Is(std::string_view lower) const {
        if (name.size() != lower.size()) return false;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (gbk::AsciiLower(name[i]) != lower[i]) return false;
        return true;
    }
};

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The value of attribute `name` (lower case) in one start tag: double-quoted,
// single-quoted or bare; "" when absent. No copies: every tag of a long page passes here.
std::string_view Attribute(std::string_view tag, std::string_view name) {
    for (std::size_t at = 1; at + name.size() < tag.size(); ++at) {
        if (!IsBlank(tag[at - 1])) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = gbk::AsciiLower(tag[at + i]) == name[i];
        if (!same) continue;
        std::size_t pos = at + name.size();
        while (pos < tag.size() && IsBlank(tag[pos])) ++pos;
        if (pos >= tag.size() || tag[pos] != '=') continue;
        ++pos;
        while (pos < tag.size() && IsBlank(tag[pos])) ++pos;
        if (pos >= tag.size()) return {};
        const char quote = tag[pos];
        if (quote == '"' || quote == '\'') {
            const std::size_t end = tag.find(quote, pos + 1);
            return end == std::string_view::npos ? std::string_view()
                                                 : tag.substr(pos + 1, end - pos - 1);
        }
        std::size_t end = pos;
        while (end < tag.size() && !IsBlank(tag[end]) && tag[end] != '>') ++end;
        return tag.substr(pos, end - pos);
    }
    return {};
}

// The next tag at or after `from`; false at the end of the page. `from` moves past it.
bool NextTag(std::string_view page, std::size_t& from, Tag& tag) {
    for (;;) {
        const std::size_t open = page.find('<', from);
        if (open == std::string_view::npos) return false;
        std::size_t at = open + 1;
        tag.closing = at < page.size() && page[at] == '/';
        if (tag.closing) ++at;
        std::size_t nameEnd = at;
        while (nameEnd < page.size() && IsNameChar(page[nameEnd])) ++nameEnd;
        const std::size_t close = page.find('>', nameEnd);
        if (close == std::string_view::npos) return false;
        from = close + 1;
        if (nameEnd == at) continue;  // "<!--", "< ", text
        tag.name = page.substr(at, nameEnd - at);
        tag.text = page.substr(open, close + 1 - open);
        return true;
    }
}

// Whether a class attribute's value lists `name` as one of its words.
bool HasClass(std::string_view classes, std::string_view name) {
    for (std::size_t at = classes.find(name); at != std::string_view::npos;
         at = classes.find(name, at + 1)) {
        const bool startOk = at == 0 || classes[at - 1] == ' ' || classes[at - 1] == '\t';
        const std::size_t end = at + name.size();
        const bool endOk = end == classes.size() || classes[end] == ' ' || classes[end] == '\t';
        if (startOk && endOk) return true;
    }
    return false;
}

std::int32_t SidInAddress(std::string_view address) {
    for (std::size_t at = address.find("sid="); at != std::string_view::npos;
         at = address.find("sid=", at + 1)) {
        // "gid=" or "pid=" end in "id=" too; only "sid=" after "?" or "&" names a category.
        if (at == 0 || address[at - 1] == '?' || address[at - 1] == '&' || address[at - 1] == ';')
            return TextToInt(address.substr(at + 4));
    }
    return 0;
}

// A lead byte and a byte that can follow it (never an ASCII control such as a line break).
bool PairAt(std::string_view text, std::size_t at) {
    return gbk::IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x40;
}

bool IsSpaceAt(std::string_view text, std::size_t at, std::size_t& width) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        width = 1;
        return true;
    }
    width = PairAt(text, at) ? 2 : 1;
    return width == 2 && c == 0xA1 && static_cast<unsigned char>(text[at + 1]) == 0xA1;
}

// The row being read while the scan is inside a category cell.
struct OpenCell {
    bool open = false;
    bool childRow = false;
    bool dashes = false;         // "----" met before the link
    std::size_t dashesFrom = 0;  // the text before this was searched for them
    bool inLink = false;
    bool haveLink = false;
    std::size_t textStart = 0;
    CategoryRow row;
};

}  // namespace

std::string TrimAllSpace(std::string_view text) {
    std::size_t first = std::string_view::npos;
    std::size_t end = 0;
    for (std::size_t at = 0, width = 1; at < text.size(); at += width) {
        if (IsSpaceAt(text, at, width)) continue;
        if (first == std::string_view::npos) first = at;
        end = at + width;
    }
    if (first == std::string_view::npos) return {};
    std::string name(text.substr(first, std::min(end, text.size()) - first));
    // A name is one line (分类数据 keeps an item a line): a line break inside is a space.
    std::string oneLine;
    oneLine.reserve(name.size());
    for (std::size_t at = 0; at < name.size(); ++at) {
        const char c = name[at];
        if (c != '\r' && c != '\n') {
            oneLine += c;
            if (PairAt(name, at)) oneLine += name[++at];
        } else if (oneLine.empty() || oneLine.back() != ' ') {
            oneLine += ' ';
        }
    }
    return oneLine;
}

CategoryRows CategoryRowsFromSortPage(std::string_view page) {
    CategoryRows result;
    bool childRow = false;
    OpenCell cell;
    std::size_t from = 0;
    Tag tag;
    while (NextTag(page, from, tag)) {
        if (tag.Is("form") && !tag.closing) {
            if (Attribute(tag.text, "action").find("action=taxis") != std::string::npos)
                result.listFound = true;
        } else if (tag.Is("table") || tag.Is("div")) {
            if (!tag.closing &&
                (Attribute(tag.text, "id") == "adm_sort_list" ||
                 (tag.Is("table") && HasClass(Attribute(tag.text, "class"), "item_list"))))
                result.listFound = true;
        } else if (tag.Is("tr") && !tag.closing) {
            childRow = HasClass(Attribute(tag.text, "class"), "tree-child");
        } else if (tag.Is("td")) {
            if (cell.open && cell.haveLink) result.rows.push_back(std::move(cell.row));
            cell = OpenCell{};
            if (tag.closing) continue;
            // Rows count only inside the list: another table may use the same classes.
            const std::string_view classes = Attribute(tag.text, "class");
            cell.open = result.listFound &&
                        (HasClass(classes, "sortname") || HasClass(classes, "tree-name"));
            cell.childRow = childRow;
            cell.textStart = from;
            cell.dashesFrom = from;
        } else if (tag.Is("a") && cell.open && !cell.haveLink) {
            if (tag.closing) continue;
            const std::string_view sid = Attribute(tag.text, "data-sid");
            const std::int32_t id =
                sid.empty() ? SidInAddress(Attribute(tag.text, "href")) : TextToInt(sid);
            // The text before the link: 5.x and early pro mark a child row by dashes there.
            // Each search takes only the text since the last one (and the three bytes that
            // may start a "----" across it), so a cell of a million links is read once.
            const std::size_t before = tag.text.data() - page.data();
            if (!cell.dashes &&
                page.substr(cell.dashesFrom, before - cell.dashesFrom).find("----") !=
                    std::string_view::npos)
                cell.dashes = true;
            cell.dashesFrom = std::max(cell.dashesFrom, before - std::min<std::size_t>(before, 3));
            if (id <= 0) continue;
            const std::string_view pid = Attribute(tag.text, "data-pid");
            cell.row.id = id;
            cell.row.child = cell.childRow || cell.dashes || (!pid.empty() && TextToInt(pid) != 0);
            cell.inLink = true;
            cell.haveLink = true;
            cell.textStart = from;
        } else if (tag.Is("a") && tag.closing && cell.inLink) {
            const std::size_t end = tag.text.data() - page.data();
            cell.row.name = TrimAllSpace(page.substr(cell.textStart, end - cell.textStart));
            cell.inLink = false;
        }
    }
    if (cell.open && cell.haveLink) result.rows.push_back(std::move(cell.row));
    return result;
}

CategoryRows CategoryRowsFromWritePage(std::string_view page) {
    CategoryRows result;
    bool inSelect = false;
    bool inOption = false;
    std::size_t textStart = 0;
    CategoryRow row;
    std::size_t from = 0;
    Tag tag;
    auto finishOption = [&](std::size_t end) {
        if (!inOption) return;
        inOption = false;
        const std::string_view text = page.substr(textStart, end - textStart);
        if (row.id == -1) return;  // emlog's "选择分类..." entry
        row.child = text.find("&nbsp; &nbsp; &nbsp; ") != std::string_view::npos;
        row.name = std::string(text);
        result.rows.push_back(row);
    };
    while (NextTag(page, from, tag)) {
        const std::size_t at = tag.text.data() - page.data();
        if (tag.Is("select")) {
            finishOption(at);
            if (tag.closing) {
                if (inSelect) break;  // only the first select#sort
                continue;
            }
            inSelect = Attribute(tag.text, "id") == "sort";
            result.listFound = result.listFound || inSelect;
        } else if (tag.Is("option") && inSelect) {
            finishOption(at);
            if (tag.closing) continue;
            inOption = true;
            textStart = from;
            row = CategoryRow{};
            row.id = TextToInt(Attribute(tag.text, "value"));
        } else if (inOption) {
            finishOption(at);  // an option's text ends at the next tag
        }
    }
    finishOption(page.size());
    return result;
}
