#include "article/plain_text.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "article/html_entities.h"
#include "article/regex_wrapper.h"
#include "core/charset.h"
#include "core/gbk_text.h"

namespace {

// Position of `needle` (non-empty) at or after `from`, ASCII case ignored; npos when absent.
std::size_t FindMarker(std::string_view text, std::string_view needle, std::size_t from) {
    const char first = gbk::AsciiLower(needle[0]);
    for (std::size_t pos = from; pos + needle.size() <= text.size(); ++pos) {
        if (gbk::AsciiLower(text[pos]) != first) continue;
        if (std::equal(needle.begin() + 1, needle.end(),
                       text.begin() + static_cast<std::ptrdiff_t>(pos) + 1,
                       [](char a, char b) { return gbk::AsciiLower(a) == gbk::AsciiLower(b); }))
            return pos;
    }
    return std::string_view::npos;
}

// Each occurrence (ASCII case ignored) becomes `to`.
std::string ReplaceNoCase(std::string_view text, std::string_view from, std::string_view to) {
    std::size_t hit = FindMarker(text, from, 0);
    if (hit == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t start = 0;
    for (; hit != std::string_view::npos; hit = FindMarker(text, from, start)) {
        out.append(text, start, hit - start).append(to);
        start = hit + from.size();
    }
    out.append(text, start);
    return out;
}

// Line breaks where paragraphs and breaks were, so the words on both sides stay apart
// until the white space goes.
std::string BreakBeforeBlocks(std::string text) {
    static constexpr std::array<std::string_view, 6> kBlocks = {"<p",     "</p>",  "<br>",
                                                                "</ br>", "</br>", "<br />"};
    for (const auto block : kBlocks)
        text = ReplaceNoCase(text, block, std::string("\r\n").append(block));
    return text;
}

// "Width>3" in running text is a comparison, not the end of a tag: the sign becomes its
// full-width form so the tag removal leaves it alone.
std::string ShieldComparisons(std::string text) {
    static const std::string kGreater = charset::Utf8ToGbk("＞");
    static const std::string kLess = charset::Utf8ToGbk("＜");
    for (const std::string_view word : {"Width", "Height"}) {
        text = ReplaceNoCase(text, std::string(word) + ">", std::string(word) + kGreater);
        text = ReplaceNoCase(text, std::string(word) + "<", std::string(word) + kLess);
    }
    return text;
}

// The compiled expressions. Site jobs build excerpts on threads of their own at the same
// time and one wrapper serves one thread at a time, so each call borrows a pair from a
// pool. Not thread_local: MinGW's emulated thread-local storage frees an object's memory
// at thread exit before its destructor runs, which crashed Windows site jobs as they ended.
struct Expressions {
    RegexWrapper tags{"<[\\s\\S]+?>"};
    // [a-zA-z] as it always was: the range also takes the six signs between Z and a.
    RegexWrapper links{"([a-zA-z]+://|www.)[^\\u4e00-\\u9fa5\\s'<>\"]+"};
};

class BorrowedExpressions {
public:
    BorrowedExpressions() {
        std::lock_guard lock(s_mutex);
        if (s_pool.empty()) {
            m_expressions = std::make_unique<Expressions>();
        } else {
            m_expressions = std::move(s_pool.back());
            s_pool.pop_back();
        }
    }
    ~BorrowedExpressions() {
        std::lock_guard lock(s_mutex);
        s_pool.push_back(std::move(m_expressions));
    }
    BorrowedExpressions(const BorrowedExpressions&) = delete;
    BorrowedExpressions& operator=(const BorrowedExpressions&) = delete;
    Expressions* operator->() const { return m_expressions.get(); }

private:
    static inline std::mutex s_mutex;
    static inline std::vector<std::unique_ptr<Expressions>> s_pool;
    std::unique_ptr<Expressions> m_expressions;
};

// Deletes what "\s|　" matches: ASCII white space (space, tab, LF, VT, FF, CR) and the
// full-width space A1 A1. Done by hand because the alternation defeats the regex engine's
// start-character search, making this the slowest step for a long body. A lead byte takes
// the next byte only when that is a valid trail byte, as the regex conversion reads it.
constexpr std::string_view kNoBreakSpace = "\x81\x30\x84\x32";  // U+00A0 in GB18030

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (gbk::IsFourByteGb18030(text.substr(pos))) {
            // A character GBK lacks stays whole; a no-break space (from a UTF-8 article)
            // is a blank like the others.
            if (text.substr(pos, 4) != kNoBreakSpace) out.append(text, pos, 4);
            pos += 4;
            continue;
        }
        if (c >= 0x81 && c <= 0xFE && pos + 1 < text.size()) {
            const auto trail = static_cast<unsigned char>(text[pos + 1]);
            if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
                if (c != 0xA1 || trail != 0xA1) out.append(text, pos, 2);
                pos += 2;
                continue;
            }
        }
        if (c != ' ' && (c < '\t' || c > '\r')) out.push_back(static_cast<char>(c));
        ++pos;
    }
    return out;
}

}  // namespace

std::string PlainText(std::string_view body) {
    std::string text = BreakBeforeBlocks(std::string(gbk::UntilZero(body)));
    text = ShieldComparisons(std::move(text));
    const BorrowedExpressions expressions;
    text = expressions->tags.Replace(text, "");
    text = DecodeHtmlEntities(text);
    text = expressions->links.Replace(text, "");
    return WithoutBlanks(text);
}
