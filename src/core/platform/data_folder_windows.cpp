#include "core/platform/paths.h"

namespace platform {

// The folder a Windows user unpacked the program into is the user's own: the settings
// stay beside the program.
std::string DefaultDataFolder(std::string_view settingsFileName) {
    return DefaultDataFolderFor(ProgramFolder(), settingsFileName);
}

std::string DefaultDataFolderFor(std::string_view programFolder,
                                 std::string_view settingsFileName) {
    (void)settingsFileName;
    return std::string(programFolder);
}

}  // namespace platform
