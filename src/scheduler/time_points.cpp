/*
 * Reads, writes and merges the scheduler's list of time points, kept one per line as text, value
 * and check mark joined by "||". ParseTimePoints cuts the bytes into lines and ParseLine splits
 * each into at most three fields. FormatTimePoints writes the same form back with CR LF ends, and
 * the two file functions wrap these around a whole-file read and an atomic replace.
 * MergeTimePoints uses the multiset difference Without to lay one writer's changes onto the file's
 * current list. SecondOfDay turns an entry's text into a second of the day.
 */
#include "scheduler/time_points.h"

#include <algorithm>

#include "core/charset.h"
#include "core/number_text.h"
#include "core/platform/atomic_file.h"
#include "core/platform/files.h"
#include "core/platform/paths.h"

namespace {

const std::string& FileName() {
    static const std::string name = charset::Utf8ToGbk("时间点.计划任务");
    return name;
}
const std::string& Yes() {
    static const std::string text = charset::Utf8ToGbk("真");
    return text;
}
const std::string& No() {
    static const std::string text = charset::Utf8ToGbk("假");
    return text;
}

// At most two separators are split off, so "a||1||x||y" gives text "a", value 1 and third field
// "x||y", which counts as ticked because it is not exactly the untick text; a line with no
// separator leaves the last field empty, which is ticked too.
TimePoint ParseLine(std::string_view line) {
    std::string_view fields[3];
    std::size_t count = 0;
    while (count < 2) {
        const auto bar = line.find("||");
        if (bar == std::string_view::npos) break;
        fields[count++] = line.substr(0, bar);
        line.remove_prefix(bar + 2);
    }
    // The rest after the last separator taken goes into the next slot; count is at most 2 here, so
    // it fits the array.
    fields[count] = line;
    TimePoint entry;
    entry.text = std::string(fields[0]);
    entry.value = TextToInt(fields[1]);
    entry.ticked = fields[2] != No();
    return entry;
}

// Digits of one field of a time of day: one or two, nothing else.
std::optional<std::int32_t> Field(std::string_view text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string TimePointFilePath() {
    return platform::JoinPath(platform::DataFolder(), FileName());
}

TimePointList ParseTimePoints(std::string_view bytes) {
    TimePointList entries;
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // With no LF left the whole rest is consumed, so a last line without a line end still ends
        // the loop.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // Only one CR before the LF is dropped.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines, including one holding only a CR, give no entry.
        if (!line.empty()) entries.push_back(ParseLine(line));
    }
    return entries;
}

std::string FormatTimePoints(const TimePointList& entries) {
    std::string out;
    for (const TimePoint& entry : entries) {
        out += entry.text;
        out += "||";
        out += std::to_string(entry.value);
        out += "||";
        out += entry.ticked ? Yes() : No();
        out += "\r\n";
    }
    return out;
}

TimePointList ReadTimePointFile(const std::string& gbkPath) {
    // The read is capped at 16 MiB (1 << 24 bytes).
    const auto bytes = platform::ReadWholeFile(gbkPath, std::size_t(1) << 24);
    return bytes ? ParseTimePoints(*bytes) : TimePointList{};
}

bool WriteTimePointFile(const std::string& gbkPath, const TimePointList& entries,
                        std::string* error) {
    return platform::ReplaceFileAtomically(gbkPath, FormatTimePoints(entries), error);
}

namespace {

// The entries of `from` that `minus` lacks, each copy counted: multiset difference in
// the order of `from`.
TimePointList Without(const TimePointList& from, TimePointList minus) {
    TimePointList out;
    for (const TimePoint& entry : from) {
        // minus is a copy, so each match removes one copy from it alone: from [A, A] minus [A]
        // leaves [A].
        const auto hit = std::find(minus.begin(), minus.end(), entry);
        if (hit != minus.end())
            minus.erase(hit);
        else
            out.push_back(entry);
    }
    return out;
}

}  // namespace

TimePointList MergeTimePoints(const TimePointList& base, const TimePointList& mine,
                              const TimePointList& theirs) {
    // The i-th removed entry is paired with the i-th added one and treated as an edit: base [A,
    // B], mine [A, B'], theirs [C, A, B] gives removed [B], added [B'], and B is replaced in
    // place, giving [C, A, B'].
    const TimePointList removed = Without(base, mine);
    const TimePointList added = Without(mine, base);
    TimePointList merged = theirs;
    for (std::size_t i = 0; i < std::max(removed.size(), added.size()); ++i) {
        auto hit = merged.end();
        if (i < removed.size()) hit = std::find(merged.begin(), merged.end(), removed[i]);
        // Removals beyond the added count are plain deletes; one theirs no longer has is skipped.
        if (i >= added.size()) {
            if (hit != merged.end()) merged.erase(hit);
        } else if (hit != merged.end()) {
            *hit = added[i];  // an edit (or a tick) keeps the entry's place
        } else if (std::find(merged.begin(), merged.end(), added[i]) == merged.end()) {
            merged.push_back(added[i]);
        }
    }
    return merged;
}

std::optional<std::int32_t> SecondOfDay(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::optional<std::int32_t> parts[3];
    std::size_t count = 0;
    for (;;) {
        // A fourth field, as in "1:2:3:4", rejects the text.
        if (count == 3) return std::nullopt;
        const auto colon = text.find(':');
        // With no colon, substr takes the rest; an empty field, as in "8::00", fails Field.
        parts[count] = Field(text.substr(0, colon));
        if (!parts[count++]) return std::nullopt;
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    // A lone number such as "8" is not a time.
    if (count < 2) return std::nullopt;
    const std::int32_t hour = *parts[0], minute = *parts[1], second = count == 3 ? *parts[2] : 0;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // "8:30:05" gives 8 * 3600 + 30 * 60 + 5 = 30605.
    return hour * 3600 + minute * 60 + second;
}
