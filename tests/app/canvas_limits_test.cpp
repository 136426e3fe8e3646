// A frame whose animation box asks for a canvas over the bitmap limits: the window shows
// the frame and its lines, leaves the canvas empty and says why in the log.
#include "window_fixture.h"

namespace {

class CanvasLimitsTest : public WindowTest {};

TEST_F(CanvasLimitsTest, CanvasOverTheLimitsShowsTheFrameAndSaysWhyTheCanvasIsMissing) {
    auto layout = SolidLayout(1, 4, 2, 7);
    layout.MainInitX = -32768;  // a box of 65536 x 65536 would be 16 GiB of canvas
    layout.MainInitY = -32768;
    layout.MainEndX = 32767;
    layout.MainEndY = 32767;
    WriteAction("000100", "04.bin", layout);
    LoadLibrary();
    ShowFrameOf("000100", "04.bin", 0);

    EXPECT_TRUE(messages->Errors.empty());
    EXPECT_TRUE(messages->Messages.empty());
    EXPECT_EQ(View("frameView")->Bitmap().Width, 4);
    EXPECT_EQ(View("frameView")->Bitmap().Height, 2);
    EXPECT_TRUE(View("canvasView")->Bitmap().Pixels.empty());
    EXPECT_EQ(Lines("frameInfoView").size(), 14);
    EXPECT_EQ(Lines("frameInfoView").at(1), "Picture 2: 65536, 65536");
    const QStringList log = Lines("logView");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith("No canvas for this frame: Picture is too large: 65536 x 65536")) << log.last().toStdString();
    EXPECT_EQ(window->Doc().FrameIndex(), 0);
}

}  // namespace
