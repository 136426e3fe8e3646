#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <atomic>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/base/nametext.h"
#include "core/base/outputguard.h"
#include "support/errorcode.h"
#include "support/folderfixture.h"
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
    // Whose it is: this process's id, then a random part.
    const std::string owned = ".a.bmp.velmora-unfinished-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(temporary.rfind(owned, 0), 0u) << temporary;
    EXPECT_EQ(UnfinishedFileOwner(temporary), ::getpid());
    EXPECT_EQ(Names(), std::vector<std::string>{temporary});  // no final name before the end
    file.Write(Bytes(" and whole"));
    file.Commit();
    EXPECT_EQ(Names(), std::vector<std::string>{"a.bmp"});
    EXPECT_EQ(Read(path), "half and whole");
}

// A name the file system takes is written whatever its length: the temporary's own name
// stays short, still says whose it is, and a leftover of a dead writer is still found.
TEST_F(AtomicFileWriterTest, NamesOfUpTo255BytesAreWrittenAndTheirTemporariesStayShort) {
    const std::string accented = "\xC3\xA9";  // two bytes of one character, which no cut may split
    for (const std::size_t length : {std::size_t(200), std::size_t(224), std::size_t(233), std::size_t(254), std::size_t(255)}) {
        SCOPED_TRACE(length);
        std::string name;
        while (name.size() + 2 <= length - 4) name += accented;
        name += std::string(length - 4 - name.size(), 'x') + ".bmp";
        ASSERT_EQ(name.size(), length);
        AtomicFileWriter file(dir_ / name);
        file.Write(Bytes("long"));
        const std::string temporary = file.TemporaryPath().filename().string();
        EXPECT_LE(temporary.size(), 255u);
        EXPECT_EQ(UnfinishedFileOwner(temporary), ::getpid());
        EXPECT_EQ(EscapeControlCharacters(temporary), temporary) << "a character was cut";
        file.Commit();
        EXPECT_EQ(Read(dir_ / name), "long");
        fs::remove(dir_ / name);
    }
    // Two long names that begin alike keep temporaries of their own.
    const std::string common(230, 'c');
    EXPECT_NE(UnfinishedStem(common + "1.bmp"), UnfinishedStem(common + "2.bmp"));
    EXPECT_EQ(UnfinishedStem("a.bmp"), ".a.bmp");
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

// A link at the final name is replaced by the new file; what it led to stays untouched,
// a file or nothing (a link leading nowhere must not create its target either).
TEST_F(AtomicFileWriterTest, ALinkAtTheNameIsReplacedItselfAndWhatItLedToStaysUntouched) {
    fs::create_directory(dir_ / "real");
    std::ofstream(dir_ / "real" / "picture.bmp") << "old";
    fs::permissions(dir_ / "real" / "picture.bmp", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(dir_ / "real" / "picture.bmp", dir_ / "picture.bmp");
    fs::create_symlink(dir_ / "real" / "none.bmp", dir_ / "dangling.bmp");
    for (const char* name : {"picture.bmp", "dangling.bmp"}) {
        SCOPED_TRACE(name);
        AtomicFileWriter file(dir_ / name);
        EXPECT_EQ(file.FinalPath(), dir_ / name);
        file.Write(Bytes("new"));
        file.Commit();
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir_ / name)));
        EXPECT_EQ(Read(dir_ / name), "new");
    }
    EXPECT_EQ(Read(dir_ / "real" / "picture.bmp"), "old");
    EXPECT_FALSE(fs::exists(dir_ / "real" / "none.bmp"));
    // The new file has the usual permissions, not those of the file the link led to.
    EXPECT_NE(fs::status(dir_ / "picture.bmp").permissions(), fs::status(dir_ / "real" / "picture.bmp").permissions());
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
        EXPECT_EQ(e.Code(), ErrorCode::Write);
        EXPECT_EQ(e.File(), dir_ / "out.bmp");
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + (dir_ / "out.bmp").string() + "\". Is a directory");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bmp"});
}

// A name holding a line end or an escape sequence cannot split or forge the line that
// reports it: the error shows it written out.
TEST_F(AtomicFileWriterTest, AControlCharacterInTheNameIsWrittenOutInTheError) {
    const std::string name = "out\nCannot\x1b[2J.bmp";
    fs::create_directory(dir_ / name);
    try {
        WriteFileBytes(dir_ / name, "x");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.File(), dir_ / name);
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + dir_.string() + "/out\\nCannot\\e[2J.bmp\". Is a directory");
    }
}

// The id of a process that has ended and been reaped.
pid_t DeadProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(AtomicFileWriterTest, AWriteIntoAFolderRemovesTheLeftoversOfDeadWritersOnly) {
    const std::string dead = ".old.bmp.velmora-unfinished-" + std::to_string(DeadProcessId()) + "-AbCdEf";
    const std::string live = ".run.bmp.velmora-unfinished-" + std::to_string(::getppid()) + "-AbCdEf";
    const std::string ownerless = ".older.bmp.velmora-unfinished-Xy12Ab";  // named before owners were
    const std::string mine = ".b.bmp.velmora-unfinished-" + std::to_string(::getpid()) + "-AbCdEf";
    for (const std::string& name : {dead, live, ownerless, mine}) std::ofstream(dir_ / name) << "part";
    const std::string deadFolder = ".dir.velmora-unfinished-" + std::to_string(DeadProcessId()) + "-x";
    fs::create_directory(dir_ / deadFolder);  // only files are ever removed

    WriteFileBytes(dir_ / "new.bmp", "whole");
    std::vector<std::string> expected = {deadFolder, mine, ownerless, live, "new.bmp"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
}

TEST(UnfinishedFileOwnerTest, ReadsTheOwnerOnlyFromAWholeName) {
    const struct {
        const char* Name;
        std::optional<long> Owner;
    } cases[] = {
        {".a.bmp.velmora-unfinished-4711-Xy12Ab", 4711},
        {".a.velmora-unfinished-.bmp.velmora-unfinished-12-Xy12Ab", 12},
        {".a.bmp.velmora-unfinished-Xy12Ab", std::nullopt},
        {".a.bmp.velmora-unfinished-4711", std::nullopt},
        {".a.bmp.velmora-unfinished--Xy12Ab", std::nullopt},
        {".a.bmp.velmora-unfinished-0-Xy12Ab", std::nullopt},
        {".a.bmp.velmora-unfinished-99999999999999999999-Xy12Ab", std::nullopt},
        {"a.bmp.velmora-unfinished-4711-Xy12Ab", std::nullopt},  // not hidden: not ours
        {"4711-Xy12Ab", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(UnfinishedFileOwner(c.Name), c.Owner) << c.Name;
}

TEST_F(AtomicFileWriterTest, AStopRequestEndsTheWriteAndRemovesItsTemporary) {
    std::stop_source stop;
    const WriteOptions stopping{stop.get_token(), std::nullopt};
    const std::uint64_t committed = CommittedFileCount();
    std::ofstream(dir_ / "keep.png") << "old";
    {
        AtomicFileWriter file(dir_ / "keep.png", stopping);
        file.Write(Bytes("new"));
        EXPECT_EQ(UnfinishedFileCount(), 1u);
        stop.request_stop();
        EXPECT_EQ(ThrownCode([&] { file.Write(Bytes(" and more")); }), ErrorCode::Cancelled);
        EXPECT_EQ(UnfinishedFileCount(), 0u);
    }
    EXPECT_EQ(ThrownCode([&] { WriteFileBytes(dir_ / "b.png", "x", stopping); }), ErrorCode::Cancelled);
    {
        std::stop_source later;
        AtomicFileWriter file(dir_ / "c.png", WriteOptions{later.get_token(), std::nullopt});
        file.Write(Bytes("x"));
        later.request_stop();
        EXPECT_EQ(ThrownCode([&] { file.Commit(); }), ErrorCode::Cancelled);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.png"});
    EXPECT_EQ(Read(dir_ / "keep.png"), "old");
    EXPECT_EQ(CommittedFileCount(), committed);
    WriteFileBytes(dir_ / "d.png", "x");
    EXPECT_EQ(CommittedFileCount(), committed + 1);
}

// A FIFO that nobody reads would hold the writer for ever: a stop ends the wait, as it
// ends any write, and nothing is left.
TEST_F(AtomicFileWriterTest, AFifoThatNobodyReadsWaitsOnlyUntilAStop) {
    const fs::path fifo = dir_ / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    EXPECT_EQ(ThrownCode([&] { WriteFileBytes(fifo, "never read", WriteOptions{stop.get_token(), std::nullopt}); }),
              ErrorCode::Cancelled);
    stopper.join();
    EXPECT_EQ(Names(), std::vector<std::string>{"pipe.png"});
}

// Inside a session only the output the user named may be a device or FIFO; any other
// name a command makes must be a regular file or absent, and the refusal names it.
TEST_F(AtomicFileWriterTest, InASessionOnlyTheNamedOutputMayBeAFifoOrDevice) {
    const fs::path fifo = dir_ / "000100_04_d0_00.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    OutputSession session;
    try {
        WriteFileBytes(fifo, "x");
        ADD_FAILURE() << "a FIFO was opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.Code(), ErrorCode::Write);
        EXPECT_EQ(e.File(), fifo);
        EXPECT_NE(std::string(e.what()).find("It is not a regular file"), std::string::npos) << e.what();
    }
    if (fs::exists("/dev/null")) {
        EXPECT_EQ(ThrownCode([&] { WriteFileBytes("/dev/null", "x"); }), ErrorCode::Write);
        AllowOutputInPlace("/dev/null");
        WriteFileBytes("/dev/null", "discarded");  // the named one
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
    EXPECT_EQ(Names(), std::vector<std::string>{fifo.filename().string()});
}

TEST_F(AtomicFileWriterTest, WriteAtReplacesOnlyWhatWasWritten) {
    AtomicFileWriter file(dir_ / "table.bin");
    file.Write(Bytes("....tail"));
    file.WriteAt(0, Bytes("head"));
    EXPECT_EQ(ThrownCode([&] { file.WriteAt(6, Bytes("xyz")); }), ErrorCode::Internal);
    file.Commit();
    EXPECT_EQ(Read(dir_ / "table.bin"), "headtail");
}

}  // namespace
}  // namespace velmora
