/*
 * Turns query parameters into a Faults record and damages finished answers in the ways a fault
 * asks for. BreakMarkers edits UTF-8 HTML in place, FaultsFromParameters reads each parameter with
 * lenient number and flag parsing, and GarbageBytes makes a reply that cannot begin with a status
 * line.
 */
#include "fault_shaping.h"

#include <cstdlib>

namespace sandbox {
namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again: replacing "a" with "aa" in "aa" gives "aaaa".
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
}

// Removes every piece that starts with `open` and ends with the next `close`.
void RemoveAll(std::string& text, std::string_view open, std::string_view close) {
    // Each pass searches from the start again because the erase shifts the text; an `open` with no
    // `close` after it removes everything to the end.
    for (std::size_t at; (at = text.find(open)) != std::string::npos;) {
        std::size_t end = text.find(close, at + open.size());
        text.erase(at, end == std::string::npos ? std::string::npos : end + close.size() - at);
    }
}

// strtoll stops at the first non-digit and gives 0 when no digit leads, so "250ms" reads as 250
// and "" or "abc" as 0.
std::int64_t Number(std::string_view text) {
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

bool Flag(const NameValues& parameters, std::string_view name) {
    // A name HasValue does not report stays off; any value other than "0", "false" and "no", such
    // as "1" or "yes", turns the flag on.
    if (!HasValue(parameters, name)) return false;
    std::string_view value = FindValue(parameters, name);
    return value != "0" && value != "false" && value != "no";
}

}  // namespace

void BreakMarkers(std::string& html, MarkerFault fault) {
    if (fault == MarkerFault::Missing) {
        ReplaceAll(html, "<title>管理中心", "<title>后台");
        RemoveAll(html, "<input name=\"token\"", "/>");
        RemoveAll(html, "<span class=\"actived\">", "</span>");
        RemoveAll(html, "<div class=\"alert alert-success\">", "</div>");
    } else if (fault == MarkerFault::WrongCase) {
        ReplaceAll(html, "<title>", "<TITLE>");
        ReplaceAll(html, "</title>", "</TITLE>");
        ReplaceAll(html, "</span>", "</SPAN>");
    }
}

Faults FaultsFromParameters(const NameValues& parameters) {
    Faults faults;
    faults.page = FindValue(parameters, "page");
    // Only a given count is written, so the default count in Faults stays when the parameter is
    // absent, while the other numbers fall to 0.
    if (HasValue(parameters, "count"))
        faults.count = static_cast<std::int32_t>(Number(FindValue(parameters, "count")));
    faults.after = static_cast<std::int32_t>(Number(FindValue(parameters, "after")));
    faults.dropConnection = Flag(parameters, "drop");
    faults.dropAfterHandling = Flag(parameters, "drop_after");
    faults.statusAfterHandling =
        static_cast<std::int32_t>(Number(FindValue(parameters, "status_after")));
    faults.lateHandlingMs = static_cast<std::int32_t>(Number(FindValue(parameters, "late")));
    faults.garbage = Flag(parameters, "garbage");
    std::string_view stall = FindValue(parameters, "stall");
    // Any stall value other than "forever" goes through Number, so "2000" asks for a 2000 ms stall
    // and an absent one gives 0.
    faults.stallMs = stall == "forever" ? kStallForever : static_cast<std::int32_t>(Number(stall));
    if (FindValue(parameters, "stall_point") == "mid") faults.stallPoint = StallPoint::MidBody;
    faults.redirectLoop = Flag(parameters, "redirect_loop");
    faults.redirectLocation = FindValue(parameters, "redirect");
    faults.httpStatus = static_cast<std::int32_t>(Number(FindValue(parameters, "status")));
    std::string_view markers = FindValue(parameters, "markers");
    if (markers == "missing") faults.markers = MarkerFault::Missing;
    if (markers == "wrongcase") faults.markers = MarkerFault::WrongCase;
    std::string_view token = FindValue(parameters, "token");
    if (token == "notonlogin") faults.token = TokenFault::NotOnLoginPage;
    if (token == "nowhere") faults.token = TokenFault::Nowhere;
    faults.wrongCharset = Flag(parameters, "wrong_charset");
    faults.hugeBodyBytes = Number(FindValue(parameters, "huge"));
    faults.extraLatencyMs = static_cast<std::int32_t>(Number(FindValue(parameters, "latency")));
    return faults;
}

std::string GarbageBytes() {
    std::string bytes;
    std::uint32_t state = 0x9e3779b9u;
    // A linear congruential step from a fixed seed keeps the high byte of each state, so every
    // call yields the same 4096 bytes.
    for (int i = 0; i < 4096; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes += static_cast<char>(state >> 24);
    }
    bytes[0] = '\x00';  // no status line, whatever the rest looks like
    return bytes;
}

}  // namespace sandbox
