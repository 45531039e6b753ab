#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/charset.h"
#include "core/platform/atomic_file.h"
#include "core/platform/file_lock.h"
#include "core/platform/files.h"
#include "core/platform/paths.h"

// The settings file's own operations on a GBK-named file in a GBK-named folder, as both
// systems do them: the whole-file replace and the lock that follows it.
namespace {

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_base = std::filesystem::temp_directory_path() /
                 (std::string("qingluan-platform-") + info->name());
        std::filesystem::remove_all(m_base);
        std::filesystem::create_directories(m_base);
        const auto base = platform::GbkPath(m_base);
        ASSERT_TRUE(base);
        // 站群·设置 and 青鸾.ini: a middle dot and a trail byte 0x5C (\) in 站 / 设.
        m_folder = platform::JoinPath(*base, charset::Utf8ToGbk("站群·设置"));
        ASSERT_TRUE(platform::CreateFolders(m_folder));
        m_file = platform::JoinPath(m_folder, charset::Utf8ToGbk("青鸾.ini"));
    }
    void TearDown() override { std::filesystem::remove_all(m_base); }

    std::filesystem::path m_base;
    std::string m_folder;
    std::string m_file;
};

TEST_F(PlatformFiles, GbkNamesReachTheFileSystemAsUnicode) {
    ASSERT_TRUE(platform::WriteWholeFile(m_file, "x"));
    EXPECT_TRUE(std::filesystem::exists(m_base / std::filesystem::path(u8"站群·设置") /
                                        std::filesystem::path(u8"青鸾.ini")));
    EXPECT_EQ(platform::ReadWholeFile(m_file), "x");
    EXPECT_EQ(platform::FileNameOf(m_file), charset::Utf8ToGbk("青鸾.ini"));
    EXPECT_EQ(platform::ParentFolder(m_file), m_folder);
}

TEST_F(PlatformFiles, ReplaceLeavesTheNewContentAndNoTemporary) {
    const std::string first = "[a]\r\nk=\xD5\xE6\r\n";
    std::string error;
    ASSERT_TRUE(platform::ReplaceFileAtomically(m_file, first, &error)) << error;
    EXPECT_EQ(platform::ReadWholeFile(m_file), first);
    ASSERT_TRUE(platform::ReplaceFileAtomically(m_file, "second", &error)) << error;
    EXPECT_EQ(platform::ReadWholeFile(m_file), "second");
    EXPECT_FALSE(platform::FileExists(m_file + ".tmp"));

    // A folder that is not there: refused with a reason, nothing made.
    const std::string lost = platform::JoinPath(platform::JoinPath(m_folder, "missing"), "f.ini");
    error.clear();
    EXPECT_FALSE(platform::ReplaceFileAtomically(lost, "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::FolderExists(platform::ParentFolder(lost)));
}

TEST_F(PlatformFiles, LockKeepsOtherHoldersOutAndMovesWithTheReplace) {
    platform::FileLock lock;
    ASSERT_EQ(lock.Acquire(m_file, true), platform::FileLock::Result::Locked);
    {
        platform::FileLock other;
        EXPECT_EQ(other.Acquire(m_file, false), platform::FileLock::Result::InUse);
    }
    // Others may still read the held file.
    EXPECT_EQ(platform::ReadWholeFile(m_file), "");

    std::string error;
    ASSERT_TRUE(platform::ReplaceFileAtomically(m_file, "new", &error, &lock)) << error;
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(platform::ReadWholeFile(m_file), "new");
    {
        platform::FileLock other;
        EXPECT_EQ(other.Acquire(m_file, false), platform::FileLock::Result::InUse);
    }
#ifdef _WIN32
    // On Windows the lock is the system's: no other program can write the file either.
    EXPECT_FALSE(platform::WriteWholeFile(m_file, "intruder"));
    EXPECT_EQ(platform::ReadWholeFile(m_file), "new");
#endif

    lock.Release();
    platform::FileLock after;
    EXPECT_EQ(after.Acquire(m_file, false), platform::FileLock::Result::Locked);
}

TEST_F(PlatformFiles, LockOnAMissingFileWithoutCreateFails) {
    platform::FileLock lock;
    EXPECT_EQ(lock.Acquire(m_file, false), platform::FileLock::Result::Failed);
    EXPECT_FALSE(platform::FileExists(m_file));
}

}  // namespace
