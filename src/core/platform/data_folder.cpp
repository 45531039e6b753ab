#include "core/platform/data_folder.h"

#include "core/platform/files.h"
#include "core/platform/paths.h"

namespace platform {

std::string DefaultDataFolder(std::string_view settingsFileName) {
    return DefaultDataFolderFor(ProgramFolder(), settingsFileName);
}

// Beside the program when it holds the settings already in a folder no one else can
// change, or is a copy the user unpacked (or installed for themselves) in a folder of
// their own; else the user's own data folder.
std::string DefaultDataFolderFor(std::string_view programFolder,
                                 std::string_view settingsFileName) {
    const std::string program(programFolder);
    const std::filesystem::path native = NativePath(program);
    if ((FileExists(JoinPath(program, settingsFileName)) && data_folder::KeptFromOthers(native)) ||
        (!data_folder::IsSystemProgramFolder(native) && data_folder::IsUsersOwn(native)))
        return program;
    const std::filesystem::path folder = data_folder::UserFolder();
    if (folder.empty()) return program;
    const auto gbk = GbkPath(folder);
    return gbk ? *gbk : program;
}

}  // namespace platform
