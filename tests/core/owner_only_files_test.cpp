// Files that hold the passwords or the site list: replaced whole by writers that never
// share a temporary file, created for their owner only, in a data folder of the owner's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/platform/files.h"
#include "core/platform/paths.h"
#include "test_env.h"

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

TEST_F(OwnerOnlyFiles, ModesOfNewAndExistingFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no Unix permission bits; the access list of the "
                    "user's folder keeps them private";
#endif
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
#ifdef _WIN32
    // Installed where the user cannot write (here, a folder that is not there): the
    // roaming AppData.
    const std::string installed = Path("no-such-program-folder");
    const char* savedAppData = std::getenv("APPDATA");
    const std::string keep = savedAppData ? savedAppData : "";
    test_env::SetVariable("APPDATA", Path("roaming"));
    EXPECT_EQ(platform::DefaultDataFolderFor(installed, name), Path("roaming") + "\\qingluan");
    EXPECT_TRUE(fs::is_directory(m_dir / "roaming" / "qingluan"));
    test_env::SetVariable("APPDATA", keep);
#else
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
#endif
}

}  // namespace
