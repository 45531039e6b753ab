#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Paths inside the system are GBK text; the file system takes native paths (UTF-8 on
// Linux, UTF-16 on Windows). Convert only here.
namespace platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// A GBK path as the file system's native path.
std::filesystem::path NativePath(std::string_view gbkPath);

// A native path as GBK; std::nullopt when a character of it has no GBK form (such a
// name would be mangled by the conversion, so callers skip it).
std::optional<std::string> GbkPath(const std::filesystem::path& native);

// folder + separator + name, without doubling a separator that folder already ends in.
std::string JoinPath(std::string_view folder, std::string_view name);

// Everything before the last separator ("" when there is none).
std::string ParentFolder(std::string_view path);

// The part after the last separator.
std::string FileNameOf(std::string_view path);

// The path with every link on its way resolved and made absolute, so one file reached by
// two names (a link, "..", a relative path) gives one result: the file itself when it
// exists, else its resolved folder and its name. The path unchanged when it cannot be
// resolved or has no GBK form.
std::string ResolvedPath(std::string_view gbkPath);

// The folder that holds the running executable, as GBK.
std::string ProgramFolder();

// The data folder: the program's folder unless set (by --settings) to another one.
std::string DataFolder();

// Where the settings file named `settingsFileName` and the data beside it live when no
// --settings names them; the one rule of both programs and the scheduled-start service.
// The program's folder when it already holds that file and no other user can change the
// folder, or it is the user's own (the user may write it, no other user may) and not one of
// the system's program folders (a portable copy: /usr/…, /bin, /sbin; Program Files and
// the Windows folder); otherwise the user's data folder: "qingluan" in $XDG_DATA_HOME, else
// ~/.local/share, created readable by its owner only; on Windows "Qingluan" in %APPDATA%.
// The program's folder when the user's folder cannot be had either.
std::string DefaultDataFolder(std::string_view settingsFileName);
// The same rule for a program in `programFolder`.
std::string DefaultDataFolderFor(std::string_view programFolder, std::string_view settingsFileName);
void SetDataFolder(std::string gbkFolder);

}  // namespace platform
