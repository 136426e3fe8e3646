/*
 * Checks that CommitPair gives two finished files their final names together, or leaves the folder
 * as it was before the call. The tests fill one AtomicFileWriter per file, both still under
 * temporary names, and then hand the picture and the description to CommitPair in that order.
 * Failures are provoked at three points: while the bytes are written, while a former file is set
 * aside, and at the second rename. File contents and the full folder listing then show whether the
 * former state is back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "core/base/filepair.h"
#include "core/base/filewrite.h"
#include "core/base/types.h"
#include "support/errorcode.h"
#include "support/folderfixture.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class FilePairTest : public FolderTest {
protected:
    // The result only points into the text, so a string built in the argument lasts just until the
    // enclosing Write call ends.
    static std::span<const std::byte> Bytes(const std::string& text) {
        return std::as_bytes(std::span(text.data(), text.size()));
    }
    void OldPair() {
        std::ofstream(dir_ / "s.png") << "old picture";
        std::ofstream(dir_ / "s.json") << "old description";
    }
    // An exception from any step leaves through here, destroying the writers, which removes their
    // temporaries.
    void WritePair(const std::string& picture, const std::string& description, const WriteOptions& write = {}) {
        AtomicFileWriter png(dir_ / "s.png", write);
        png.Write(Bytes(picture));
        AtomicFileWriter json(dir_ / "s.json", write);
        json.Write(Bytes(description));
        CommitPair(png, json);
    }
    // Names() lists dot names too, so a temporary or kept former file left behind fails the last
    // check.
    void ExpectOldPairAlone() {
        EXPECT_EQ(Read(dir_ / "s.png"), "old picture");
        EXPECT_EQ(Read(dir_ / "s.json"), "old description");
        EXPECT_EQ(Names(), (std::vector<std::string>{"s.json", "s.png"}));
    }
};

TEST_F(FilePairTest, BothNewFilesTakeTheirNames) {
    OldPair();
    WritePair("new picture", "new description, longer");
    EXPECT_EQ(Read(dir_ / "s.png"), "new picture");
    EXPECT_EQ(Read(dir_ / "s.json"), "new description, longer");
    EXPECT_EQ(Names(), (std::vector<std::string>{"s.json", "s.png"}));
}

// A full disk that the first, the second or both files run into.
TEST_F(FilePairTest, AFullDiskLeavesTheOldPairWhole) {
    // The picture has 11 bytes and the description 23: room for 11 takes the whole picture but not
    // the description, while 0 and 5 are too little for either.
    for (const std::uint64_t room : {0u, 5u, 11u}) {
        SCOPED_TRACE(room);
        OldPair();
        const WriteOptions full{{}, WriteFault{room, ENOSPC}};
        EXPECT_EQ(ThrownCode([&] { WritePair("new picture", "new description, longer", full); }), ErrorCode::NoSpace);
        ExpectOldPairAlone();
    }
}

// The second name cannot be taken after the first was: the first file goes back.
TEST_F(FilePairTest, ASecondRenameThatFailsPutsTheFirstFileBack) {
    for (const bool oldPair : {true, false}) {
        SCOPED_TRACE(oldPair);
        // The round before leaves s.json as a folder with something in it, which a plain remove
        // would refuse.
        fs::remove_all(dir_ / "s.json");
        fs::remove_all(dir_ / "s.png");
        if (oldPair) OldPair();
        AtomicFileWriter png(dir_ / "s.png");
        png.Write(Bytes("new picture"));
        AtomicFileWriter json(dir_ / "s.json");
        json.Write(Bytes("new description"));
        // The obstacle comes only after both writers exist, because a writer refuses a name that
        // is already a folder. A file cannot be renamed over a folder, so the second rename fails.
        fs::remove(dir_ / "s.json");
        fs::create_directories(dir_ / "s.json" / "in the way");
        EXPECT_EQ(ThrownCode([&] { CommitPair(png, json); }), ErrorCode::Write);
        if (oldPair) {
            EXPECT_EQ(Read(dir_ / "s.png"), "old picture");
        } else {
            EXPECT_FALSE(fs::exists(dir_ / "s.png"));
        }
        // The s.json listed is the blocking folder. Both writers are still alive here, so the
        // failed commit itself must have cleared the temporaries.
        const std::vector<std::string> left = oldPair ? std::vector<std::string>{"s.json", "s.png"} : std::vector<std::string>{"s.json"};
        EXPECT_EQ(Names(), left);
    }
}

// The file a group replaces cannot be kept under its second name (something stands
// there): nothing is put in place, rather than going on without a way back.
TEST_F(FilePairTest, AFormerFileThatCannotBeKeptStopsTheGroupBeforeAnyRename) {
    OldPair();
    // This must be exactly the name CommitPair keeps the old picture under, or the folder made
    // there blocks nothing.
    const std::string kept = UnfinishedStem("s.png") + kUnfinishedMarker + std::to_string(::getpid()) + "-former";
    fs::create_directories(dir_ / kept / "in the way");
    {
        AtomicFileWriter png(dir_ / "s.png");
        png.Write(Bytes("new picture"));
        AtomicFileWriter json(dir_ / "s.json");
        json.Write(Bytes("new description"));
        try {
            CommitPair(png, json);
            ADD_FAILURE() << "the group was put in place without a way back";
        } catch (const Error& e) {
            EXPECT_EQ(e.File(), dir_ / "s.png");
            EXPECT_NE(std::string(e.what()).find("cannot be kept"), std::string::npos) << e.what();
        }
    }
    // The obstacle is itself a name in the folder and has to go before the listing is compared.
    fs::remove_all(dir_ / kept);
    ExpectOldPairAlone();
}

// Names up to the file system's 255 bytes: the kept former files and the temporaries
// stay within it, and a failing group still puts the old files back.
TEST_F(FilePairTest, NamesOfUpTo255BytesAreReplacedTogetherAndRolledBack) {
    for (const std::size_t length : {std::size_t(224), std::size_t(240), std::size_t(255)}) {
        SCOPED_TRACE(length);
        // The extension counts towards the length: at 255, 251 letters and ".png" make the name.
        const std::string first = std::string(length - 4, 'p') + ".png";
        const std::string last = std::string(length - 5, 'j') + ".json";
        std::ofstream(dir_ / first) << "old picture";
        std::ofstream(dir_ / last) << "old description";
        {
            AtomicFileWriter png(dir_ / first);
            png.Write(Bytes("new picture"));
            AtomicFileWriter json(dir_ / last);
            json.Write(Bytes("new description"));
            CommitPair(png, json);
        }
        EXPECT_EQ(Read(dir_ / first), "new picture");
        EXPECT_EQ(Read(dir_ / last), "new description");
        AtomicFileWriter png(dir_ / first);
        png.Write(Bytes("newer picture"));
        AtomicFileWriter json(dir_ / last);
        json.Write(Bytes("newer description"));
        fs::remove(dir_ / last);
        fs::create_directories(dir_ / last / "in the way");
        EXPECT_EQ(ThrownCode([&] { CommitPair(png, json); }), ErrorCode::Write);
        // The first commit succeeded, so the rollback must restore its picture, not the oldest
        // one.
        EXPECT_EQ(Read(dir_ / first), "new picture");
        EXPECT_EQ(Names(), (std::vector<std::string>{last, first}));
        fs::remove_all(dir_ / last);
        fs::remove(dir_ / first);
    }
}

}  // namespace
}  // namespace velmora
