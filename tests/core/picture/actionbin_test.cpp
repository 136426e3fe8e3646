// Building a BIN action from RGBA pictures: the round trip through the canvas pictures,
// the exact palette, where frames land, edge weights read back from the runs, more
// than 256 colours, and the refusals.
#include <gtest/gtest.h>

#include <set>

#include "builtreadback.h"
#include "core/picture/actionbin.h"
#include "core/render/frameview.h"
#include "demo/demolibrary.h"

namespace velmora {
namespace {

using testing::CanvasPictures;
using testing::ColoursUsed;
using testing::ExpectSameCanvases;
using testing::GeneratedAction;
using testing::ParseBuilt;
using testing::ReadRunsBack;

// Alpha 0 with colour 0, so a cleared pixel has no colour that could reach a palette.
constexpr Rgba32 kClear = 0;

Rgba32 Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

// Both sides are widened before they are multiplied, so the pixel count is not computed in 32
// bits. The vector must hold exactly w * h pixels, because the builder refuses a picture whose
// count and size disagree.
Bitmap32 Blank(std::int32_t w, std::int32_t h) {
    return {w, h, std::vector<Rgba32>(std::size_t(w) * std::size_t(h), kClear)};
}

// Pixels lie row by row: in a picture 3 wide, (2, 1) is element 1 * 3 + 2 = 5. There is no bounds
// check, so x and y must lie inside the picture.
void Put(Bitmap32& b, std::int32_t x, std::int32_t y, Rgba32 c) { b.Pixels[std::size_t(y) * std::size_t(b.Width) + std::size_t(x)] = c; }

// Five is the smallest count that makes five directions of equal length. The name passed in is
// overwritten with f0.png to f4.png, which is why callers give "", and the refusal tests look for
// these names in the messages.
std::vector<ActionPicture> FiveOf(const ActionPicture& picture) {
    std::vector<ActionPicture> frames(5, picture);
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i].Name = "f" + std::to_string(i) + ".png";
    return frames;
}

// Parses the bytes, draws each frame as a canvas picture, builds a new action from those pictures
// and compares the canvases of both. The input must have no edge pixels, as Edges stays at its
// default here.
void ExpectRoundTrip(const std::vector<std::uint8_t>& bytes) {
    const LoadedAnimation original = ParseBuilt(bytes);
    ActionBuildOptions options;
    // The original's own box is stated because the builder would otherwise shrink the canvas to
    // the smallest box around the frames, and the canvases could then differ in size.
    options.Box = AnimationBox{original.MainInitX, original.MainInitY, original.MainEndX, original.MainEndY};
    options.AllowPartialDirections = true;
    const BuiltAction built = BuildActionBin(CanvasPictures(original), options);
    const LoadedAnimation rebuilt = ParseBuilt(built.File);
    EXPECT_FALSE(built.Quantized);
    EXPECT_TRUE(built.BoxFromInput);
    ExpectSameCanvases(original, rebuilt);
    // Only an upper bound: the rebuilt palette holds just the colours that appear in the pictures.
    EXPECT_LE(rebuilt.BinPalette.size(), ColoursUsed(original));
    // The size limit is 3 percent over the original plus one extra frame entry per frame. An
    // original of 10000 bytes may grow to 10300 plus that table.
    const std::size_t originalFrameTable = kBinFrameEntrySize * original.DrawFrames.size();
    EXPECT_LE(built.File.size(), bytes.size() * 103 / 100 + originalFrameTable);
    // The same pictures give the same bytes.
    EXPECT_EQ(BuildActionBin(CanvasPictures(original), options).File, built.File);
}

TEST(ActionBin, GeneratedActionsComeBackAsTheyWereInEveryBlendMode) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        ExpectRoundTrip(GeneratedAction(seed, seed == 3 ? 7 : 10));
    }
}

TEST(ActionBin, DemoActionsComeBackAsTheyWereInEveryBlendMode) {
    // Counted so that the test fails when no demo file is visited; the loop alone would then pass
    // without checking anything.
    std::size_t actions = 0;
    ForEachDemoFile([&](const DemoFile& file) {
        SCOPED_TRACE(file.BodyFolder + "/" + file.FileName);
        // Edges are taken out first, since a build with default options writes full pixels only
        // and edge weights could not come back.
        ExpectRoundTrip(testing::WithoutEdges(file.Bytes));
        ++actions;
    });
    EXPECT_GT(actions, 0u);
}

TEST(ActionBin, PaletteIsExactlyTheColoursInFirstAppearanceOrder) {
    // Frame 0 meets blue, red (twice); frame 1 meets green, then blue again. Alpha 200
    // counts as a full pixel of its colour; alpha 100 is skipped.
    Bitmap32 first = Blank(3, 2), second = Blank(3, 2);
    // Pictures are scanned row by row, so blue at (2, 0) is met before the reds of row 1 and takes
    // index 0, although it stands further right.
    Put(first, 2, 0, Opaque(0x0000FF));
    // Red at alpha 0xC8 = 200. It must share index 1 with the opaque red beside it, which shows
    // that alpha makes no second palette entry.
    Put(first, 0, 1, 0xC8FF0000u);
    Put(first, 1, 1, Opaque(0xFF0000));
    Put(first, 2, 1, 0x64123456u);
    Put(second, 0, 0, Opaque(0x00FF00));
    Put(second, 1, 0, Opaque(0x0000FF));
    // Only frame 0 keeps the first picture; frames 1 to 4 all get the second, so green is first
    // met in frame 1 and becomes index 2.
    std::vector<ActionPicture> frames = FiveOf({"", first, 0, 0});
    for (std::size_t i = 1; i < 5; ++i) frames[i].Picture = second;
    const BuiltAction built = BuildActionBin(frames);
    const LoadedAnimation anim = ParseBuilt(built.File);
    const std::vector<PaletteColour> expected = {{0, 0, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}};
    EXPECT_EQ(anim.BinPalette, expected);
    EXPECT_EQ(ColourReport(built), "3 colours, kept exactly");
    // Cells run row by row over the cropped box, so cell y * 3 + x is pixel (x, y). Cell 2 is the
    // blue at (2, 0), cells 3 and 4 are the reds, and cell 5 is the skipped pixel at (2, 1), which
    // reads back as -1.
    const std::vector<BinCell> cells = ReadRunsBack(anim, 0);
    ASSERT_EQ(cells.size(), 6u);  // the 3 x 2 box of the kept pixels
    EXPECT_EQ(cells[2].Index, 0);
    EXPECT_EQ(cells[3].Index, 1);
    EXPECT_EQ(cells[4].Index, 1);
    EXPECT_EQ(cells[5].Index, -1);
}

// Coordinates are relative to the anchor. A frame's end is one past its last pixel, while the
// box's end is the last pixel itself. For "a block", x runs from 2 to 6 with the anchor at 5:
// InitX is 2 - 5 = -3, EndX is 6 + 1 - 5 = 2, and the box ends at 1.
struct PlacementCase {
    std::string Name;
    std::int32_t Width, Height;
    std::vector<std::pair<std::int32_t, std::int32_t>> Pixels;  // kept pixels of frame 0
    std::int32_t AnchorX, AnchorY;
    std::int16_t InitX, InitY, EndX, EndY;  // what frame 0 must say
    AnimationBox Box;                       // the smallest box over the five frames
};

// The other four frames always add the point (4 - 5, 6 - 9) = (-1, -3) to the box. An empty frame
// 0 adds nothing: its record is all zeros, yet the expected box stays at that one point and does
// not stretch to (0, 0).
TEST(ActionBin, FramesAreCroppedToTheirPixelsAndPlacedByTheAnchor) {
    // Frames 1..4 each hold one pixel at (4, 6) of a 10 x 10 picture anchored at (5, 9).
    const std::vector<PlacementCase> cases = {
        {"a block", 10, 10, {{2, 3}, {6, 8}}, 5, 9, -3, -6, 2, 0, {-3, -6, 1, -1}},
        {"one pixel on the anchor", 10, 10, {{5, 9}}, 5, 9, 0, 0, 1, 1, {-1, -3, 0, 0}},
        {"an empty frame sits at the anchor", 10, 10, {}, 5, 9, 0, 0, 0, 0, {-1, -3, -1, -3}},
        {"the anchor off the picture", 4, 4, {{0, 0}, {3, 3}}, -20, 30, 20, -30, 24, -26, {-1, -30, 23, -3}},
        {"a frame that reaches past where the others stand", 40, 3, {{0, 2}, {39, 0}}, 5, 9, -5, -9, 35, -6,
         {-5, -9, 34, -3}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bitmap32 picture = Blank(c.Width, c.Height);
        for (auto [x, y] : c.Pixels) Put(picture, x, y, Opaque(0x405060));
        Bitmap32 others = Blank(10, 10);
        Put(others, 4, 6, Opaque(0x405060));
        std::vector<ActionPicture> frames = FiveOf({"", others, 5, 9});
        // Frame 0 has its own picture size and anchor, so the cases also show that frames of one
        // action need not agree in either.
        frames[0] = {"f0.png", picture, c.AnchorX, c.AnchorY};
        const BuiltAction built = BuildActionBin(frames);
        const LoadedAnimation anim = ParseBuilt(built.File);
        const FrameRecord& f = anim.DrawFrames[0];
        EXPECT_EQ(f.InitCoordsX, c.InitX);
        EXPECT_EQ(f.InitCoordsY, c.InitY);
        EXPECT_EQ(f.EndCoordsX, c.EndX);
        EXPECT_EQ(f.EndCoordsY, c.EndY);
        EXPECT_EQ(built.Box, c.Box);
        // The extra parentheses are needed: the macro would otherwise split its arguments at the
        // commas inside the braces.
        EXPECT_EQ((AnimationBox{anim.MainInitX, anim.MainInitY, anim.MainEndX, anim.MainEndY}), c.Box);
        // Every frame stands on the canvas where the picture had it.
        for (std::int32_t i = 0; i < 5; ++i) {
            const FrameView view = RenderFrameView(anim, i, {});
            ASSERT_TRUE(view.CanvasFits);
        }
    }
}

// A stated box may be larger than the frames need, but must hold every kept pixel, with its end
// coordinates included. One that is too small is not an error: the builder falls back to the
// smallest box and reports it through BoxFromInput.
TEST(ActionBin, AStatedBoxIsKeptOnlyWhenEveryFrameFitsIt) {
    Bitmap32 picture = Blank(4, 4);
    Put(picture, 1, 1, Opaque(0x112233));
    Put(picture, 2, 3, Opaque(0x112233));
    const std::vector<ActionPicture> frames = FiveOf({"", picture, 2, 4});  // pixels at (-1, -3) .. (0, -1)
    const struct {
        AnimationBox Stated;
        bool Kept;
    } cases[] = {
        {{-10, -20, 10, 0}, true},
        {{-1, -3, 0, -1}, true},    // exactly the frames
        {{0, -3, 0, -1}, false},    // a frame starts before the box
        {{-1, -3, 0, -2}, false},   // the canvas is a row short
    };
    for (const auto& c : cases) {
        ActionBuildOptions options;
        options.Box = c.Stated;
        const BuiltAction built = BuildActionBin(frames, options);
        EXPECT_EQ(built.BoxFromInput, c.Kept);
        // The fallback is the pixels' own extent: x from 1 - 2 to 2 - 2, y from 1 - 4 to 3 - 4.
        EXPECT_EQ(built.Box, c.Kept ? c.Stated : (AnimationBox{-1, -3, 0, -1}));
    }
}

TEST(ActionBin, EdgesBecomeEdgePixelsWeightedByAlpha) {
    // One row of every alpha 0..255: with edges, 1..254 are edge pixels.
    Bitmap32 picture = Blank(256, 1);
    // Alpha goes in the top byte and equals x. The colour is the same throughout, so every kept
    // cell must have palette index 0.
    for (std::int32_t a = 0; a < 256; ++a) Put(picture, a, 0, (Rgba32(a) << 24) | 0x336699u);
    ActionBuildOptions edges;
    edges.Edges = true;
    const LoadedAnimation anim = ParseBuilt(BuildActionBin(FiveOf({"", picture, 0, 0}), edges).File);
    const std::vector<BinCell> cells = ReadRunsBack(anim, 0);
    ASSERT_EQ(cells.size(), 255u);  // alpha 0 at x = 0 is cropped away
    for (std::int32_t a = 1; a < 256; ++a) {
        // Cell 0 is the pixel at x = 1, hence the shift by one.
        const BinCell& cell = cells[std::size_t(a - 1)];
        EXPECT_EQ(cell.Index, 0) << a;
        // A full pixel reads back with weight 0, so an edge pixel must never round down to 0 or it
        // would turn solid.
        if (a == 255) {
            EXPECT_EQ(cell.Weight, 0);
        } else {
            // Alpha scales from 0..255 to 0..15 with a tolerance of one. Alpha 128 gives 7.53, so
            // 7 or 8 passes; alpha 1 gives 0.06, where only the lower bound of 1 decides.
            EXPECT_GE(cell.Weight, 1) << a;
            EXPECT_NEAR(double(cell.Weight), a * 15.0 / 255.0, 1.0) << a;
        }
    }
    // Without edges, the same row keeps alpha 128..255 as full pixels.
    const LoadedAnimation hard = ParseBuilt(BuildActionBin(FiveOf({"", picture, 0, 0})).File);
    // The anchor is at 0, so the frame's start is the x of the first pixel kept, which here is
    // also its alpha.
    EXPECT_EQ(hard.DrawFrames[0].InitCoordsX, 128);
    for (const BinCell& cell : ReadRunsBack(hard, 0)) EXPECT_EQ(cell.Weight, 0);
}

TEST(ActionBin, MoreThan256ColoursShareOneQuantizedPalette) {
    // 5 frames of 24 x 24 pixels, every pixel a colour of its own (2880 colours).
    std::vector<ActionPicture> frames;
    // Red tells the frames apart (0 to 200), green the columns and blue the rows (0 to 230 each).
    // No channel passes 255, so no two pixels share a colour.
    for (std::int32_t f = 0; f < 5; ++f) {
        Bitmap32 picture = Blank(24, 24);
        for (std::int32_t y = 0; y < 24; ++y)
            for (std::int32_t x = 0; x < 24; ++x)
                Put(picture, x, y, Opaque(std::uint32_t(f * 50) << 16 | std::uint32_t(x * 10) << 8 | std::uint32_t(y * 10)));
        frames.push_back({"f" + std::to_string(f), picture, 12, 24});
    }
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither);
        ActionBuildOptions options;
        options.Dither = dither;
        const BuiltAction built = BuildActionBin(frames, options);
        EXPECT_TRUE(built.Quantized);
        EXPECT_EQ(built.InputColours, 2880u);
        EXPECT_LE(built.PaletteSize, 256u);
        // 2880 colours cannot fit 256 entries without loss, so an error of zero would mean that it
        // was not measured.
        EXPECT_GT(built.MeanSquareError, 0.0);
        EXPECT_GT(built.Psnr, 25.0);
        EXPECT_NE(ColourReport(built).find("quantized 2880 colours to "), std::string::npos);
        const LoadedAnimation anim = ParseBuilt(built.File);
        EXPECT_EQ(anim.BinPalette.size(), built.PaletteSize);
        // The error is summed again from the parsed file, over 5 * 24 * 24 pixels of 3 channels,
        // which is 8640 samples.
        double squared = 0;
        for (std::int32_t f = 0; f < 5; ++f) {
            const std::vector<BinCell> cells = ReadRunsBack(anim, f);
            // Every pixel is opaque, so nothing is cropped and cell i matches pixel i of the
            // source picture. The comparison below depends on that.
            ASSERT_EQ(cells.size(), 24u * 24u);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                // Both index checks stop the test before the palette lookup could read out of
                // range.
                ASSERT_GE(cells[i].Index, 0);
                ASSERT_LT(std::size_t(cells[i].Index), anim.BinPalette.size());
                const PaletteColour& c = anim.BinPalette[std::size_t(cells[i].Index)];
                const Rgba32 want = frames[std::size_t(f)].Picture.Pixels[i];
                const double dr = c.Red - RedOf(want), dg = c.Green - GreenOf(want), db = c.Blue - BlueOf(want);
                squared += dr * dr + dg * dg + db * db;
            }
        }
        // The reported error is the one the file holds.
        EXPECT_NEAR(built.MeanSquareError, squared / (3.0 * 5 * 24 * 24), 1e-9);
        // Quantizing and dithering must be repeatable too, not only the exact palette.
        EXPECT_EQ(BuildActionBin(frames, options).File, built.File);
    }
}

TEST(ActionBin, RefusalsNameThePictureAndTheReason) {
    Bitmap32 one = Blank(2, 2);
    Put(one, 0, 0, Opaque(0x010203));
    // Only the last pixel is kept, so cropping puts the frame's left edge at 39999, past the int16
    // maximum of 32767.
    Bitmap32 wide = Blank(40000, 1);
    Put(wide, 39999, 0, Opaque(0x010203));
    // One pixel short: 3 where 2 x 2 needs 4.
    Bitmap32 broken = one;
    broken.Pixels.pop_back();
    // Each case starts from five good frames and spoils one thing. For "far.png" the top edge is 0
    // - (-32768) = 32768, just one past the int16 range.
    const struct {
        std::string Name;
        std::vector<ActionPicture> Frames;
        std::string Message;
    } cases[] = {
        {"no frames", {}, "There are no frames to build an action from."},
        {"four frames", [&] { auto f = FiveOf({"", one, 0, 0}); f.pop_back(); return f; }(),
         "4 frames are not five directions of equal length (f3.png is the last)"},
        {"one frame", [&] { auto f = FiveOf({"", one, 0, 0}); f.resize(1); return f; }(),
         "1 frame is not five directions of equal length (f0.png is the last)"},
        {"past int16 on the right", [&] { auto f = FiveOf({"", one, 0, 0}); f[2] = {"wide.png", wide, 0, 0}; return f; }(),
         "wide.png: the frame's left edge lies at 39999 from the anchor, past the BIN format's coordinates"},
        {"past int16 by the anchor", [&] { auto f = FiveOf({"", one, 0, 0}); f[1] = {"far.png", one, 0, -32768}; return f; }(),
         "far.png: the frame's top edge lies at 32768"},
        {"pixels missing", [&] { auto f = FiveOf({"", one, 0, 0}); f[4] = {"broken.png", broken, 0, 0}; return f; }(),
         "broken.png: the picture holds 3 pixels for a size of 2 x 2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            BuildActionBin(c.Frames);
            // Reached only when nothing was thrown; without it a build that went through would
            // pass.
            ADD_FAILURE() << "built";
        } catch (const Error& e) {
            // The expected text may stand anywhere in the message, so some cases give only its
            // beginning.
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

// Pictures flattened onto a key colour: pixels of exactly that colour are left out
// whatever their alpha (an edge pixel of it too), any other colour is kept; a frame that
// leaves nothing out is refused only when asked, naming the frame and the key colour.
TEST(ActionBin, TheKeyColourIsLeftOutAndSolidFramesAreRefusedWhenAsked) {
    Bitmap32 flat = Blank(3, 3);
    for (Rgba32& pixel : flat.Pixels) pixel = Opaque(0x00FF00);
    Put(flat, 1, 1, Opaque(0xC00000));
    Put(flat, 2, 2, 0x8000FF00u);  // the key colour at half alpha
    Put(flat, 0, 2, Opaque(0x00FF01));  // one step from it
    const std::vector<ActionPicture> frames = FiveOf({"", flat, 1, 3});

    ActionBuildOptions plain;
    // With edges on, the half-alpha key pixel would become an edge pixel, so its absence later is
    // due to the key colour alone.
    plain.Edges = true;
    EXPECT_EQ(ParseBuilt(BuildActionBin(frames, plain).File).DrawFrames[0].Width, 3);  // a solid box, as asked

    const struct {
        const char* Name;
        std::optional<std::uint32_t> Key;
        std::string Said;  // empty: built
    } cases[] = {
        {"no key colour", std::nullopt, "f0.png: no pixel of the picture is transparent, so the frame would build into a solid 3 x 3 box"},
        {"a colour not there", 0x0000FFu, "f0.png: no pixel of the picture is transparent or of the key colour 0000FF"},
        {"the ground", 0x00FF00u, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ActionBuildOptions options = plain;
        options.KeyColour = c.Key;
        options.RefuseSolidFrames = true;
        if (!c.Said.empty()) {
            try {
                BuildActionBin(frames, options);
                ADD_FAILURE() << "built";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(c.Said), std::string::npos) << e.what();
                // Both refusals must also point to the option that sets a key colour.
                EXPECT_NE(std::string(e.what()).find("(--key-color RRGGBB)"), std::string::npos) << e.what();
            }
            continue;
        }
        const BuiltAction built = BuildActionBin(frames, options);
        // C00000 and 00FF01 remain; the match is exact, so one step away from the key is kept.
        EXPECT_EQ(built.PaletteSize, 2u);  // the red and the near-key colour
        const LoadedAnimation anim = ParseBuilt(built.File);
        for (const FrameRecord& frame : anim.DrawFrames) {
            // The kept pixels are (1, 1) and (0, 2). Their crop starts at (0, 1), which is (-1,
            // -2) from the anchor (1, 3), and is 2 x 2.
            EXPECT_EQ(frame.InitCoordsX, -1);
            EXPECT_EQ(frame.InitCoordsY, -2);
            EXPECT_EQ(frame.Width, 2);
            EXPECT_EQ(frame.Height, 2);
        }
        // Built as if the key colour had been transparent.
        Bitmap32 cleared = flat;
        // The mask drops alpha, so the half-alpha pixel is cleared along with the opaque ones.
        for (Rgba32& pixel : cleared.Pixels)
            if ((pixel & 0xFFFFFFu) == 0x00FF00u) pixel = kClear;
        ActionBuildOptions noKey = plain;
        // The refusal stays on with no key colour: the cleared pixels are now transparent, so the
        // frames are no longer solid.
        noKey.RefuseSolidFrames = true;
        EXPECT_EQ(BuildActionBin(FiveOf({"", cleared, 1, 3}), noKey).File, built.File);
    }
}

TEST(ActionBin, PartialDirectionsAreBuiltOnlyWhenAllowedAndWarned) {
    Bitmap32 one = Blank(1, 1);
    Put(one, 0, 0, Opaque(0x010203));
    std::vector<ActionPicture> frames = FiveOf({"", one, 0, 0});
    // Six frames leave one over after five directions of one frame each.
    frames.push_back({"f5.png", one, 0, 0});
    ActionBuildOptions options;
    options.AllowPartialDirections = true;
    const BuiltAction built = BuildActionBin(frames, options);
    // The file keeps all six frames; the warning speaks only of what the exports drop.
    EXPECT_EQ(ParseBuilt(built.File).FrameCount, 6);
    ASSERT_EQ(built.Warnings.size(), 1u);
    EXPECT_EQ(built.Warnings[0], "6 frames are not five directions of equal length: the exports will drop the 1 frame past the five directions.");
}

}  // namespace
}  // namespace velmora
