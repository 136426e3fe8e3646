/*
 * Opens a folder of numbered body folders as an animation source, holds its scan against
 * ScanLibrary on the same root, and loads actions both by name and by number. The fixture writes
 * real BIN files of one-pixel frames, so the frame count alone tells which file a load has read.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/format/binwriter.h"
#include "core/library/animationsource.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class AnimationSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters inside the string it is given, so the pattern must be
        // writable and root_ is taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "velmora-source-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void WriteAction(const fs::path& relative, std::int32_t frames) {
        BinFileContents layout;
        layout.MainEndX = 3;
        layout.MainEndY = 3;
        layout.Palette = {{10, 20, 30, 0}};
        for (std::int32_t i = 0; i < frames; ++i) {
            BinFrameContents frame;
            frame.FrameId = std::uint16_t(i);
            frame.Width = 1;
            frame.Height = 1;
            frame.Cells = {{0, 0}};
            layout.Frames.push_back(frame);
        }
        const std::vector<std::uint8_t> bytes = BuildBinFile(layout);
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::path root_;
};

TEST_F(AnimationSourceTest, ScansAsTheLibraryScanAndLoadsByNamesOrNumbers) {
    WriteAction("000400/04.bin", 5);
    WriteAction("000400/4x.bin", 2);  // a name the tree shows as it stands
    const auto source = OpenAnimationSource(root_);
    AnimIndex viaSource, viaScan;
    const ScanResult scanned = source->Scan(viaSource);
    const ScanResult expected = ScanLibrary(root_, viaScan);
    EXPECT_EQ(scanned.Log, expected.Log);
    ASSERT_EQ(scanned.Roots.size(), 1u);
    // The characters "4x" are no number, so the scan stops at that file, yet its node stays.
    // 04.bin sorts first and is marked by then.
    EXPECT_EQ(scanned.Roots[0].Children.size(), 2u);
    EXPECT_TRUE(viaSource.Present(400, 4));

    LoadedAnimation anim;
    // Only the name reaches 4x.bin with its 2 frames; the numbers 400 and 4 lead to 04.bin with 5.
    EXPECT_EQ(source->Load("000400", "4x.bin", anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.FrameCount, 2);
    EXPECT_EQ(source->Load(400, 4, anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.FrameCount, 5);
    EXPECT_EQ(source->Describe("000400", "04.bin"), (root_ / "000400" / "04.bin").string());
}

TEST_F(AnimationSourceTest, MissingActionIsNoFileAndLeavesTheAnimation) {
    WriteAction("000400/04.bin", 5);
    const auto source = OpenAnimationSource(root_);
    LoadedAnimation anim;
    ASSERT_EQ(source->Load(400, 4, anim).Status, LoadStatus::Loaded);
    // A missing action and a missing body folder give the same status, and the 5 frames loaded
    // before stay in anim.
    EXPECT_EQ(source->Load(400, 5, anim).Status, LoadStatus::NoFile);
    EXPECT_EQ(source->Load("000401", "04.bin", anim).Status, LoadStatus::NoFile);
    EXPECT_EQ(anim.FrameCount, 5);
}

}  // namespace
}  // namespace velmora
