/*
 * Reads a site list file into SiteOptions records, one per line. LoadSiteConfig skips a leading
 * UTF-8 byte order mark on the first line, blank lines and lines starting with '#', and passes
 * every other line to ParseSiteLine. ParseSiteLine splits the line on '|', resets the record,
 * normalises the prefix and charset, then hands the categories field to ParseCategoryList and the
 * options field to ParseSiteOptions. The first failure stops loading, and its message is prefixed
 * with the path and line number.
 */
#include "sandbox_config.h"

#include <charconv>
#include <cstdio>
#include <fstream>

namespace sandbox {
namespace {

// Always returns at least one part: "" gives {""}, "a,,b" gives {"a","","b"} and "a," gives
// {"a",""}. The parts are views into text, so they are valid only while the caller's buffer lives.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Succeeds only when the whole text is one int32 in range. Empty text, "+5", " 5" and "5x" all
// fail; a leading '-' is accepted.
bool ToInt(std::string_view text, std::int32_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Works on ASCII only: A to Z move up 32 to a to z, and every other byte, including UTF-8
// sequences, is kept as is.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

// Options apply in order onto the same record, so a later option overwrites an earlier value.
// Matching uses the lowercased word, but code= and api= take their value from the original text
// and keep its case, while canonical= and bloghost= store the value lowercased. Empty options, as
// in "pro,,silent", are ignored.
bool ParseSiteOptions(std::string_view text, SiteOptions& site, std::string& error) {
    for (std::string_view option : Split(text, ',')) {
        const std::string word = Lower(option);
        if (word == "pro") {
            site.pro = true;
        } else if (word == "captcha") {
            site.pro = site.loginCaptcha = true;
        } else if (word == "imgcode") {
            site.loginCaptcha = true;
        } else if (word.starts_with("code=")) {
            site.pro = true;
            site.loginCode = std::string(option.substr(5));
        } else if (word.starts_with("canonical=")) {
            site.canonicalHost = word.substr(10);
        } else if (word.starts_with("bloghost=")) {
            site.pro = true;
            site.blogHost = word.substr(9);
        } else if (word == "silent") {
            site.silentNotices = true;
        } else if (word.starts_with("pro-")) {
            std::int32_t major = 0, minor = 0, patch = 0;
            if (std::sscanf(word.c_str() + 4, "%d.%d.%d", &major, &minor, &patch) != 3) {
                error = "a pro release is written pro-2.6.27";
                return false;
            }
            site.pro = true;
            // pro-2.6.27 gives 2*10000 + 6*100 + 27 = 20627.
            site.proRelease = major * 10000 + minor * 100 + patch;
        } else if (word.starts_with("emlog-")) {
            std::int32_t major = 0, minor = 0, patch = 0;
            if (std::sscanf(word.c_str() + 6, "%d.%d.%d", &major, &minor, &patch) != 3 ||
                major != 5) {
                error = "an older 5.x release is written emlog-5.0.1";
                return false;
            }
            // Only major version 5 is accepted, so emlog-5.0.1 gives 50001.
            site.classicRelease = major * 10000 + minor * 100 + patch;
        } else if (word.starts_with("licence=")) {
            // licence=0 is accepted here, while uid= below must be positive.
            if (!ToInt(word.substr(8), site.licenceEvery) || site.licenceEvery < 0) {
                error = "licence= takes every how many requests";
                return false;
            }
        } else if (word.starts_with("uid=")) {
            if (!ToInt(word.substr(4), site.userId) || site.userId <= 0) {
                error = "uid= takes a user id";
                return false;
            }
        } else if (word.starts_with("daily=")) {
            if (!ToInt(word.substr(6), site.dailyLimit) || site.dailyLimit < 0) {
                error = "daily= takes a number of articles";
                return false;
            }
        } else if (word.starts_with("api=")) {
            site.pro = true;
            site.apiKey = std::string(option.substr(4));
        } else if (word == "writer") {
            site.pro = site.writer = true;
        } else if (word == "review") {
            site.review = true;
        } else if (word == "uneditable") {
            site.pro = site.uneditable = true;
        } else if (word == "english") {
            site.pro = site.english = true;
        } else if (!word.empty()) {
            error =
                "options are pro, pro-X.Y.Z, emlog-5.X.Y, captcha, imgcode, code=X, "
                "canonical=HOST, bloghost=HOST, api=KEY, writer, english, uid=N, daily=N, "
                "licence=N, review, uneditable and silent, separated by ','";
            return false;
        }
    }
    // Checked after every option is applied, against the charset ParseSiteLine already set from
    // field four, so "pro" on a gbk line fails whatever order the options come in.
    if (site.pro && site.charset != SiteCharset::Utf8) {
        error = "an emlog pro site is utf-8";
        return false;
    }
    return true;
}

}  // namespace

// An empty text gives an empty list. On failure the list keeps the entries parsed before the bad
// one. Each entry needs a positive id and a non-empty name, with an optional third integer parent.
bool ParseCategoryList(std::string_view text, std::vector<SandboxCategory>& categories) {
    categories.clear();
    if (text.empty()) return true;
    for (std::string_view entry : Split(text, ',')) {
        std::vector<std::string_view> parts = Split(entry, ':');
        SandboxCategory category;
        if (parts.size() < 2 || parts.size() > 3 || !ToInt(parts[0], category.id) ||
            category.id <= 0 || parts[1].empty() ||
            (parts.size() == 3 && !ToInt(parts[2], category.parent))) {
            return false;
        }
        category.name = parts[1];
        categories.push_back(std::move(category));
    }
    return true;
}

bool ParseSiteLine(std::string_view line, SiteOptions& site, std::string& error) {
    // Strips the CR of a CRLF line, since the file is read in binary mode.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields = Split(line, '|');
    // Because fields are split on '|', a password or blog name can't contain '|'.
    if (fields.size() < 5 || fields.size() > 8) {
        error =
            "expected prefix|user|password|charset|blog name[|admin folder[|categories"
            "[|options]]]";
        return false;
    }
    // Reset first, so a reused record carries nothing over from an earlier line.
    site = SiteOptions();
    // Both "" and "/" mean the root site, and "/blog1/" becomes "blog1".
    site.prefix = fields[0] == "/" ? "" : std::string(fields[0]);
    while (!site.prefix.empty() && site.prefix.front() == '/') site.prefix.erase(0, 1);
    while (!site.prefix.empty() && site.prefix.back() == '/') site.prefix.pop_back();
    site.user = fields[1];
    site.password = fields[2];
    std::string charset = Lower(fields[3]);
    if (charset == "utf-8" || charset == "utf8") {
        site.charset = SiteCharset::Utf8;
    } else if (charset == "gbk" || charset == "gb2312") {
        site.charset = SiteCharset::Gbk;
    } else {
        error = "charset must be utf-8 or gbk";
        return false;
    }
    site.blogName = fields[4];
    // An empty sixth field leaves adminDir at its reset value.
    if (fields.size() > 5 && !fields[5].empty()) site.adminDir = fields[5];
    // An empty categories field parses to no categories and succeeds.
    if (fields.size() > 6 && !ParseCategoryList(fields[6], site.categories)) {
        error = "categories must be sid:name:parent, separated by ','";
        return false;
    }
    // ParseSiteOptions writes its own message into error.
    if (fields.size() > 7 && !ParseSiteOptions(fields[7], site, error)) return false;
    return true;
}

// Appends to sites without clearing it, so sites loaded before a failing line stay in the vector.
bool LoadSiteConfig(const std::string& path, std::vector<SiteOptions>& sites, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string_view text = line;
        if (number == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        // A lone "\r" from a CRLF file counts as blank. A line of spaces is not blank: it reaches
        // ParseSiteLine and fails for having too few fields.
        if (text.empty() || text == "\r" || text.front() == '#') continue;
        SiteOptions site;
        if (!ParseSiteLine(text, site, error)) {
            // Produces, for example, "sites.txt:3: charset must be utf-8 or gbk".
            error = path + ":" + std::to_string(number) + ": " + error;
            return false;
        }
        sites.push_back(std::move(site));
    }
    return true;
}

}  // namespace sandbox
