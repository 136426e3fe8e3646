// Sprite sheets: the PNG read back with libpng and the JSON with nlohmann-json; every
// frame's pixels lie at the rectangle the JSON gives for it.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "support/errorcode.h"
#include "../picture/pngreadback.h"
#include "actionfixture.h"
#include "core/base/filewrite.h"
#include "core/export/actionsheet.h"

namespace velmora {
namespace {

using testing::ActionAnimation;
using testing::ActionVariant;
using testing::Crop;
using testing::ExpectedOnCanvas;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// One request and the grid it should give. A row holds one direction and a column one index within
// it, with leftover frames in a row of their own.
struct SheetCase {
    std::string Name;
    std::int32_t FrameCount;
    ActionVariant Variant;
    std::int32_t Direction;
    // Pixels between neighbouring cells, none around the outside: two columns with spacing 3 are 2
    // * cell width + 3 wide.
    std::int32_t Spacing;
    // The frames of one direction: 10 frames over five directions give 2. Below five frames there
    // are no directions and all lie in one row, so 3 frames give 3 columns.
    std::int32_t Columns;
    // One for each direction chosen, and one more for leftovers: 12 frames are 5 * 2 + 2, hence 6
    // rows.
    std::int32_t Rows;
};

const SheetCase kSheetCases[] = {
    {"five directions", 10, ActionVariant::InsideBox, kAllDirections, 0, 2, 5},
    {"spacing between cells", 10, ActionVariant::InsideBox, kAllDirections, 3, 2, 5},
    {"one direction", 15, ActionVariant::InsideBox, 4, 1, 3, 1},
    {"frames past the directions", 12, ActionVariant::InsideBox, kAllDirections, 2, 2, 6},
    {"fewer than five frames", 3, ActionVariant::InsideBox, kAllDirections, 0, 3, 1},
    {"a frame larger than the canvas", 10, ActionVariant::OneTooLarge, kAllDirections, 1, 2, 5},
    {"an empty frame", 10, ActionVariant::OneEmpty, 2, 0, 2, 1},
};

// Each case is written by both routes, from a finished sheet and drawn while writing, and the two
// are compared first. After that only the files of the first route are read, and each JSON
// rectangle is cut out of the picture and held against the frame drawn on its own.
TEST(SpriteSheet, EveryFrameLiesAtItsJsonRectangle) {
    for (const SheetCase& c : kSheetCases) {
        SCOPED_TRACE(c.Name);
        const LoadedAnimation anim = ActionAnimation({c.FrameCount, c.Variant});
        const SpriteSheet sheet = BuildSpriteSheet(anim, {c.Direction, c.Spacing}, {});
        EXPECT_EQ(sheet.Columns, c.Columns);
        EXPECT_EQ(sheet.Rows, c.Rows);

        ScratchFolder folder;
        const auto png = folder.Path() / "sheet.png";
        // The JSON lies in another folder than the picture, so its link to the picture has to be a
        // relative path that goes up one level.
        const auto jsonPath = folder.Path() / "meta" / "sheet.json";
        // Made here beforehand; the sheet writers are not asked to create it.
        std::filesystem::create_directories(jsonPath.parent_path());
        WriteSpriteSheet(sheet, ActionOriginOfPath("lib/000400/04.bin"), {}, png, jsonPath);
        // Drawn a row of cells at a time and encoded as it goes: the same two files.
        const auto rowPng = folder.Path() / "rows.png";
        const auto rowJson = folder.Path() / "meta" / "rows.json";
        DrawAndWriteSpriteSheet(anim, {c.Direction, c.Spacing}, {}, ActionOriginOfPath("lib/000400/04.bin"), rowPng, rowJson);
        EXPECT_EQ(ReadFileBytes(rowPng), ReadFileBytes(png));
        // Only "frames" is compared, as the two descriptions name different picture files.
        EXPECT_EQ(nlohmann::json::parse(ReadFileBytes(rowJson))["frames"], nlohmann::json::parse(ReadFileBytes(jsonPath))["frames"]);
        const auto picture = testing::ReadPngBack(ReadFileBytes(png));
        ASSERT_TRUE(picture.has_value());
        const nlohmann::json json = nlohmann::json::parse(ReadFileBytes(jsonPath));

        const std::int32_t cw = sheet.Cell.Width;
        const std::int32_t ch = sheet.Cell.Height;
        // The last column has no spacing after it, hence one gap fewer than columns; the height
        // follows the same rule.
        EXPECT_EQ(picture->Width, std::uint32_t(c.Columns * cw + (c.Columns - 1) * c.Spacing));
        EXPECT_EQ(picture->Height, std::uint32_t(c.Rows * ch + (c.Rows - 1) * c.Spacing));
        EXPECT_EQ(json["image"]["file"], "../sheet.png");
        EXPECT_EQ(json["image"]["width"], picture->Width);
        EXPECT_EQ(json["image"]["height"], picture->Height);
        // Body and action come from the path: folder "000400" gives 400 and file "04.bin" gives 4.
        EXPECT_EQ(json["source"]["body"], 400);
        EXPECT_EQ(json["source"]["action"], 4);
        EXPECT_EQ(json["source"]["file"], "04.bin");
        EXPECT_EQ(json["cell"]["width"], cw);
        EXPECT_EQ(json["cell"]["height"], ch);
        EXPECT_EQ(json["spacing"], c.Spacing);
        EXPECT_EQ(json["MainInitX"], anim.MainInitX);
        EXPECT_EQ(json["MainInitY"], anim.MainInitY);
        EXPECT_EQ(json["MainEndX"], anim.MainEndX);
        EXPECT_EQ(json["MainEndY"], anim.MainEndY);
        // The field is either a word or a number, so both branches are wrapped as JSON values to
        // give the conditional one type.
        EXPECT_EQ(json["direction"], c.Direction == kAllDirections ? nlohmann::json("all") : nlohmann::json(c.Direction));

        // The JSON lists frames in the order of SelectFrames, so entry i is checked against slot
        // i.
        const std::vector<FrameSlot> slots = SelectFrames(c.FrameCount, c.Direction);
        ASSERT_EQ(json["frames"].size(), slots.size());
        // One flag per pixel, set for every cell that holds a frame. What stays unset is spacing
        // or an unused cell.
        std::vector<bool> covered(picture->Pixels.size(), false);
        const Bitmap32 readBack{std::int32_t(picture->Width), std::int32_t(picture->Height), picture->Pixels};
        for (std::size_t i = 0; i < slots.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(slots[i].FileIndex));
            const nlohmann::json& f = json["frames"][i];
            // A leftover frame has null as its direction in the JSON, not the internal marker
            // kNoDirection.
            if (slots[i].Direction == kNoDirection) {
                EXPECT_TRUE(f["direction"].is_null());
            } else {
                EXPECT_EQ(f["direction"], slots[i].Direction);
            }
            EXPECT_EQ(f["index"], slots[i].IndexInDirection);
            EXPECT_EQ(f["file_index"], slots[i].FileIndex);
            EXPECT_EQ(f["anchor"]["x"], sheet.Cell.AnchorX);
            EXPECT_EQ(f["anchor"]["y"], sheet.Cell.AnchorY);
            const std::int32_t x = f["rect"]["x"], y = f["rect"]["y"];
            // The size is asserted before the crop because the crop and the marking loop use cw
            // and ch instead of the JSON's own numbers.
            ASSERT_EQ(f["rect"]["width"], cw);
            ASSERT_EQ(f["rect"]["height"], ch);
            // With spacing 3 the frame of index 1 starts at cell width + 3. The row is not
            // computed here; a wrong y shows as wrong pixels in the crop.
            EXPECT_EQ(x, slots[i].IndexInDirection * (cw + c.Spacing));
            EXPECT_EQ(Crop(readBack, x, y, cw, ch).Pixels,
                      ExpectedOnCanvas(anim, slots[i].FileIndex, sheet.Cell).Pixels);
            // Marks the whole cell, transparent pixels included, so the last check looks only at
            // what lies outside the frames' cells.
            for (std::int32_t row = y; row < y + ch; ++row)
                for (std::int32_t col = x; col < x + cw; ++col)
                    covered[std::size_t(row) * picture->Width + std::size_t(col)] = true;
        }
        // Spacing and the cells of missing frames stay transparent.
        for (std::size_t p = 0; p < covered.size(); ++p)
            ASSERT_TRUE(covered[p] || picture->Pixels[p] == 0u) << "pixel " << p;
    }
}

// Cells drawn on several threads make the sheet one thread makes, in memory and
// written row of cells by row, and the caller hears of every cell in order.
TEST(SpriteSheet, ThreadsDrawTheSheetOneThreadDraws) {
    // 37 frames are seven for each of five directions and two left over: 6 rows of 7 cells, five
    // of them unused.
    const LoadedAnimation anim = ActionAnimation({37, ActionVariant::OneTooLarge});
    ScratchFolder scratch;
    std::vector<Rgba32> pictures[2];
    std::vector<std::uint8_t> files[2];
    const std::int32_t threads[2] = {1, 4};
    for (int run = 0; run < 2; ++run) {
        ActionLimits limits;
        limits.MaxThreads = threads[run];
        std::vector<std::size_t> seen;
        WorkObserver observer;
        // The total is the 37 frames, not the 42 cells of the grid. Both routes below report
        // through this one callback.
        observer.Progress = [&](const WorkProgress& p) {
            EXPECT_EQ(p.Total, 37);
            seen.push_back(std::size_t(p.Done));
        };
        pictures[run] = BuildSpriteSheet(anim, {kAllDirections, 3}, {}, limits, observer).Picture.Pixels;
        ASSERT_EQ(seen.size(), 37u);
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i + 1);
        // Emptied so that the second route's count starts at 1 again.
        seen.clear();
        const auto png = scratch.Path() / ("sheet" + std::to_string(run) + ".png");
        DrawAndWriteSpriteSheet(anim, {kAllDirections, 3}, {}, {}, png, {}, "", limits, observer);
        ASSERT_EQ(seen.size(), 37u);
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i + 1);
        // The bytes of the file are kept, not the decoded pixels, so the encoding too must not
        // depend on the number of threads.
        files[run] = testing::ReadFileBytes(png);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(files[0], files[1]);
}

TEST(SpriteSheet, AnchorIsTheAnimationsOriginInTheCell) {
    // The box starts at (-20, -40): the origin lies 20 across and 40 down in every cell.
    const SpriteSheet inside = BuildSpriteSheet(ActionAnimation(), {}, {});
    // The anchor is the box's top left corner with its sign turned: 0 - (-20) = 20 and 0 - (-40) =
    // 40.
    EXPECT_EQ(inside.Cell.AnchorX, 20);
    EXPECT_EQ(inside.Cell.AnchorY, 40);
    // The union of the frames starts at (-25, -30).
    const SpriteSheet wide = BuildSpriteSheet(ActionAnimation({10, ActionVariant::OneTooLarge}), {}, {});
    // One frame reaches outside the box, so the corner of the union counts instead: -25 gives 25
    // and -30 gives 30.
    EXPECT_EQ(wide.Cell.AnchorX, 25);
    EXPECT_EQ(wide.Cell.AnchorY, 30);
}

// Neither "tmp" nor "walk" is a number, so body and action are null, while the file name is still
// given.
TEST(SpriteSheet, JsonOfALooseFileHasNoBodyOrAction) {
    const SpriteSheet sheet = BuildSpriteSheet(ActionAnimation({3}), {}, {});
    RenderSettings settings;
    settings.Mode = BlendMode::CombineOld;
    // A negative colour has to come through as the same signed number.
    settings.NormalColor = -5;
    // Written as six hex digits: the top byte FF is dropped and the leading zero of 0A is kept.
    settings.ScrollBarColor = 0xFF0A0B0C;
    const nlohmann::json json =
        nlohmann::json::parse(SpriteSheetJson(sheet, ActionOriginOfPath("/tmp/walk.bin"), settings, "walk.png"));
    EXPECT_TRUE(json["source"]["body"].is_null());
    EXPECT_TRUE(json["source"]["action"].is_null());
    EXPECT_EQ(json["source"]["file"], "walk.bin");
    EXPECT_EQ(json["image"]["file"], "walk.png");
    EXPECT_EQ(json["render"]["blend"], "combine-old");
    EXPECT_EQ(json["render"]["normal_color"], -5);
    EXPECT_EQ(json["render"]["scrollbar_color"], "0A0B0C");
}

// Every refusal comes from BuildSpriteSheet, which is given no output path. Four frames have no
// directions, so asking for direction 3 is refused just as a bad spacing is.
TEST(SpriteSheet, RefusesBadRequestsBeforeWritingAnything) {
    const LoadedAnimation anim = ActionAnimation();
    ActionLimits tiny;
    tiny.Bitmap.MaxSide = 100;  // a cell fits, five rows of them do not
    const struct {
        std::string Name;
        std::int32_t FrameCount;
        SheetOptions Options;
        ActionLimits Limits;
    } cases[] = {
        {"negative spacing", 10, {kAllDirections, -1}, {}},
        {"spacing over the limit", 10, {kAllDirections, 1025}, {}},
        {"a direction beyond the frames", 4, {3, 0}, {}},
        {"a sheet over the limits", 10, {kAllDirections, 0}, tiny},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Any Error will do; the code is not told apart between the cases.
        EXPECT_THROW(BuildSpriteSheet(ActionAnimation({c.FrameCount}), c.Options, {}, c.Limits), Error);
    }
}

TEST(SpriteSheet, AFileThatCannotBeWrittenIsNamed) {
    const SpriteSheet sheet = BuildSpriteSheet(ActionAnimation(), {}, {});
    ScratchFolder folder;
    // The folder "missing" is never made, so opening the picture fails, while the JSON's own
    // folder does exist.
    const auto png = folder.Path() / "missing" / "sheet.png";
    try {
        WriteSpriteSheet(sheet, {}, {}, png, folder.Path() / "sheet.json");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The message has to name the file that failed, not just report a failure.
        EXPECT_NE(std::string(e.what()).find("sheet.png"), std::string::npos) << e.what();
    }
    // The two are written as a pair: no description without its picture.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "sheet.json"));
}

// A full disk while either file of a new sheet is written leaves the previous sheet and
// its description as they were, never a new picture beside an old description.
TEST(SpriteSheet, AFullDiskLeavesThePreviousPairWhole) {
    ScratchFolder folder;
    const auto png = folder.Path() / "sheet.png";
    const auto json = folder.Path() / "sheet.json";
    // The earlier pair shows all five directions, so it differs from the next one in both picture
    // and description.
    WriteSpriteSheet(BuildSpriteSheet(ActionAnimation({10}), {}, {}), {}, {}, png, json);
    const auto oldPng = ReadFileBytes(png);
    const auto oldJson = ReadFileBytes(json);
    // One direction: another picture, a shorter description.
    const SpriteSheet next = BuildSpriteSheet(ActionAnimation({10}), {1, 0}, {});
    // Written once with no fault to learn the sizes of both files, from which the rooms below are
    // taken.
    ScratchFolder probe;
    WriteSpriteSheet(next, {}, {}, probe.Path() / "sheet.png", probe.Path() / "sheet.json");
    const std::uint64_t pngSize = std::filesystem::file_size(probe.Path() / "sheet.png");
    const std::uint64_t jsonSize = std::filesystem::file_size(probe.Path() / "sheet.json");
    // Room for nothing, for the smaller file only, for all but the last byte of the larger;
    // written from the drawn sheet, and drawn as it is written.
    const std::function<void(const WriteOptions&)> writes[] = {
        [&](const WriteOptions& w) { WriteSpriteSheet(next, {}, {}, png, json, kPngCompression, w); },
        [&](const WriteOptions& w) {
            // The empty arguments keep the defaults for what lies between the paths and the write
            // options, which come last.
            DrawAndWriteSpriteSheet(ActionAnimation({10}), {1, 0}, {}, {}, png, json, {}, {}, {}, kPngCompression, w);
        },
    };
    // All six rounds share one folder and the old pair is not written again, so damage from one
    // round would also fail the later ones.
    for (const auto& write : writes)
    for (const std::uint64_t room : {std::uint64_t(0), std::min(pngSize, jsonSize), std::max(pngSize, jsonSize) - 1}) {
        SCOPED_TRACE(room);
        // Each room is smaller than the larger of the two files, so at least one of the pair
        // cannot be finished.
        const WriteOptions full{{}, WriteFault{room, ENOSPC}};
        // The ENOSPC of the fault must reach the caller as NoSpace, on both routes.
        EXPECT_EQ(ThrownCode([&] { write(full); }), ErrorCode::NoSpace);
        EXPECT_EQ(ReadFileBytes(png), oldPng);
        EXPECT_EQ(ReadFileBytes(json), oldJson);
        std::size_t names = 0;
        // Only the number of entries matters: more than two would mean a temporary left behind.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++names;
        EXPECT_EQ(names, 2u);
    }
}

}  // namespace
}  // namespace velmora
