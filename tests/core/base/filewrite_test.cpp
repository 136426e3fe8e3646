#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "folderfixture.h"
#include "core/base/types.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class AtomicFileWriterTest : public FolderTest {
protected:
    static std::span<const std::byte> Bytes(const std::string& text) {
        return std::as_bytes(std::span(text.data(), text.size()));
    }
};

TEST_F(AtomicFileWriterTest, WritesBesideTheFileUnderANameThatSaysWhatItIsUntilCommit) {
    const fs::path path = dir_ / "a.bmp";
    AtomicFileWriter file(path);
    file.Write(Bytes("half"));
    const std::string temporary = file.TemporaryPath().filename().string();
    EXPECT_EQ(file.TemporaryPath().parent_path(), dir_);
    EXPECT_EQ(temporary.rfind(".a.bmp.velmora-unfinished-", 0), 0u) << temporary;
    EXPECT_EQ(Names(), std::vector<std::string>{temporary});  // no final name before the end
    file.Write(Bytes(" and whole"));
    file.Commit();
    EXPECT_EQ(Names(), std::vector<std::string>{"a.bmp"});
    EXPECT_EQ(Read(path), "half and whole");
}

TEST_F(AtomicFileWriterTest, AbandonedWriteRemovesItsTemporaryAndKeepsTheOldFile) {
    const fs::path path = dir_ / "keep.png";
    std::ofstream(path) << "old";
    {
        AtomicFileWriter file(path);
        file.Write(Bytes("new but never finished"));
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.png"});
    EXPECT_EQ(Read(path), "old");
}

TEST_F(AtomicFileWriterTest, ReplacedFileKeepsItsPermissions) {
    const fs::path path = dir_ / "palette.txt";
    std::ofstream(path) << "old";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteFileBytes(path, "new");
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileWriterTest, ALinkIsReplacedAtItsTargetAndStaysALink) {
    fs::create_directory(dir_ / "real");
    std::ofstream(dir_ / "real" / "picture.bmp") << "old";
    fs::create_symlink(dir_ / "real" / "picture.bmp", dir_ / "picture.bmp");
    WriteFileBytes(dir_ / "picture.bmp", "new");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "picture.bmp")));
    EXPECT_EQ(Read(dir_ / "real" / "picture.bmp"), "new");
}

// A device has no folder entry to rename over: /dev/null must stay the device.
TEST_F(AtomicFileWriterTest, ADeviceIsWrittenInPlace) {
    if (!fs::exists("/dev/null")) GTEST_SKIP();
    WriteFileBytes("/dev/null", "discarded");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(AtomicFileWriterTest, AFolderUnderTheNameIsRefusedNamingIt) {
    fs::create_directory(dir_ / "out.bmp");
    try {
        WriteFileBytes(dir_ / "out.bmp", "x");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + (dir_ / "out.bmp").string() + "\". Is a directory");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bmp"});
}

}  // namespace
}  // namespace velmora
