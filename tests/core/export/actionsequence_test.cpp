// PNG sequences: names that sort, and every file read back with libpng.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/errorcode.h"
#include "../picture/pngreadback.h"
#include "actionfixture.h"
#include "core/base/filewrite.h"
#include "core/export/actionsequence.h"
#include "core/picture/png.h"

namespace velmora {
namespace {

using testing::ActionAnimation;
using testing::ActionVariant;
using testing::ExpectedOnCanvas;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// The direction and index are taken from the slot and padded to a fixed width, which makes plain
// text order the frame order. The first number of a slot, 37 in the second case, does not show in
// the name, and a frame without a direction gets "dx", which sorts after "d4".
TEST(FrameSequence, NamesSortInDirectionAndFrameOrder) {
    const struct {
        FrameSlot Slot;
        std::int32_t Digits;
        std::string Name;
    } cases[] = {
        {{0, 0, 0}, 2, "000400_04_d0_00.png"},
        {{37, 3, 7}, 2, "000400_04_d3_07.png"},
        {{11, kNoDirection, 1}, 2, "000400_04_dx_01.png"},
        {{500, 2, 100}, 3, "000400_04_d2_100.png"},
        {{3, 2, 3}, 3, "000400_04_d2_003.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(SequenceFileName("000400_04", c.Slot, c.Digits), c.Name);
    // Ten frames over five directions have indices 0 and 1, yet the width stays at two digits.
    // With 505 frames each direction has 101, so the last index is 100 and needs three.
    EXPECT_EQ(SequenceIndexDigits(SelectFrames(10, kAllDirections)), 2);
    EXPECT_EQ(SequenceIndexDigits(SelectFrames(505, kAllDirections)), 3);  // indices up to 100
}

// Each case checks the folder's names, then the JSON against a plan made separately, then the
// pixels of every picture. The frame count decides the names: 6 frames give one to each of five
// directions and leave one over as "dx", while 2 frames are too few for directions and both become
// "dx".
TEST(FrameSequence, WritesOnePngPerFrameOnTheCommonCanvas) {
    const struct {
        std::string Name;
        std::int32_t FrameCount;
        ActionVariant Variant;
        std::int32_t Direction;
        std::vector<std::string> Files;
    } cases[] = {
        {"one direction", 10, ActionVariant::InsideBox, 3, {"000400_04_d3_00.png", "000400_04_d3_01.png"}},
        {"all, with frames past the directions", 6, ActionVariant::OneTooLarge, kAllDirections,
         {"000400_04_d0_00.png", "000400_04_d1_00.png", "000400_04_d2_00.png", "000400_04_d3_00.png",
          "000400_04_d4_00.png", "000400_04_dx_00.png"}},
        {"fewer than five frames", 2, ActionVariant::InsideBox, kAllDirections,
         {"000400_04_dx_00.png", "000400_04_dx_01.png"}},
        {"an empty frame", 10, ActionVariant::OneEmpty, 2, {"000400_04_d2_00.png", "000400_04_d2_01.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder scratch;
        // Neither "new" nor "frames" exists yet, so the writer has to make both levels.
        const auto folder = scratch.Path() / "new" / "frames";
        const LoadedAnimation anim = ActionAnimation({c.FrameCount, c.Variant});
        const auto written =
            WriteFrameSequence(anim, ActionOriginOfPath("lib/000400/04.bin"), c.Direction, {}, folder);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        // A directory iterator gives names in no set order, so they are sorted before they are
        // compared with a list.
        std::sort(names.begin(), names.end());
        std::vector<std::string> files = c.Files;
        // It goes first because "." sorts before the "_" that follows the stem in the picture
        // names.
        files.insert(files.begin(), "000400_04.json");  // the canvas, the anchor and the box, for a build
        EXPECT_EQ(names, files);
        // The returned list holds the pictures only; the JSON is in the folder but not in the
        // list.
        ASSERT_EQ(written.size(), c.Files.size());

        // Slot i of the plan belongs to written[i], which is how the loop below finds the source
        // frame of a file.
        const ActionPlan plan = PlanAction(anim, c.Direction);
        const nlohmann::json json = nlohmann::json::parse(ReadFileBytes(folder / "000400_04.json"));
        EXPECT_EQ(json["canvas"]["width"], plan.Canvas.Width);
        EXPECT_EQ(json["canvas"]["height"], plan.Canvas.Height);
        EXPECT_EQ(json["anchor"]["x"], plan.Canvas.AnchorX);
        EXPECT_EQ(json["anchor"]["y"], plan.Canvas.AnchorY);
        EXPECT_EQ(json["MainInitX"], anim.MainInitX);
        EXPECT_EQ(json["MainInitY"], anim.MainInitY);
        EXPECT_EQ(json["MainEndX"], anim.MainEndX);
        EXPECT_EQ(json["MainEndY"], anim.MainEndY);
        for (std::size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE(written[i].filename().string());
            EXPECT_EQ(written[i].filename(), c.Files[i]);  // file order is name order
            const auto png = testing::ReadPngBack(ReadFileBytes(written[i]));
            ASSERT_TRUE(png.has_value());
            EXPECT_EQ(png->Width, std::uint32_t(plan.Canvas.Width));
            EXPECT_EQ(png->Height, std::uint32_t(plan.Canvas.Height));
            // The whole canvas is compared, so a frame drawn at the wrong offset fails even if its
            // own pixels are right.
            EXPECT_EQ(png->Pixels, ExpectedOnCanvas(anim, plan.Slots[i].FileIndex, plan.Canvas).Pixels);
        }
    }
}

// Frames drawn on several threads land in the same files, byte for byte, as on one,
// also when their pixel data is deflated in parts, as that of large frames is.
TEST(FrameSequence, ThreadsWriteTheFilesOneThreadWrites) {
    // 23 frames make four for each of five directions and three left over, so the run covers "dx"
    // names too.
    const LoadedAnimation anim = ActionAnimation({23, ActionVariant::OneTooLarge});
    const ActionPlan plan = PlanAction(anim, kAllDirections);
    // A small part size makes even these small pictures go through the deflating in parts. The
    // setting outlives this call and holds for both runs, so it is cleared with nullopt after
    // them.
    SetPngPartBytesForTesting(300);
    std::map<std::string, std::vector<std::uint8_t>> outputs[2];
    const std::int32_t threads[2] = {1, 4};
    for (int run = 0; run < 2; ++run) {
        ScratchFolder scratch;
        ActionLimits limits;
        limits.MaxThreads = threads[run];
        std::vector<std::size_t> seen;
        WorkObserver observer;
        // The vector has no lock, so this counts on Progress calls not overlapping, even when four
        // threads draw.
        observer.Progress = [&](const WorkProgress& p) { seen.push_back(std::size_t(p.Done)); };
        const auto written = WriteFrameSequence(anim, ActionOriginOfPath("lib/000400/04.bin"), kAllDirections, {},
                                                scratch.Path(), limits, observer);
        ASSERT_EQ(written.size(), 23u);
        for (std::size_t i = 0; i < written.size(); ++i) {
            // Progress must count 1, 2, 3 and so on without gaps, whichever thread finishes first.
            EXPECT_EQ(seen[i], i + 1);
            if (i > 0) {
                EXPECT_LT(written[i - 1].filename(), written[i].filename());  // slot order
            }
            const auto png = testing::ReadPngBack(ReadFileBytes(written[i]));
            ASSERT_TRUE(png.has_value());
            EXPECT_EQ(png->Pixels, ExpectedOnCanvas(anim, plan.Slots[i].FileIndex, plan.Canvas).Pixels) << i;
        }
        // The folder is read rather than the returned list, so the JSON is compared between the
        // runs too.
        for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
            outputs[run][entry.path().filename().string()] = ReadFileBytes(entry.path());
    }
    SetPngPartBytesForTesting(std::nullopt);
    // 23 pictures and one JSON.
    EXPECT_EQ(outputs[0].size(), 24u);
    // Compared inside EXPECT_TRUE, so a mismatch does not print the bytes of every file.
    EXPECT_TRUE(outputs[0] == outputs[1]);
}

// A stop asked while frames are encoded ends the sequence and puts none of them in place.
TEST(FrameSequence, AStopDuringTheEncodingWritesNothing) {
    const LoadedAnimation anim = ActionAnimation({23, ActionVariant::OneTooLarge});
    SetPngPartBytesForTesting(300);
    // One thread and two, as the stop has to end both ways of drawing with the same error and an
    // empty folder.
    for (const std::int32_t threads : {1, 2}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ScratchFolder scratch;
        ActionLimits limits;
        limits.MaxThreads = threads;
        std::stop_source stop;
        WorkObserver observer;
        observer.Stop = stop.get_token();
        // Only the first finished step asks for the stop, with 22 frames still to be counted. How
        // many more steps report after it is left open here, unlike in the export test for a
        // single stop.
        observer.Progress = [&](const WorkProgress& progress) {
            if (progress.Done == 1) stop.request_stop();
        };
        EXPECT_EQ(ThrownCode([&] {
                      WriteFrameSequence(anim, ActionOriginOfPath("lib/000400/04.bin"), kAllDirections, {},
                                         scratch.Path(), limits, observer);
                  }),
                  ErrorCode::Cancelled);
        // An empty folder rules out the JSON and temporaries as well as the pictures.
        EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
    }
    SetPngPartBytesForTesting(std::nullopt);
}

TEST(FrameSequence, NamesTheFolderOrFileThatCannotBeWritten) {
    ScratchFolder scratch;
    // A plain file stands where the output folder should be, so the folder cannot be made.
    const auto blocker = scratch.Path() / "taken";
    { std::ofstream(blocker) << "x"; }
    const LoadedAnimation anim = ActionAnimation();
    // Caught by hand because the message is checked, not the code: it has to name the path that
    // failed.
    try {
        WriteFrameSequence(anim, {}, 0, {}, blocker);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("taken"), std::string::npos) << e.what();
    }
    // A direction beyond the frames is refused before the folder is made.
    const auto never = scratch.Path() / "never";
    // Four frames are fewer than five and so have no directions; asking for direction 1 is a
    // BadValue.
    EXPECT_EQ(ThrownCode([&] { WriteFrameSequence(ActionAnimation({4}), {}, 1, {}, never); }), ErrorCode::BadValue);
    EXPECT_FALSE(std::filesystem::exists(never));
}

// The frames and their JSON are one set: a full disk at any file of a new set leaves
// every file of the previous one as it was, and no unfinished file.
TEST(FrameSequence, AFullDiskLeavesThePreviousFramesWhole) {
    ScratchFolder scratch;
    const auto folder = scratch.Path() / "frames";
    const LoadedAnimation anim = ActionAnimation({10});
    WriteFrameSequence(anim, ActionOriginOfPath("lib/000400/04.bin"), 1, {}, folder);
    // Reads the folder afresh at each call, names and bytes, so an unfinished file would show as
    // an extra entry.
    auto contents = [&] {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files[entry.path().filename().string()] = ReadFileBytes(entry.path());
        return files;
    };
    const auto before = contents();
    // The same frames drawn otherwise: every picture and the JSON's "source" change.
    RenderSettings other;
    other.Mode = BlendMode::Alpha;
    // A full write into a second folder serves only to measure the files: two pictures of
    // direction 1 and the JSON.
    ScratchFolder probe;
    WriteFrameSequence(anim, ActionOriginOfPath("other/000400/04.bin"), 1, other, probe.Path());
    std::vector<std::uint64_t> sizes;
    for (const auto& entry : std::filesystem::directory_iterator(probe.Path())) sizes.push_back(entry.file_size());
    std::sort(sizes.begin(), sizes.end());
    // Room for none, for the smallest file only, for all files but the largest.
    for (const std::uint64_t room : {std::uint64_t(0), sizes.front(), sizes.back() - 1}) {
        SCOPED_TRACE(room);
        // The fault makes writing fail with ENOSPC once the room is used up, so no disk has to be
        // filled.
        const WriteOptions full{{}, WriteFault{room, ENOSPC}};
        EXPECT_THROW(WriteFrameSequence(anim, ActionOriginOfPath("lib/000400/04.bin"), 1, other, folder, {}, {},
                                        kPngCompression, full),
                     Error);
        // The same folder serves all three rounds, which works only because each failed write
        // leaves it unchanged.
        EXPECT_EQ(contents(), before);
    }
}

}  // namespace
}  // namespace velmora
