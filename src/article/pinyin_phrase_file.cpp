/*
 * Reads, checks and holds the optional pinyin phrase list that ToPinyin's phrase index is built
 * from. ParsePinyinPhraseFile checks a whole UTF-8 file line by line. It either returns the
 * phrases in GBK with their readings, or writes one error and returns nothing. A mutex-guarded
 * State holds the decision, the file's description and the current index. The first query searches
 * the candidate paths once; an explicit load or unload marks the choice decided, so that search
 * never runs afterwards.
 */
#include "article/pinyin_phrase_file.h"

#include <charconv>
#include <mutex>
#include <set>

#include "article/pinyin_phrase_index.h"
#include "article/pinyin_table.h"
#include "core/charset.h"
#include "core/platform/files.h"
#include "core/platform/paths.h"

namespace {

// Far above any real list (the one shipped is well under 1 MiB): a wrong file named so
// is refused before it is read whole.
constexpr std::size_t kMaxFileBytes = std::size_t(16) << 20;
constexpr std::size_t kLongestSyllable = 6;  // zhuang, chuang, shuang

// "" when the readings are n syllables of lower-case ASCII letters; else what is wrong.
std::string CheckReadings(std::string_view readings, std::size_t n) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = readings.find(' ', start);
        // With no further space, space - start is huge and substr stops at the end. A doubled,
        // leading or trailing space gives an empty syllable: "zhong guo" with n = 2 passes, "zhong
        // guo" fails.
        const std::string_view syllable = readings.substr(start, space - start);
        if (syllable.empty() || syllable.size() > kLongestSyllable)
            return "a syllable is empty or too long";
        for (char c : syllable)
            if (c < 'a' || c > 'z') return "a syllable is not lower-case ASCII letters";
        ++count;
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    if (count != n)
        return std::to_string(n) + " characters but " + std::to_string(count) + " syllables";
    return {};
}

// The "N" of the end line "# end: N phrases"; std::nullopt for any other line.
std::optional<std::size_t> EndLineCount(std::string_view line) {
    constexpr std::string_view prefix = "# end: ", suffix = " phrases";
    if (!line.starts_with(prefix) || !line.ends_with(suffix)) return std::nullopt;
    const std::string_view number =
        line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    // The whole number must parse: "# end: 12 phrases" gives 12, while "# end: 12a phrases" gives
    // nullopt and the line counts as a plain comment.
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return n;
}

struct State {
    std::mutex mutex;
    bool decided = false;  // a file was looked for, loaded or unloaded
    PinyinPhraseFileState file;
    std::shared_ptr<const PinyinPhraseIndex> index;
};

State& Shared() {
    static State state;
    return state;
}

std::shared_ptr<const PinyinPhraseIndex> CompiledInOnly() {
    static const auto index = std::make_shared<const PinyinPhraseIndex>();
    return index;
}

// Under the state's lock.
void LoadLocked(State& state, std::string_view gbkPath) {
    state.decided = true;
    state.file = {std::string(gbkPath), 0, {}};
    // The default index is set before reading, so any failure below leaves lookups on it, with
    // state.file.error saying why.
    state.index = CompiledInOnly();
    const auto bytes = platform::ReadWholeFile(gbkPath, kMaxFileBytes);
    if (!bytes) {
        state.file.error = platform::FileExists(gbkPath)
                               ? "cannot be read, or is larger than 16 MiB"
                               : "no such file";
        return;
    }
    // The parser writes its error straight into state.file.error; a failed parse leaves phrases at
    // 0.
    auto phrases = ParsePinyinPhraseFile(*bytes, &state.file.error);
    if (!phrases) return;
    state.file.phrases = phrases->size();
    state.index = std::make_shared<const PinyinPhraseIndex>(std::move(*phrases));
}

void DecideLocked(State& state) {
    if (state.decided) return;
    state.decided = true;
    state.index = CompiledInOnly();
    // Candidates are tried in order, and only the first that exists is loaded; if it fails to
    // parse, the later ones are not tried.
    for (const std::string& path : PinyinPhraseFileCandidates(platform::ProgramFolder())) {
        if (platform::FileExists(path)) {
            LoadLocked(state, path);
            return;
        }
    }
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> ParsePinyinPhraseFile(
    std::string_view utf8, std::string* error) {
    // error must not be null. Whole-file errors pass lineNumber 0 and get no "line N: " prefix.
    auto fail = [&](std::size_t lineNumber, const std::string& why) {
        *error = lineNumber ? "line " + std::to_string(lineNumber) + ": " + why : why;
        return std::nullopt;
    };
    std::vector<std::pair<std::string, std::string>> phrases;
    std::set<std::string> seen;
    std::optional<std::size_t> endCount;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < utf8.size()) {
        const std::size_t lf = utf8.find('\n', start);
        std::string_view line = utf8.substr(start, lf - start);
        start = lf == std::string_view::npos ? utf8.size() : lf + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNumber == 1) {
            if (line != kPinyinPhraseFileHeader)
                return fail(0, "not a pinyin phrase file (its first line is not \"" +
                                   std::string(kPinyinPhraseFileHeader) + "\")");
            continue;
        }
        // After the end line only blank lines may follow, so no phrase can slip past its count.
        if (endCount) {
            if (!line.empty()) return fail(lineNumber, "text after the end line");
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == '#') {
            // A '#' line that is not an end line leaves endCount empty and is skipped as a
            // comment. The end line must count exactly the phrases read above it.
            endCount = EndLineCount(line);
            if (endCount && *endCount != phrases.size())
                return fail(lineNumber, "the end line counts " + std::to_string(*endCount) +
                                            " phrases, the file has " +
                                            std::to_string(phrases.size()));
            continue;
        }
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            return fail(lineNumber, "a phrase without its syllables");
        const auto text = charset::Utf8ToGbkStrict(line.substr(0, space));
        if (!text) return fail(lineNumber, "the phrase is not UTF-8 or has characters outside GBK");
        // At least four GBK bytes, that is two double-byte characters; an odd byte count fails the
        // check below.
        if (text->size() < 4) return fail(lineNumber, "a phrase is two characters or more");
        for (std::size_t i = 0; i < text->size(); i += 2) {
            if (i + 1 >= text->size() || !IsGb2312Hanzi(static_cast<unsigned char>((*text)[i]),
                                                        static_cast<unsigned char>((*text)[i + 1])))
                return fail(lineNumber, "the phrase has a character that is no GB2312 hanzi");
        }
        const std::string_view readings = line.substr(space + 1);
        // GB2312 hanzi take two bytes each, so half the byte count is the character count: "中国
        // zhong guo" has 4 bytes and needs 2 syllables.
        const std::string wrong = CheckReadings(readings, text->size() / 2);
        if (!wrong.empty()) return fail(lineNumber, wrong);
        // Duplicates are judged by their GBK text, so the same phrase with other readings is still
        // refused.
        if (!seen.insert(*text).second) return fail(lineNumber, "the phrase is there twice");
        phrases.emplace_back(std::move(*text), std::string(readings));
    }
    // lineNumber is 0 only for empty input; a file with just its header fails below for lack of an
    // end line.
    if (lineNumber == 0) return fail(0, "the file is empty");
    if (!endCount) return fail(0, "cut short: no end line \"# end: N phrases\"");
    return phrases;
}

PinyinPhraseFileState LoadPinyinPhraseFile(std::string_view gbkPath) {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    // Explicit loads replace the automatic choice even when they fail.
    LoadLocked(state, gbkPath);
    return state.file;
}

void UnloadPinyinPhraseFile() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    // Marking the state decided stops a later query from searching for a file again.
    state.decided = true;
    state.file = {};
    state.index = CompiledInOnly();
}

std::vector<std::string> PinyinPhraseFileCandidates(std::string_view programFolder) {
    const std::string name(kPinyinPhraseFileName);
    std::string share = platform::JoinPath(platform::ParentFolder(programFolder), "share");
    share = platform::JoinPath(share, "qingluan");
    return {platform::JoinPath(programFolder, name), platform::JoinPath(share, name)};
}

PinyinPhraseFileState PinyinPhraseFile() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    DecideLocked(state);
    return state.file;
}

// Copied out under the lock; the first call here or in PinyinPhraseFile runs the one-time search.
std::shared_ptr<const PinyinPhraseIndex> CurrentPinyinPhrases() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    DecideLocked(state);
    return state.index;
}
