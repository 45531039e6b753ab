// Files that hold the passwords or the site list: replaced whole by writers that never
// share a temporary file, created for their owner only, in a data folder of the owner's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/platform/files.h"
#include "core/platform/paths.h"

namespace {

namespace fs = std::filesystem;

class OwnerOnlyFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("qingluan-files-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The user's own, whatever the umask: a folder others may write is no data folder.
        fs::permissions(m_dir, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    static unsigned Mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path m_dir;
};

// Two writers replacing one file at once (the window and qingluan-cli): with a shared
// temporary name one renames the other's half-written file or finds it gone.
TEST_F(OwnerOnlyFiles, ConcurrentWritersNeverShareATemporaryFile) {
    const std::string path = Path("points.txt");
    const std::string a(64 * 1024, 'a'), b(64 * 1024, 'b');
    std::atomic<int> failures{0};
    auto writer = [&](const std::string& content) {
        for (int i = 0; i < 150; ++i)
            if (!platform::ReplaceFileAtomically(path, content)) ++failures;
    };
    std::thread first(writer, a), second(writer, b);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    const auto content = platform::ReadWholeFile(path);
    ASSERT_TRUE(content);
    EXPECT_TRUE(*content == a || *content == b);
    EXPECT_EQ(Names(), std::vector<std::string>{"points.txt"});  // no temporary left
}

#ifndef _WIN32
// Unix modes; on Windows the user's own folders keep others out.
TEST_F(OwnerOnlyFiles, ModesOfNewAndExistingFiles) {
    const mode_t old = ::umask(022);
    const std::string replaced = Path("new.ini");
    ASSERT_TRUE(platform::ReplaceFileAtomically(replaced, "x"));
    EXPECT_EQ(Mode(replaced), 0600u);

    // A log file or a failure page: created owner-only, its content kept when it exists.
    const std::string log = Path("log.txt");
    ASSERT_TRUE(platform::CreateOwnerOnlyFile(log));
    EXPECT_EQ(Mode(log), 0600u);
    ASSERT_TRUE(platform::AppendToFile(log, "row\r\n"));
    ::chmod(log.c_str(), 0644);
    EXPECT_TRUE(platform::OpenToOthers(log));
    ASSERT_TRUE(platform::CreateOwnerOnlyFile(log));
    EXPECT_EQ(Mode(log), 0600u);
    EXPECT_FALSE(platform::OpenToOthers(log));
    EXPECT_EQ(platform::ReadWholeFile(log), "row\r\n");
    EXPECT_FALSE(platform::OpenToOthers(Path("missing")));
    ::umask(old);
}

// One rule for where the settings live: beside a program whose folder can be written or
// holds them, else in the user's data folder, made the owner's only.
TEST_F(OwnerOnlyFiles, DefaultDataFolder) {
    const std::string name = "settings.ini";
    EXPECT_EQ(platform::DefaultDataFolderFor(m_dir.string(), name), m_dir.string());

    const std::string installed = Path("no-such-program-folder");
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string keep = savedXdg ? savedXdg : "";
    const mode_t old = ::umask(022);
    ::setenv("XDG_DATA_HOME", Path("xdg").c_str(), 1);
    EXPECT_EQ(platform::DefaultDataFolderFor(installed, name), Path("xdg/qingluan"));
    EXPECT_EQ(Mode(Path("xdg/qingluan")), 0700u);
    // The package's folder, writable for root, is no portable copy.
    EXPECT_EQ(platform::DefaultDataFolderFor("/usr/bin", name), Path("xdg/qingluan"));
    // A relative XDG_DATA_HOME is ignored, as the base directory rules say.
    ::setenv("XDG_DATA_HOME", "relative", 1);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", Path("home").c_str(), 1);
    EXPECT_EQ(platform::DefaultDataFolderFor(installed, name), Path("home/.local/share/qingluan"));
    ::setenv("HOME", home.c_str(), 1);
    if (savedXdg)
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    ::umask(old);
}

// Beside the program only in a folder of the user's that no one else can write: a 0777
// folder or another user's would let others read the passwords or plant files there.
TEST_F(OwnerOnlyFiles, DataFolderBesideTheProgramOnlyWhenItIsTheUsersAlone) {
    const std::string name = "settings.ini";
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string keep = savedXdg ? savedXdg : "";
    ::setenv("XDG_DATA_HOME", Path("xdg").c_str(), 1);
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;  // 0 for ours
        bool settings;
        bool beside;
    } cases[] = {
        {"own 0700", 0700, 0, false, true},
        {"own 0755", 0755, 0, false, true},
        {"own 0777", 0777, 0, false, false},
        {"own 0775", 0775, 0, false, false},
        {"own 1777", 01777, 0, false, false},
        {"own 0777 with settings", 0777, 0, true, false},
        {"own 0700 with settings", 0700, 0, true, true},
        {"another user's 0755", 0755, 12345, false, false},
        {"another user's 0777", 0777, 12345, false, false},
        {"another user's 0755 with settings", 0755, 12345, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != 0 && !root) continue;  // only root can give a folder away
        const fs::path folder = m_dir / "program";
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (c.settings) {
            ASSERT_TRUE(platform::WriteWholeFile((folder / name).string(), "x"));
        }
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.owner != 0) {
            ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
        }
        EXPECT_EQ(platform::DefaultDataFolderFor(folder.string(), name),
                  c.beside ? folder.string() : Path("xdg/qingluan"));
    }
    // The user's data folder found open to others is closed; another user's is not taken.
    ASSERT_EQ(::chmod(Path("xdg/qingluan").c_str(), 0777), 0);
    EXPECT_EQ(platform::DefaultDataFolderFor(Path("no-such-folder"), name), Path("xdg/qingluan"));
    EXPECT_EQ(Mode(Path("xdg/qingluan")), 0700u);
    if (root) {
        ASSERT_EQ(::chown(Path("xdg/qingluan").c_str(), 12345, 12345), 0);
        EXPECT_EQ(platform::DefaultDataFolderFor(Path("no-such-folder"), name),
                  Path("no-such-folder"));
    }
    if (savedXdg)
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

#else
void SetEnvironment(const wchar_t* name, const std::wstring& value) {
    ::_wputenv_s(name, value.c_str());
}

// One rule for where the settings live: beside a program whose folder can be written or
// holds them, else in the user's AppData; never in Program Files, which an administrator
// can write.
TEST_F(OwnerOnlyFiles, DefaultDataFolder) {
    const std::string name = "settings.ini";
    EXPECT_EQ(platform::DefaultDataFolderFor(m_dir.string(), name), m_dir.string());

    const wchar_t* savedAppData = ::_wgetenv(L"APPDATA");
    const std::wstring keepAppData = savedAppData ? savedAppData : L"";
    const wchar_t* savedProgramFiles = ::_wgetenv(L"ProgramFiles");
    const std::wstring keepProgramFiles = savedProgramFiles ? savedProgramFiles : L"";
    SetEnvironment(L"APPDATA", (m_dir / "roaming").wstring());
    const std::string userFolder = Path("roaming\\Qingluan");

    // A folder that cannot be written (it does not exist) and holds no settings.
    EXPECT_EQ(platform::DefaultDataFolderFor(Path("no-such-program-folder"), name), userFolder);
    EXPECT_TRUE(fs::is_directory(m_dir / "roaming" / "Qingluan"));

    // Program Files, writable here as for an administrator: no portable copy...
    fs::create_directories(m_dir / "Program Files" / "Qingluan");
    SetEnvironment(L"ProgramFiles", (m_dir / "Program Files").wstring());
    const std::string installed = Path("Program Files\\Qingluan");
    EXPECT_EQ(platform::DefaultDataFolderFor(installed, name), userFolder);
    // ...unless the settings are there already (a copy someone set up that way).
    ASSERT_TRUE(platform::WriteWholeFile(platform::JoinPath(installed, name), "x"));
    EXPECT_EQ(platform::DefaultDataFolderFor(installed, name), installed);
    // The write probe leaves nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "Program Files" / "Qingluan"),
                            fs::directory_iterator()),
              1);

    SetEnvironment(L"APPDATA", keepAppData);
    SetEnvironment(L"ProgramFiles", keepProgramFiles);
}
#endif

}  // namespace
