#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/site_config.h"

// The two ways of listing a site's article folder (文章目录) under its file filter
// (文件过滤). Both list only files directly inside the folder, each as the folder with one
// trailing separator followed by the file name (GBK), in the order the file system
// enumerates them; a name that GBK cannot represent is skipped.
enum class ScanVariant { PatternScan, FindFileScan };

// The folder and filter a scan went by, for the messages about it: the site's own record
// is never written, since a site job scans on its worker thread while the window's
// thread may read that record.
struct ScanSource {
    std::string folder;  // FindFileScan: completed with its trailing separator
    std::string filter;  // an empty filter defaulted
};

// One pass over the folder; the filter is "*"/"*.*" (every file), "*.ext" (by extension,
// ignoring ASCII case) or a wildcard pattern with "|" alternatives ("?" matches zero or
// one character). An empty filter means "*"; the folder is reported as given.
std::vector<std::string> PatternScan(const SiteConfig& site, ScanSource* used = nullptr);

// One pass per "|"-separated filter item, so a file matching two items is listed twice;
// "*" matches any run of characters and "?" exactly one, ignoring ASCII case. An empty
// filter means "*.*"; the folder is reported completed.
std::vector<std::string> FindFileScan(const SiteConfig& site, ScanSource* used = nullptr);

// The scan of the given variant.
std::vector<std::string> ScanArticles(const SiteConfig& site, ScanVariant variant,
                                      ScanSource* used = nullptr);

// Whole-name wildcard match ("*" any run, "?" exactly one character, ASCII case ignored;
// "*.*" is every name, as the system's own file search has it).
bool WildcardMatches(std::string_view pattern, std::string_view name);
