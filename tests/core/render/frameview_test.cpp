/*
 * Checks how a frame is laid on a canvas the size of its animation's main box, and what a view
 * reports about both. BoxAnimation and RecordOf fill in bare headers for the geometry tests, while
 * WrittenAnimation goes through the BIN writer and loader, so that RenderFrameView has real pixels
 * to decode. The tests build up from canvas size and placement to the whole view, with its
 * refusal, its missing canvas and its reuse from one frame to the next. The last ones darken the
 * palette, which changes the animation in place and so shows in later renders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/errorcode.h"
#include "core/format/binwriter.h"
#include "core/render/frameview.h"

namespace velmora {
namespace {

LoadedAnimation BoxAnimation(std::int16_t initX, std::int16_t initY, std::int16_t endX, std::int16_t endY) {
    LoadedAnimation anim;
    anim.MainInitX = initX;
    anim.MainInitY = initY;
    anim.MainEndX = endX;
    anim.MainEndY = endY;
    return anim;
}

// Width and height are the plain corner differences, without the plus one of the canvas, and turn
// negative when the end lies before the start. The subtraction is done in 32 bits, so -32768 to
// 32767 gives 65535.
FrameRecord RecordOf(std::int16_t initX, std::int16_t initY, std::int16_t endX, std::int16_t endY) {
    FrameRecord f;
    f.InitCoordsX = initX;
    f.InitCoordsY = initY;
    f.EndCoordsX = endX;
    f.EndCoordsY = endY;
    f.Width = std::int32_t(endX) - initX;
    f.Height = std::int32_t(endY) - initY;
    return f;
}

// A frame bitmap whose every pixel is distinct, so a misplaced copy shows.
Bitmap32 NumberedBitmap(std::int32_t width, std::int32_t height) {
    Bitmap32 b;
    b.Width = width;
    b.Height = height;
    // Values run from 0xFF000001 upwards, so no pixel equals 0, the value of a clear canvas pixel;
    // the tests tell copied from clear by that.
    for (std::int32_t i = 0; i < width * height; ++i) b.Pixels.push_back(0xFF000000u | Rgba32(i + 1));
    return b;
}

// One animation written by our BIN writer and read back: a 3 x 2 frame of palette
// entry 0 at (2, 1) inside the given box.
LoadedAnimation WrittenAnimation(std::int16_t endX, std::int16_t endY, std::int16_t initX = 0,
                                 std::int16_t initY = 0) {
    BinFileContents layout;
    layout.MainInitX = initX;
    layout.MainInitY = initY;
    layout.MainEndX = endX;
    layout.MainEndY = endY;
    layout.Palette = {{160, 20, 30, 0}};
    BinFrameContents frame;
    frame.InitX = 2;
    frame.InitY = 1;
    frame.Width = 3;
    frame.Height = 2;
    // One cell for each pixel, 3 x 2 = 6; change the two sizes and this count together.
    frame.Cells.assign(6, BinCell{0, 0});
    layout.Frames.push_back(frame);
    LoadedAnimation anim;
    EXPECT_EQ(ParseBinFile(BuildBinFile(layout), anim).Status, LoadStatus::Loaded);
    return anim;
}

TEST(CanvasSize, IsTheAbsoluteBoxDifferencePlusOne) {
    const struct {
        std::int16_t initX, initY, endX, endY;
        std::int32_t width, height;
    } cases[] = {
        {0, 0, 99, 49, 100, 50},
        {99, 49, 0, 0, 100, 50},  // swapped corners
        {-20, 7, 30, -3, 51, 11},
        {5, 5, 5, 5, 1, 1},
        {-32768, -32768, 32767, 32767, 65536, 65536},  // no 16-bit overflow
    };
    for (const auto& c : cases) {
        const CanvasSize size = CanvasSizeOf(BoxAnimation(c.initX, c.initY, c.endX, c.endY));
        EXPECT_EQ(size.Width, c.width) << c.initX << ".." << c.endX;
        EXPECT_EQ(size.Height, c.height) << c.initY << ".." << c.endY;
    }
}

TEST(PlaceOnCanvas, OffsetIsTheAbsoluteDistanceFromTheBoxCorner) {
    // Shift -5 puts the frame's left edge at 5 and shift 5 puts it at 15, each 5 away from the box
    // corner at 10, so both must land in canvas column 5. The row is 23 - 20 = 3.
    for (std::int16_t shift : {std::int16_t(-5), std::int16_t(5)}) {
        LoadedAnimation anim = BoxAnimation(10, 20, 29, 39);
        anim.DrawFrames.push_back(RecordOf(std::int16_t(10 + shift), 23, std::int16_t(13 + shift), 25));
        const Bitmap32 frame = NumberedBitmap(3, 2);
        const Bitmap32 canvas = PlaceOnCanvas(anim, 0, frame, CanvasSizeOf(anim));
        ASSERT_EQ(canvas.Width, 20);
        ASSERT_EQ(canvas.Height, 20);
        for (std::int32_t y = 0; y < 20; ++y)
            for (std::int32_t x = 0; x < 20; ++x) {
                const bool inside = x >= 5 && x < 8 && y >= 3 && y < 5;
                EXPECT_EQ(canvas.At(x, y), inside ? frame.At(x - 5, y - 3) : 0u)
                    << "shift " << shift << " at " << x << "," << y;
            }
    }
}

// The box 0 to 9 by 0 to 4 counts both of its corners and makes a 10 x 5 canvas, while a record
// with the same corners is 9 x 4. Column 9 and row 4 therefore receive nothing and stay 0.
TEST(PlaceOnCanvas, FrameOfTheCornerDifferenceLeavesLastColumnAndRowClear) {
    LoadedAnimation anim = BoxAnimation(0, 0, 9, 4);
    anim.DrawFrames.push_back(RecordOf(0, 0, 9, 4));
    const Bitmap32 frame = NumberedBitmap(9, 4);
    const Bitmap32 canvas = PlaceOnCanvas(anim, 0, frame, CanvasSizeOf(anim));
    ASSERT_EQ(canvas.Width, 10);
    ASSERT_EQ(canvas.Height, 5);
    for (std::int32_t y = 0; y < 5; ++y)
        for (std::int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(canvas.At(x, y), (x < 9 && y < 4) ? frame.At(x, y) : 0u) << x << "," << y;
}

TEST(PlaceOnCanvas, PixelsPastTheEdgeAreDroppedWhereverTheFrameLies) {
    const struct {
        std::int16_t initX, initY;
        std::int32_t kept;  // pixels of the 4 x 4 frame that land on the 6 x 6 canvas
    } cases[] = {
        {4, 4, 4},       // overhangs right and bottom by 2
        {5, 0, 4},       // only the first column fits
        {6, 0, 0},       // starts just past the right edge
        {0, 30000, 0},   // far below
        {-2000, 0, 0},   // the distance is absolute: far to the right
    };
    // At (4, 4) the frame covers canvas columns 4 and 5 in rows 4 and 5, which keeps 2 x 2 = 4
    // pixels; at (5, 0) one column of 4 rows is left.
    for (const auto& c : cases) {
        LoadedAnimation anim = BoxAnimation(0, 0, 5, 5);
        anim.DrawFrames.push_back(RecordOf(c.initX, c.initY, std::int16_t(c.initX + 4), std::int16_t(c.initY + 4)));
        const Bitmap32 canvas = PlaceOnCanvas(anim, 0, NumberedBitmap(4, 4), CanvasSizeOf(anim));
        ASSERT_EQ(canvas.Pixels.size(), 36u);
        std::int32_t kept = 0;
        for (Rgba32 p : canvas.Pixels) kept += p != 0;
        EXPECT_EQ(kept, c.kept) << c.initX << "," << c.initY;
    }
}

TEST(CanvasRefusal, NamesFrameThenCanvasOnTwoLines) {
    EXPECT_EQ(CanvasRefusalMessage(120, 80, 100, 200), "Original: 120, 80\r\nBlack: 100, 200");
}

TEST(InformationLines, ListsFourteenLinesWithSignedDifferences) {
    // The canvas is 47 + 1 = 48 by 15 + 1 = 16 here. The frame size passed as 10, 20 differs in
    // sign from the record's -10, -20, so a line that took its numbers from the wrong source would
    // show.
    LoadedAnimation anim = BoxAnimation(-7, 3, 40, -12);
    FrameRecord f = RecordOf(20, 30, 10, 10);  // ends before it starts: -10, -20
    f.DataOffset = 1234;
    anim.DrawFrames = {FrameRecord{}, f};
    const std::vector<std::string> lines = InformationLines(anim, 1, 10, 20, CanvasSizeOf(anim));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Picture 1: 10, 20", "Picture 2: 48, 16", "MainInitX: -7", "MainInitY: 3",
                         "MainEndX: 40", "MainEndY: -12", "InitCoordsX: 20", "InitCoordsY: 30",
                         "EndCoordsX: 10", "EndCoordsY: 10", "Widht: -10", "Height: -20", "Size: 200",
                         "Offset: 1234"}));
}

TEST(InformationLines, SizeWrapsAsA32BitProduct) {
    LoadedAnimation anim;
    // The product is -4294836225, and adding 2^32 brings it into the signed 32-bit range as
    // 131071.
    FrameRecord f = RecordOf(32767, -32768, -32768, 32767);  // -65535 x 65535
    anim.DrawFrames.push_back(f);
    EXPECT_EQ(InformationLines(anim, 0, 0, 0, {})[12], "Size: 131071");
    // The corners stay as they were, so the new result shows that the size comes from the Width
    // and Height fields: 2500000000 - 2^32 = -1794967296.
    anim.DrawFrames[0].Width = 50000;
    anim.DrawFrames[0].Height = 50000;
    EXPECT_EQ(InformationLines(anim, 0, 0, 0, {})[12], "Size: -1794967296");
}

TEST(InformationLines, RefusesAnIndexOutsideTheFrames) {
    LoadedAnimation anim;
    anim.DrawFrames.resize(2);
    EXPECT_EQ(ThrownCode([&] { InformationLines(anim, 2, 0, 0, {}); }), ErrorCode::BadValue);
    EXPECT_EQ(ThrownCode([&] { InformationLines(anim, -1, 0, 0, {}); }), ErrorCode::BadValue);
    EXPECT_EQ(ThrownCode([&] { PlaceOnCanvas(anim, 2, NumberedBitmap(1, 1), {1, 1}); }), ErrorCode::BadValue);
}

TEST(RenderFrameView, PlacesTheDecodedFrameAndListsItsLines) {
    const LoadedAnimation anim = WrittenAnimation(9, 4);
    const FrameView view = RenderFrameView(anim, 0, RenderSettings{});
    ASSERT_TRUE(view.CanvasFits);
    EXPECT_FALSE(view.Refusal);
    ASSERT_EQ(view.Frame.Width, 3);
    ASSERT_EQ(view.Frame.Height, 2);
    ASSERT_EQ(view.Canvas.Width, 10);
    ASSERT_EQ(view.Canvas.Height, 5);
    // The palette entry's fourth value is 0, yet the pixel is drawn with alpha 255; uncovered
    // canvas stays 0.
    const Rgba32 drawn = MakeColor32(160, 20, 30, 255);
    for (std::int32_t y = 0; y < 5; ++y)
        for (std::int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(view.Canvas.At(x, y), (x >= 2 && x < 5 && y >= 1 && y < 3) ? drawn : 0u) << x << "," << y;
    ASSERT_EQ(view.InfoLines.size(), 14u);
    EXPECT_EQ(view.InfoLines[0], "Picture 1: 3, 2");
    EXPECT_EQ(view.InfoLines[1], "Picture 2: 10, 5");
    EXPECT_EQ(view.InfoLines[13], "Offset: " + std::to_string(anim.DrawFrames[0].DataOffset));
}

TEST(RenderFrameView, RefusesACanvasSmallerThanTheFrameButKeepsTheFrame) {
    const struct {
        std::int16_t endX, endY;
        const char* refusal;
    } cases[] = {
        {1, 4, "Original: 3, 2\r\nBlack: 2, 5"},
        {9, 0, "Original: 3, 2\r\nBlack: 10, 1"},
    };
    // Each box is too small in one direction only: an end x of 1 gives 2 columns for a frame of 3,
    // an end y of 0 gives 1 row for a frame of 2. The refusal is handed back in the view, not
    // thrown.
    for (const auto& c : cases) {
        const FrameView view = RenderFrameView(WrittenAnimation(c.endX, c.endY), 0, RenderSettings{});
        EXPECT_FALSE(view.CanvasFits);
        ASSERT_TRUE(view.Refusal);
        EXPECT_EQ(view.Refusal->what(), std::string(c.refusal));
        EXPECT_EQ(view.Frame.Width, 3);
        EXPECT_TRUE(view.Canvas.Pixels.empty());
        EXPECT_TRUE(view.InfoLines.empty());
    }
}

// Limits under which WrittenAnimation(9, 4)'s canvas of 10 x 5 is too large.
BitmapLimits FortyNinePixels() {
    BitmapLimits limits;
    limits.MaxPixels = 49;
    return limits;
}

// One render step with the bitmap limits it runs under; Name goes into the trace, so a failure
// tells which step it belongs to.
struct RenderCase {
    const char* Name;
    LoadedAnimation Anim;
    BitmapLimits Limits;
};

// A canvas over the limits is not built, but the frame and its lines still are, and the
// view says why the canvas is missing.
TEST(RenderFrameView, LeavesOutACanvasOverTheBitmapLimitsButKeepsTheFrame) {
    const BitmapLimits small = FortyNinePixels();
    const RenderCase cases[] = {
        // A damaged box of 65536 x 65536 would ask for 16 GiB.
        {"box of 65536 x 65536", WrittenAnimation(32767, 32767, -32768, -32768), BitmapLimits{}},
        {"canvas of 10 x 5 over 49 pixels", WrittenAnimation(9, 4), small},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const FrameView view = RenderFrameView(c.Anim, 0, RenderSettings{}, c.Limits);
        // Fitting is about the frame's size against the canvas's, not about the limits, so this
        // stays true while the canvas is left empty.
        EXPECT_TRUE(view.CanvasFits);
        EXPECT_TRUE(view.Canvas.Pixels.empty());
        ASSERT_TRUE(view.CanvasMissing);
        EXPECT_EQ(view.CanvasMissing->Code(), ErrorCode::TooLarge);
        // The window shows this text where the canvas would be.
        EXPECT_EQ(std::string(view.CanvasMissing->what()).rfind("No canvas for this frame: Picture is too large", 0), 0u)
            << view.CanvasMissing->what();
        EXPECT_FALSE(view.Frame.Empty());
        EXPECT_EQ(view.InfoLines.size(), 14u);
    }
    // A box from 0 to 6 gives 7 x 7 = 49 pixels, exactly the limit, which is still allowed.
    const FrameView fits = RenderFrameView(WrittenAnimation(6, 6), 0, RenderSettings{}, small);
    EXPECT_TRUE(fits.CanvasFits);
    EXPECT_FALSE(fits.CanvasMissing);
    EXPECT_FALSE(fits.Canvas.Empty());
}

// A viewer draws frame after frame into the same view; whatever the view held before
// (a larger canvas, a refusal, a missing canvas) must not show through.
TEST(RenderFrameView, IntoAReusedViewEqualsAFreshRender) {
    // The order matters: each step leaves behind something the next must clear, such as a 41 x 31
    // canvas before one of 7 x 7, or the refusal before a canvas that is merely over the limits.
    const RenderCase steps[] = {
        {"large canvas", WrittenAnimation(40, 30), BitmapLimits{}},
        {"smaller canvas", WrittenAnimation(6, 6), BitmapLimits{}},
        {"refused canvas", WrittenAnimation(1, 4), BitmapLimits{}},
        {"missing canvas", WrittenAnimation(9, 4), FortyNinePixels()},
        {"canvas again", WrittenAnimation(7, 3, -1, -1), BitmapLimits{}},
    };
    FrameView reused;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        RenderFrameViewInto(step.Anim, 0, RenderSettings{}, step.Limits, reused);
        const FrameView fresh = RenderFrameView(step.Anim, 0, RenderSettings{}, step.Limits);
        EXPECT_EQ(reused.Frame.Width, fresh.Frame.Width);
        EXPECT_EQ(reused.Frame.Pixels, fresh.Frame.Pixels);
        EXPECT_EQ(reused.CanvasFits, fresh.CanvasFits);
        EXPECT_EQ(reused.Canvas.Width, fresh.Canvas.Width);
        EXPECT_EQ(reused.Canvas.Height, fresh.Canvas.Height);
        EXPECT_EQ(reused.Canvas.Pixels, fresh.Canvas.Pixels);
        EXPECT_EQ(reused.Refusal.has_value(), fresh.Refusal.has_value());
        // The EXPECT above doesn't stop the test, so both must be checked before either text is
        // read.
        if (reused.Refusal && fresh.Refusal) {
            EXPECT_STREQ(reused.Refusal->what(), fresh.Refusal->what());
        }
        EXPECT_EQ(reused.CanvasMissing.has_value(), fresh.CanvasMissing.has_value());
        EXPECT_EQ(reused.InfoLines, fresh.InfoLines);
    }
}

TEST(RenderFrameView, DarkenedPaletteShowsInTheNextRender) {
    LoadedAnimation anim = WrittenAnimation(9, 4);
    // Each call rounds down on its own: 20 goes to 18 and then 16, whereas one step by 225/256
    // would give 17.
    DarkenPalette(anim);
    DarkenPalette(anim);
    EXPECT_EQ(RenderFrameView(anim, 0, RenderSettings{}).Canvas.At(2, 1), MakeColor32(140, 16, 26, 255));
}

TEST(DarkenPalette, TakesFifteenSixteenthsEachTimeAndKeepsTransparency) {
    LoadedAnimation anim;
    anim.BinPalette = {{255, 100, 16, 77}, {1, 0, 15, 255}};
    // 255 x 15 / 16 is 239.06 and 100 x 15 / 16 is 93.75, cut to 239 and 93. A 1 drops to 0 at
    // once, and the fourth value is left alone.
    DarkenPalette(anim);
    EXPECT_EQ(anim.BinPalette[0], (PaletteColour{239, 93, 15, 77}));
    EXPECT_EQ(anim.BinPalette[1], (PaletteColour{0, 0, 14, 255}));
    DarkenPalette(anim);
    EXPECT_EQ(anim.BinPalette[0], (PaletteColour{224, 87, 14, 77}));

    LoadedAnimation empty;
    DarkenPalette(empty);
    EXPECT_TRUE(empty.BinPalette.empty());
}

}  // namespace
}  // namespace velmora
