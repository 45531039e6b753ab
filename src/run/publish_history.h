#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/publish_journal.h"
#include "settings/site_config.h"

// What the publish journal knows, for people: one line per attempt, newest first, with the
// site as the site list shows it and the post's address on the site when its id is known.
// Texts are GBK.
struct HistoryEntry {
    std::int64_t attemptId = 0;  // the journal's number of the attempt
    std::string site;            // 域名 + "(" + 用户 + ")"
    std::string domain, user;
    std::string title;
    std::string time;  // when the attempt was sent
    AttemptOutcome outcome = AttemptOutcome::Unknown;
    // "已发布", "未发布", "结果不明"; then "（核对）" when the site was asked, "（手动）" when
    // the user settled it
    std::string outcomeText;
    std::int64_t articleId = 0;
    std::string address;  // "http://" + 域名 + "/?post=" + id, or ""
    std::string path;     // the article file
};

struct HistoryFilter {
    std::optional<JournalSite> site;
    std::string since;  // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"; empty: all
    std::optional<AttemptOutcome> outcome;
};

// The journal beside a settings file: "<folder>/<name>.ini" → "<folder>/<name>.journal.db";
// the run lock likewise "<name>.run.lock". Named from the resolved path (links followed,
// made absolute), so every way of naming one file gives the same two.
std::string JournalPathFor(const std::string& gbkSettingsPath);
std::string RunLockPathFor(const std::string& gbkSettingsPath);

// True for "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS".
bool IsHistoryDate(const std::string& text);

std::vector<HistoryEntry> LoadHistory(const PublishJournal& journal, const HistoryFilter& filter);

// Opens the journal of the settings file for reading and loads its history. No journal
// yet is an empty history; a journal that cannot be read gives false and the reason.
bool ReadHistory(const std::string& gbkSettingsPath, const HistoryFilter& filter,
                 std::vector<HistoryEntry>& entries, std::string& error);
// The same one entry at a time, newest first, in bounded memory; `each` returns false to
// stop.
bool StreamHistory(const std::string& gbkSettingsPath, const HistoryFilter& filter,
                   const std::function<bool(const HistoryEntry&)>& each, std::string& error);

// Where the site's login page moved the last login, as a 域名 to store: what the editor
// and `sites show` offer. Nothing when the journal knows no move for the site as stored.
struct SuggestedAddress {
    std::string domain;  // the 域名 to store
    std::string origin;  // where the login went
    std::string seenAt;
};
std::optional<SuggestedAddress> SuggestedAddressFor(const std::string& gbkSettingsPath,
                                                    const SiteConfig& site);

// The user's word on an attempt the program could not settle (or any other): published,
// not published (its article may be sent again), or forgotten. Refused while a run of the
// settings file is going on.
enum class HandSettlement { Published, NotPublished, Forget };
bool SettleByHand(const std::string& gbkSettingsPath, std::int64_t attemptId,
                  HandSettlement settlement, std::string& error);

// The history window's filters: "全部站点" then 域名 + "(" + 用户 + ")" of each site of
// the list; "全部结果" then the three outcome texts. The filter of the chosen rows (0: all).
std::vector<std::string> HistorySiteCaptions(const SiteList& sites);
std::vector<std::string> HistoryOutcomeCaptions();
HistoryFilter HistoryFilterFor(const SiteList& sites, int siteRow, int outcomeRow);
