#include <gtest/gtest.h>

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
    static std::span<const std::byte> Bytes(const std::string& text) {
        return std::as_bytes(std::span(text.data(), text.size()));
    }
    void OldPair() {
        std::ofstream(dir_ / "s.png") << "old picture";
        std::ofstream(dir_ / "s.json") << "old description";
    }
    void WritePair(const std::string& picture, const std::string& description) {
        AtomicFileWriter png(dir_ / "s.png");
        png.Write(Bytes(picture));
        AtomicFileWriter json(dir_ / "s.json");
        json.Write(Bytes(description));
        CommitPair(png, json);
    }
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
    for (const std::uint64_t room : {0u, 5u, 11u}) {
        SCOPED_TRACE(room);
        OldPair();
        SetWriteFaultForTesting(WriteFault{room, ENOSPC});
        EXPECT_EQ(ThrownCode([&] { WritePair("new picture", "new description, longer"); }), ErrorCode::NoSpace);
        SetWriteFaultForTesting(std::nullopt);
        ExpectOldPairAlone();
    }
}

// The second name cannot be taken after the first was: the first file goes back.
TEST_F(FilePairTest, ASecondRenameThatFailsPutsTheFirstFileBack) {
    for (const bool oldPair : {true, false}) {
        SCOPED_TRACE(oldPair);
        fs::remove_all(dir_ / "s.json");
        fs::remove_all(dir_ / "s.png");
        if (oldPair) OldPair();
        AtomicFileWriter png(dir_ / "s.png");
        png.Write(Bytes("new picture"));
        AtomicFileWriter json(dir_ / "s.json");
        json.Write(Bytes("new description"));
        fs::remove(dir_ / "s.json");
        fs::create_directories(dir_ / "s.json" / "in the way");
        EXPECT_EQ(ThrownCode([&] { CommitPair(png, json); }), ErrorCode::Write);
        if (oldPair) {
            EXPECT_EQ(Read(dir_ / "s.png"), "old picture");
        } else {
            EXPECT_FALSE(fs::exists(dir_ / "s.png"));
        }
        const std::vector<std::string> left = oldPair ? std::vector<std::string>{"s.json", "s.png"} : std::vector<std::string>{"s.json"};
        EXPECT_EQ(Names(), left);
    }
}

}  // namespace
}  // namespace velmora
