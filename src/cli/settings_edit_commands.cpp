// settings init: the settings file as the program's first start and exit leave it.
// settings set KEY=VALUE…: the run settings of 基本配置.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/key_values.h"
#include "cli/settings_edit.h"
#include "core/charset.h"
#include "core/platform/files.h"
#include "settings/basic_settings.h"
#include "settings/settings_file.h"

namespace {

// Keys and section names are compared and written in GBK, so the UTF-8 literals are converted
// before use.
std::string G(const char* utf8) {
    return charset::Utf8ToGbk(utf8);
}

// Refuses an existing file; otherwise it opens with true and saves with a writer that adds
// nothing, so the file holds only what Open and Save put there.
int SettingsInit(CliContext& context) {
    if (platform::FileExists(context.settingsPath))
        return CliRefuse("settings init: the settings file exists already, left as it is: " +
                         charset::GbkToUtf8(context.settingsPath));
    SettingsEdit file(context);
    int exitCode = 0;
    if (!file.Open(true, exitCode)) return exitCode;
    if (!file.Save([](ConfigStore&) { return true; }, exitCode)) return exitCode;
    return 0;
}

// Chooses both how a value is checked and what the help and error text say it takes.
enum class BasicType { Logical, Whole, Real };

// Logical entries set flag and leave text null, while Whole and Real entries set text and leave
// flag null; SettingsSet and its echo pick the member by testing flag, so each entry must set
// exactly one.
struct BasicKey {
    const char* key;  // UTF-8
    BasicType type;
    bool BasicSettings::*flag = nullptr;
    std::string BasicSettings::*text = nullptr;
};

// The run settings the command line may set; 导入路径 and 导出路径 belong to the dialogs.
const std::vector<BasicKey>& BasicKeys() {
    // Order matters: SettingsSet takes entries 0 and 2 as the two run modes, and the echo prints
    // keys in this order.
    static const std::vector<BasicKey> keys = {
        {"同步循环", BasicType::Logical, &BasicSettings::同步循环},
        {"循环间隔秒", BasicType::Real, nullptr, &BasicSettings::循环间隔秒},
        {"先后独立", BasicType::Logical, &BasicSettings::先后独立},
        {"同时站点数", BasicType::Whole, nullptr, &BasicSettings::同时站点数},
        {"启用全局更新数量", BasicType::Logical, &BasicSettings::启用全局更新数量},
        {"全局更新数量", BasicType::Whole, nullptr, &BasicSettings::全局更新数量},
        {"选择框完成关机", BasicType::Logical, &BasicSettings::选择框完成关机},
        {"选择框失败时重复尝试", BasicType::Logical, &BasicSettings::选择框失败时重复尝试},
        {"自动开启计划任务", BasicType::Logical, &BasicSettings::自动开启计划任务},
        {"发布记录保留天数", BasicType::Whole, nullptr, &BasicSettings::发布记录保留天数},
    };
    return keys;
}

// Used both in KeysHelp and in the error for a bad value; the trailing return covers an enum value
// outside the three cases.
std::string Takes(BasicType type) {
    switch (type) {
        case BasicType::Logical:
            return "真/假 or true/false";
        case BasicType::Whole:
            return "a whole number";
        case BasicType::Real:
            return "a number of seconds such as 0.5";
    }
    return "";
}

std::string KeysHelp() {
    std::string out = "KEY=VALUE sets a run setting of 基本配置:\n";
    for (const auto& key : BasicKeys())
        out += std::string("  ") + key.key + ": " + Takes(key.type) + "\n";
    out +=
        "同步循环 and 先后独立 are the two run modes, as the window's two radio buttons: "
        "setting one sets the other to the opposite.\n";
    return out;
}

// key points into the static table, so keys are told apart by pointer; text holds the value as
// typed and flag the parsed logical value.
struct Assignment {
    const BasicKey* key;
    std::string text;  // GBK
    bool flag = false;
};

// The loop runs to the end even after a match so that names lists every key for the error, e.g.
// "unknown key …; the keys are 同步循环, 循环间隔秒, …".
bool ParseAssignment(const std::string& arg, Assignment& out, std::string& error) {
    std::string key, value;
    if (!SplitKeyValue(arg, key, value, error)) return false;
    const BasicKey* found = nullptr;
    std::string names;
    for (const auto& entry : BasicKeys()) {
        if (G(entry.key) == key) found = &entry;
        names += (names.empty() ? "" : ", ") + std::string(entry.key);
    }
    if (!found) {
        error = "unknown key " + Quoted(key) + "; the keys are " + names;
        return false;
    }
    // Whole and Real values are only checked here, then kept and saved as the typed text, e.g. 0.5
    // for 循环间隔秒.
    out = {found, value, false};
    bool ok = false;
    switch (found->type) {
        case BasicType::Logical:
            if (const auto flag = ParseLogical(value)) {
                out.flag = *flag;
                ok = true;
            }
            break;
        case BasicType::Whole:
            ok = IsWholeNumber(value);
            break;
        case BasicType::Real:
            ok = IsRealNumber(value, false);
            break;
    }
    if (!ok)
        error = std::string(found->key) + " takes " + Takes(found->type) + ", not " + Quoted(value);
    return ok;
}

// Every argument is parsed and checked before the file is opened, so a single bad pair leaves the
// file unchanged.
int SettingsSet(CliContext& context, const std::vector<std::string>& args) {
    const std::string words = "settings set";
    std::vector<Assignment> assignments;
    const BasicKey& sync = BasicKeys()[0];
    const BasicKey& independent = BasicKeys()[2];
    const Assignment* mode = nullptr;
    for (const auto& arg : args) {
        Assignment assignment;
        std::string error;
        if (!ParseAssignment(arg, assignment, error)) return CliFail(words + ": " + error);
        assignments.push_back(assignment);
    }
    // Both radio buttons given: they must name the same mode.
    for (const auto& a : assignments) {
        if (a.key != &sync && a.key != &independent) continue;
        // Each mode pair becomes one answer to whether 同步循环 is on: 同步循环=真 gives true and 先后独立=真
        // gives false, so 同步循环=真 with 先后独立=假 agree, while with 先后独立=真 they contradict.
        const bool syncMode = a.key == &sync ? a.flag : !a.flag;
        if (mode && syncMode != (mode->key == &sync ? mode->flag : !mode->flag))
            return CliFail(words +
                           ": 同步循环 and 先后独立 are one choice of run mode; these values "
                           "contradict each other");
        // mode ends as the last mode pair; the echo below only needs to know that one was given.
        mode = &a;
    }

    SettingsEdit file(context);
    int exitCode = 0;
    if (!file.Open(true, exitCode)) return exitCode;
    BasicSettings settings;
    // Current values are loaded first, so keys not named keep what the file holds.
    LoadBasicSettings(file.Store(), settings);
    // Applied in argument order, so a repeated key keeps its last value; a mode pair also sets the
    // other mode to the opposite.
    for (const auto& a : assignments) {
        if (a.key->flag)
            settings.*(a.key->flag) = a.flag;
        else
            settings.*(a.key->text) = a.text;
        if (a.key == &sync) settings.先后独立 = !a.flag;
        if (a.key == &independent) settings.同步循环 = !a.flag;
    }
    static const std::string section = G("基本配置");
    static const std::string schedulerKey = G("自动开启计划任务");
    bool schedulerGiven = false;
    // True when any pair names 自动开启计划任务, compared by GBK name.
    for (const auto& a : assignments)
        schedulerGiven = schedulerGiven || G(a.key->key) == schedulerKey;
    const bool saved = file.Save(
        [&](ConfigStore& store) {
            bool ok = SaveBasicSettings(store, settings);
            // The scheduler writes its check box itself, whenever it is clicked.
            if (schedulerGiven) {
                store.SelectSection(section);
                // The write sits left of && so it runs even when SaveBasicSettings failed; either
                // failure makes Save fail.
                ok = store.WriteLogical(schedulerKey, settings.自动开启计划任务) && ok;
            }
            return ok;
        },
        exitCode);
    // On failure exitCode holds what Save set.
    if (!saved) return exitCode;
    static const std::string yes = G("真");
    static const std::string no = G("假");
    for (const auto& key : BasicKeys()) {
        bool given = false;
        for (const auto& a : assignments) given = given || a.key == &key;
        // Both mode keys print when either was given, since one sets the other: 先后独立=假 alone
        // prints 同步循环=真 and 先后独立=假.
        given = given || (mode && (&key == &sync || &key == &independent));
        if (!given) continue;
        PrintGbkLine(G(key.key) + "=" +
                     (key.flag ? (settings.*(key.flag) ? yes : no) : settings.*(key.text)));
    }
    return 0;
}

const CliCommand kInit("settings init",
                       "create the settings file as the program's first start and exit would "
                       "(never over an existing one)",
                       [](CLI::App&) -> CliHandler { return SettingsInit; });

const CliCommand kSet(
    "settings set", "change run settings of 基本配置", [](CLI::App& app) -> CliHandler {
        auto args = std::make_shared<std::vector<std::string>>();
        // Shared with the handler, which reads the pairs once parsing has filled them; required,
        // so at least one pair is given.
        app.add_option("KEY=VALUE", *args, "run settings, see below")->type_name("")->required();
        app.footer([] {
            return KeysHelp() +
                   "A missing settings file is created first, as the program's first start "
                   "would.\n";
        });
        return [args](CliContext& context) { return SettingsSet(context, *args); };
    });

}  // namespace
