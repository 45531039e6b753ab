/*
 * Checks HtmlTagFinder on hand-made pages. FindElement should return the outer or inner text of
 * the n-th start tag that passes the attribute filters, with spaces around "=" tightened unless
 * asked not to be. AttributeValue should read one attribute out of a tag. ForEachStartTag should
 * hand each matching start tag to a callback until the callback returns false. Large and hostile
 * pages check that the search finishes. TightenEqualsSpacing is compared with the regular
 * expression it must match, GBK characters included.
 */
#include "article/html_tag_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "article/regex_wrapper.h"
#include "core/charset.h"

namespace {

// Converts UTF-8 literals to GBK, the encoding the finder works on.
std::string G(std::string_view utf8) {
    return charset::Utf8ToGbk(utf8);
}

// With the eighth argument true, the finder returns the text between the body's start and end
// tags. With the ninth false, "=" tightening stays on.
std::string Body(std::string_view html) {
    HtmlTagFinder finder;
    return finder.FindElement(html, "body", {}, {}, false, false, 0, true, false);
}

TEST(HtmlTagFinder, BodyInnerText) {
    struct Case {
        const char* html;
        const char* inner;
    };
    // Tag names match whole and without regard to case. A missing end tag, a self-closing body and
    // unbalanced nesting give empty. Nested bodies are paired, and a stray end tag before the
    // start is skipped. Only spacing that touches "=" is tightened.
    const Case cases[] = {
        {"<html><BODY class=x>a = b<p>x</p></Body></html>", "a=b<p>x</p>"},
        {"<bodyx>no</bodyx><body>yes</body>", "yes"},
        {"<body>no end tag", ""},
        {"<body", ""},
        {"text <body without close and no tag end", ""},
        {"<body/>after</body>", ""},
        {"<body><body>in</body>out</body>", "<body>in</body>out"},
        {"<body><body>unbalanced</body>", ""},
        {"</body><body>x</body>", "x"},
        {"", ""},
        {"<body>\r\n1 +  1   =\t2\r\n</body>", "\r\n1 +  1=2\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Body(c.html), c.inner) << c.html;
    // Full-width spaces around "=" are tightened too.
    EXPECT_EQ(Body(G("<body>a\u3000=\u3000b</body>")), "a=b");
}

TEST(HtmlTagFinder, OuterTextAndSpacingFlag) {
    HtmlTagFinder finder;
    const std::string html = "<div id = \"a\">x = y</div>";
    // By default the finder gives the outer text, tightened. The last flag keeps the text as
    // written, an unclosed element gives only its start tag, and an empty tag name gives empty.
    EXPECT_EQ(finder.FindElement(html, "div"), "<div id=\"a\">x=y</div>");
    EXPECT_EQ(finder.FindElement(html, "DIV", {}, {}, false, false, 0, false, true), html);
    EXPECT_EQ(finder.FindElement("<div>open", "div"), "<div>");
    EXPECT_EQ(finder.FindElement("<br/>", "br"), "<br/>");
    EXPECT_EQ(finder.FindElement("<div>x</div>", ""), "");
}

TEST(HtmlTagFinder, AttributeFiltersAndOccurrence) {
    HtmlTagFinder finder;
    const std::string form =
        "<form><input type=\"text\" name=\"user\" value=\"u\">"
        "<input type=\"hidden\" name='token' value=\"abc123\" />"
        "<input type=hidden name=other value=zz></form>";
    // A value must match exactly unless the fifth argument allows part of it. The sixth argument
    // requires every filter to match in the same tag.
    const std::string token = "<input type=\"hidden\" name='token' value=\"abc123\" />";
    EXPECT_EQ(finder.FindElement(form, "input", {"name"}, {"token"}), token);
    EXPECT_EQ(finder.FindElement(form, "input", {"name"}, {"tok"}), "");
    EXPECT_EQ(finder.FindElement(form, "input", {"name"}, {"tok"}, true), token);
    EXPECT_EQ(finder.FindElement(form, "input", {"type", "name"}, {"hidden", "user"}, false, true),
              "");
    EXPECT_EQ(finder.FindElement(form, "input", {"type", "name"}, {"hidden", "other"}, false, true),
              "<input type=hidden name=other value=zz>");
    // Without the all-filters flag one met filter is enough.
    EXPECT_EQ(finder.FindElement(form, "input", {"type", "name"}, {"hidden", "user"}),
              "<input type=\"text\" name=\"user\" value=\"u\">");
    // Occurrence counts matching start tags; an empty value asks for presence only.
    EXPECT_EQ(finder.FindElement(form, "input", {"type"}, {"hidden"}, false, false, 2),
              "<input type=hidden name=other value=zz>");
    // Occurrence counts from 1 among matching tags: only two inputs are hidden, so 3 finds none.
    // Only the third input has a value attribute that is unquoted, yet 3 finds it with an empty
    // value.
    EXPECT_EQ(finder.FindElement(form, "input", {"type"}, {"hidden"}, false, false, 3), "");
    EXPECT_EQ(finder.FindElement(form, "input", {"value"}, {""}, false, false, 3),
              "<input type=hidden name=other value=zz>");
    // An attribute that no tag has matches nothing, even with an empty value.
    EXPECT_EQ(finder.FindElement(form, "input", {"missing"}, {""}), "");
}

TEST(HtmlTagFinder, AttributeValue) {
    HtmlTagFinder finder;
    struct Case {
        std::string tag;
        const char* name;
        std::string value;
    };
    // Quotes are dropped, the value is trimmed, and the name matches without regard to case. A
    // missing attribute or an empty quoted value gives empty, and full-width spaces are trimmed
    // too.
    const Case cases[] = {
        {"<input name=\"token\" value=\" abc \">", "value", "abc"},
        {"<input name='token' VALUE='x y'>", "value", "x y"},
        {"<input value=bare name=t>", "value", "bare"},
        {"<input name=t value=last>", "value", "last"},
        {"<input data-value=\"no\">", "value", "no"},  // without the space, as a last resort
        {"<input name=t>", "value", ""},
        {"<input value=\"\">", "value", ""},  // not the two quotes
        {"<input value='' name=x>", "value", ""},
        {G("<input value=\"\u3000值\u3000\">"), "value", G("值")},
    };
    for (const auto& c : cases) EXPECT_EQ(finder.AttributeValue(c.tag, c.name), c.value) << c.tag;
}

TEST(HtmlTagFinder, LargeAndHostilePagesStayLinear) {
    HtmlTagFinder finder;
    // 20 MB page: many paragraphs, spaced "=" signs, a body that closes at the end.
    std::string page = "<html><head></head><body>";
    const std::string paragraph = "<p class = \"c\">" + G("春天 = 花") + "</p>\n";
    while (page.size() < 20u << 20) page += paragraph;
    page += "</body></html>";
    // The page is about 20 MB, which checks that finding and tightening the body finishes.
    const std::string inner = Body(page);
    ASSERT_FALSE(inner.empty());
    EXPECT_EQ(inner.find(" = "), std::string::npos);
    // 13 bytes of tightened start tag, then the first byte of the character, show the GBK bytes
    // kept in order.
    EXPECT_EQ(inner.substr(0, 14), "<p class=\"c\">" + G("春").substr(0, 1));

    // Millions of unterminated and unmatched start tags.
    std::string opens;
    while (opens.size() < 8u << 20) opens += "<input <div ";
    // None of these start tags ends before the final ">", and none has name=x, so the search gives
    // empty.
    EXPECT_EQ(finder.FindElement(opens + ">", "input", {"name"}, {"x"}), "");
    // No ">" at all, so no tag ever ends.
    EXPECT_EQ(finder.FindElement(opens, "div"), "");
    std::string nested;
    while (nested.size() < 8u << 20) nested += "<div>";
    // Millions of opened divs against one end tag never balance, so no inner text is given.
    EXPECT_EQ(finder.FindElement(nested + "</div>", "div", {}, {}, false, false, 0, true), "");
}

// Tightening "=" once went through a regular expression; the hand-written pass must
// give what that expression gives, GBK characters kept whole.
TEST(HtmlTagFinder, TighteningMatchesTheExpressionItReplaced) {
    // At most ten spaces or full-width spaces on each side of "=" are removed. For example, "a",
    // fifteen spaces, "=", fifteen spaces and "b" becomes "a", five spaces, "=", five spaces and
    // "b".
    RegexWrapper reference(G("[\\s\u3000]{0,10}=[\\s\u3000]{0,10}"));
    const std::string wide = G("\u3000");
    const std::string cases[] = {
        "",
        "no equals",
        "a = b",
        "a=b",
        "==",
        " = = ",
        "a" + std::string(15, ' ') + "=" + std::string(15, ' ') + "b",
        "x\t\r\n\v\f=\t\r\n\v\fy",
        "a" + wide + wide + "=" + wide + "b",
        "p" + std::string(12, '\t') + wide + "=",
        G("啊") + wide + "=",           // 啊 ends in A1: the pair after it is the space
        G("啊") + "\xA1=",              // a lone A1 before "=" is no space
        "x\xA1\xA1\xA1=",               // A1 A1 is the space, the last A1 stands alone
        "\xB0\xA1\xA1 = " + wide,       // 啊, then a lone A1
        "\x81\x30\x81\x30 = \x81\x30",  // four-byte characters, a cut one at the end
        "=" + std::string(25, ' ') + "=" + wide,
        wide + wide + wide + wide + wide + wide + wide + wide + wide + wide + wide + wide + "=",
    };
    // Each text must tighten exactly as the expression replaces it.
    for (const std::string& text : cases)
        EXPECT_EQ(TightenEqualsSpacing(text), reference.Replace(text, "=")) << text;
}

TEST(HtmlTagFinder, EachStartTagInOneWalk) {
    HtmlTagFinder finder;
    const std::string form =
        "<form><input type=\"submit\" name=\"a\"><INPUT type = 'submit' name=b />"
        "<input type=\"hidden\" name=\"h\"><inputx type=\"submit\"><input type=submit name=c>"
        "</input></form>";
    std::vector<std::string> seen;
    // The callback is called once for each matching start tag, in page order. "inputx" is not an
    // input, and the hidden input fails the filter.
    finder.ForEachStartTag(form, "input", {"type"}, {"submit"}, [&](const std::string& tag) {
        seen.push_back(finder.AttributeValue(tag, "name"));
        return true;
    });
    // Filters read the tag as written: "type = 'submit'" is no type=submit.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
    seen.clear();
    finder.ForEachStartTag(form, "input", {}, {}, [&](const std::string& tag) {
        seen.push_back(tag);
        // The callback returns false once two tags have been collected, which ends the walk. The
        // tags come out tightened.
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"<input type=\"submit\" name=\"a\">",
                                              "<INPUT type='submit' name=b />"}));
    // Each start tag is the one FindElement gives for that occurrence.
    std::string page = "<form>";
    // There are 300 matching tags, each with spaces around the "=" of its name.
    for (int i = 0; i < 300; ++i) page += "<input type=submit name = s" + std::to_string(i) + ">";
    page += "</input></form>";
    std::int32_t n = 0;
    finder.ForEachStartTag(page, "input", {"type"}, {"submit"}, [&](const std::string& tag) {
        ++n;
        const std::string element =
            finder.FindElement(page, "input", {"type"}, {"submit"}, false, false, n);
        // The start tag the walk gives equals FindElement's element up to its first ">", for the
        // same occurrence number n.
        EXPECT_EQ(tag, element.substr(0, element.find('>') + 1));
        return true;
    });
    // The walk visited all 300 tags, one call each.
    EXPECT_EQ(n, 300);
}

}  // namespace
