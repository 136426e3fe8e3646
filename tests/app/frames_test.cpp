// Showing frames: both views and the information lines, the blend settings, the
// canvas refusal, "Darker image" and the normal colour's edit box.
#include "window_fixture.h"

#include <QLineEdit>

#include "radiogroup.h"

namespace {

// Selects frames in the tree and compares what the window then shows, in the frame view, the
// canvas view and the information lines, with what the core renderer gives for the same action.
// The fixture writes one action of three 6 x 5 frames; a test that needs another writes it and
// calls LoadLibrary again. Tests that change the settings or the palette load the action's file
// themselves and render it with RenderFrameView, so the expected pixels do not come from the
// window. Boxes the window would show are collected in messages, as Errors and Messages.
class FramesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteAction("000100", "04.bin", SolidLayout(3, 6, 5, 100));
        LoadLibrary();
    }
    // Gives the renderer's lines the type that Lines() returns, so that the two lists compare
    // directly.
    QStringList InfoLinesOf(const velmora::FrameView& view) const {
        QStringList lines;
        for (const std::string& line : view.InfoLines) lines.append(QString::fromStdString(line));
        return lines;
    }
};

TEST_F(FramesTest, FrameNodeShowsFrameCanvasAndInformationLines) {
    ShowFrameOf("000100", "04.bin", 0);
    EXPECT_EQ(Lines("frameInfoView"), InfoLinesOf(Expected("000100/04.bin", 0)));
    Select(Node("000100", "04.bin", "2"));
    const velmora::FrameView expected = Expected("000100/04.bin", 2);
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, expected.Frame.Pixels);
    EXPECT_EQ(View("frameView")->Bitmap().Width, 6);
    EXPECT_EQ(View("canvasView")->Bitmap().Pixels, expected.Canvas.Pixels);
    // The canvas is larger than the frame: 2 * 6 + 1 = 13 wide and 2 * 5 + 1 = 11 high. The 4 x 4
    // frames of a later test get 9 x 9 the same way.
    EXPECT_EQ(View("canvasView")->Bitmap().Width, 13);
    EXPECT_EQ(Lines("frameInfoView"), InfoLinesOf(expected));
    // Frame 0 was shown before this one, so 14 lines and not 28 prove that the text is replaced,
    // not added to.
    EXPECT_EQ(Lines("frameInfoView").size(), 14);
    EXPECT_EQ(Lines("frameInfoView").first(), "Picture 1: 6, 5");
    EXPECT_EQ(window->Doc().FrameIndex(), 2);
    // Otherwise an undo in the view could bring back the lines of an earlier frame.
    EXPECT_FALSE(Find<QPlainTextEdit>("frameInfoView")->document()->isUndoAvailable());
}

TEST_F(FramesTest, ViewsPaintOpaqueAtScaleOneFrameTopLeftCanvasCentred) {
    window->SetBackground({ViewBackground::Kind::Black, Qt::black});  // the classic look
    Item("actOrigin")->setChecked(false);  // its cross lies over the canvas's corner, where the origin is
    ShowFrameOf("000100", "04.bin", 1);
    const ImageView* frame = View("frameView");
    ImageView* canvas = View("canvasView");
    EXPECT_EQ(frame->ImageOrigin(), QPoint(0, 0));
    // Whole-number division: in a view 200 wide the 13-pixel canvas starts at (200 - 13) / 2 = 93,
    // and the odd pixel is left over on the right.
    EXPECT_EQ(canvas->ImageOrigin(), QPoint((canvas->width() - 13) / 2, (canvas->height() - 11) / 2));
    // The canvas's cleared pixels are 0x00000000 and show black; drawn ones lose nothing but alpha.
    EXPECT_EQ(canvas->ShownImage().pixel(12, 10), 0xFF000000u);
    // The OR sets the alpha byte to opaque and leaves the three colour bytes as they are in the
    // bitmap.
    EXPECT_EQ(frame->ShownImage().pixel(0, 0), frame->Bitmap().At(0, 0) | 0xFF000000u);
    const QImage painted = canvas->grab().toImage();
    const QPoint origin = canvas->ImageOrigin();
    // Read back from the painted widget: image pixel (1, 1) must lie one pixel right of and below
    // the origin, as it does at scale one.
    EXPECT_EQ(painted.pixel(origin + QPoint(1, 1)), canvas->ShownImage().pixel(1, 1));
    EXPECT_EQ(painted.pixel(origin + QPoint(12, 10)), 0xFF000000u);
}

TEST_F(FramesTest, RenderReadsBlendModeAndNormalColourAtEachRender) {
    WriteAction("000100", "05.bin", []{
        auto layout = SolidLayout(1, 4, 1, 0);
        layout.Palette[1] = {240, 240, 240, 255};  // brighter than the normal colour
        layout.Frames[0].Cells[3].Weight = 8;      // a trailing edge pixel
        return layout;
    }());
    LoadLibrary();
    // Both controls are set before the frame is shown, so its rendering has to pick up their
    // values.
    Find<RadioGroup>("blendModeGroup")->SetItemIndex(int(velmora::BlendMode::Combine));
    Find<QLineEdit>("normalColourField")->setText("100");
    ShowFrameOf("000100", "05.bin", 0);

    velmora::LoadedAnimation anim;
    ASSERT_EQ(velmora::LoadAction(LibraryPath("000100/05.bin"), anim).Status, velmora::LoadStatus::Loaded);
    velmora::RenderSettings settings;
    settings.Mode = velmora::BlendMode::Combine;
    settings.NormalColor = 100;
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, velmora::RenderFrameView(anim, 0, settings).Frame.Pixels);
    // Guards the check above: on a frame that the settings do not change, that one would pass even
    // if the window ignored them.
    EXPECT_NE(View("frameView")->Bitmap().Pixels, velmora::RenderFrameView(anim, 0, {}).Frame.Pixels);
}

TEST_F(FramesTest, CanvasSmallerThanTheFrameIsRefusedLeavingCanvasAndLinesAlone) {
    auto layout = SolidLayout(2, 4, 4, 7);
    layout.Frames[1].Width = 30;  // wider than the 9-pixel canvas
    // A frame needs Width * Height cells, here 30 * 4 = 120, so they are made anew to match the
    // changed width.
    layout.Frames[1].Cells.assign(30 * 4, velmora::BinCell{2, 0});
    WriteAction("000100", "06.bin", layout);
    LoadLibrary();
    ShowFrameOf("000100", "06.bin", 0);
    // A copy, not a reference: it has to keep frame 0's canvas for the comparison after the next
    // frame is selected.
    const velmora::Bitmap32 canvas = View("canvasView")->Bitmap();
    const QStringList lines = Lines("frameInfoView");

    Select(Node("000100", "06.bin", "1"));
    ASSERT_EQ(messages->Messages.size(), 1u);
    // The first pair is the size of the frame, the second that of the canvas. The refusal comes as
    // a message, and Errors stays empty.
    EXPECT_EQ(messages->Messages[0], "Original: 30, 4\r\nBlack: 9, 9");
    EXPECT_EQ(View("frameView")->Bitmap().Width, 30) << "the frame view shows the new frame";
    // The refusal concerns the canvas alone: the document has moved on to frame 1, while the
    // canvas and the lines are still those of frame 0.
    EXPECT_EQ(window->Doc().FrameIndex(), 1);
    EXPECT_EQ(View("canvasView")->Bitmap().Pixels, canvas.Pixels);
    EXPECT_EQ(Lines("frameInfoView"), lines);
    EXPECT_TRUE(messages->Errors.empty());
}

TEST_F(FramesTest, NormalColourThatIsNoIntegerIsMarkedAtTheFieldAndFramesKeepTheLastColour) {
    auto layout = SolidLayout(3, 4, 2, 0);
    layout.Palette[1] = layout.Palette[2] = layout.Palette[3] = {250, 250, 250, 255};  // brighter than the normal colour
    WriteAction("000100", "05.bin", layout);
    LoadLibrary();
    auto* edit = Find<QLineEdit>("normalColourField");
    edit->setText("100");
    ShowFrameOf("000100", "05.bin", 0);
    edit->setText("255,0,0");
    EXPECT_FALSE(edit->styleSheet().isEmpty()) << "marked";
    // The tool tip names the colour still in use, the 100 typed before.
    EXPECT_TRUE(edit->toolTip().contains("100")) << edit->toolTip().toStdString();

    // Every frame change shows the selected frame, drawn with the last colour the field held.
    velmora::LoadedAnimation anim;
    ASSERT_EQ(velmora::LoadAction(LibraryPath("000100/05.bin"), anim).Status, velmora::LoadStatus::Loaded);
    velmora::RenderSettings with100;
    with100.NormalColor = 100;
    // Goes back to a frame already shown and ends on frame 2, the one the last check of this test
    // renders.
    for (const char* frame : {"2", "1", "2"}) {
        Select(Node("000100", "05.bin", frame));
        EXPECT_EQ(window->Doc().FrameIndex(), QString(frame).toInt());
        EXPECT_EQ(View("frameView")->Bitmap().Pixels, velmora::RenderFrameView(anim, QString(frame).toInt(), with100).Frame.Pixels);
        EXPECT_EQ(Lines("frameInfoView"), InfoLinesOf(velmora::RenderFrameView(anim, QString(frame).toInt(), with100)));
    }
    EXPECT_TRUE(messages->Errors.empty()) << "no box, on no frame change";
    EXPECT_TRUE(messages->Messages.empty());

    edit->setText("40");  // a valid colour again: unmarked, and the frame drawn with it at once
    EXPECT_TRUE(edit->styleSheet().isEmpty());
    velmora::RenderSettings with40;
    with40.NormalColor = 40;
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, velmora::RenderFrameView(anim, 2, with40).Frame.Pixels);
}

TEST_F(FramesTest, DarkerImageTwiceDarkensThePaletteAndShowsTheFrameAgain) {
    ShowFrameOf("000100", "04.bin", 1);
    window->DarkenPalette();
    window->DarkenPalette();
    const auto layout = SolidLayout(3, 6, 5, 100);
    velmora::LoadedAnimation twice;
    // Loaded afresh from the file, so the two darkenings start from the same colours as the
    // window's.
    ASSERT_EQ(velmora::LoadAction(LibraryPath("000100/04.bin"), twice).Status, velmora::LoadStatus::Loaded);
    velmora::DarkenPalette(twice);
    velmora::DarkenPalette(twice);
    EXPECT_EQ(window->Doc().Animation().BinPalette, twice.BinPalette);
    // Each step cuts off the fraction: 200 * 15 / 16 = 187, then 187 * 15 / 16 = 175. Transparency
    // is not darkened and stays 255.
    EXPECT_EQ(window->Doc().Animation().BinPalette[0].Blue, std::uint8_t(200 * 15 / 16 * 15 / 16));
    EXPECT_EQ(window->Doc().Animation().BinPalette[0].Transparency, 255);
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, velmora::RenderFrameView(twice, 1, {}).Frame.Pixels);
    EXPECT_EQ(window->Doc().FrameIndex(), 1);
}

TEST_F(FramesTest, DarkerImageWithNothingLoadedShowsNothingSilently) {
    // The library is loaded, but no frame has been shown, so there is no palette to darken.
    window->DarkenPalette();
    EXPECT_TRUE(View("frameView")->Bitmap().Empty());
    EXPECT_TRUE(messages->Errors.empty());
    EXPECT_TRUE(messages->Messages.empty());
}

TEST_F(FramesTest, FrameIndexBeyondTheLoadedAnimationShowsNothing) {
    ShowFrameOf("000100", "04.bin", 2);
    const QStringList lines = Lines("frameInfoView");
    // Three frames have the indexes 0 to 2: 3 is the first one past the end, -1 lies before the
    // start. Both calls leave frame 2 and its lines in place.
    window->ShowFrame(3);
    window->ShowFrame(-1);
    EXPECT_EQ(window->Doc().FrameIndex(), 2);
    EXPECT_EQ(Lines("frameInfoView"), lines);
}

// One text put into the field, the text the field must hold afterwards, and whether it is marked.
struct ColourCase {
    const char* typed;
    const char* left;
    bool marked;  // no integer: marked at the field
};

// Built on WindowTest directly: the field's rules need neither an action nor a loaded library.
class NormalColourTest : public WindowTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(NormalColourTest, KeepsDigitsWithinTheByteRange) {
    auto* edit = Find<QLineEdit>("normalColourField");
    edit->setText(GetParam().typed);
    EXPECT_EQ(edit->text(), GetParam().left);
    // The mark is a style sheet on the field, so an empty one means unmarked.
    EXPECT_EQ(!edit->styleSheet().isEmpty(), GetParam().marked);
    EXPECT_TRUE(messages->Errors.empty());
}

// Integers above 255 become 255, but there is no lower limit: -5 stays and is not marked. Text
// that is no integer stays as typed and is marked, the empty text too. 2147483647 is the largest
// 32-bit int and is still cut to 255; 99999999999 does not fit one and counts as no integer.
INSTANTIATE_TEST_SUITE_P(Cases, NormalColourTest,
                         ::testing::Values(ColourCase{"300", "255", false}, ColourCase{"0300", "255", false},
                                           ColourCase{"256", "255", false}, ColourCase{"255", "255", false},
                                           ColourCase{"0", "0", false}, ColourCase{"-5", "-5", false},
                                           ColourCase{"12a", "12a", true}, ColourCase{"", "", true},
                                           ColourCase{"255,0,0", "255,0,0", true},
                                           ColourCase{"2147483647", "255", false},
                                           ColourCase{"99999999999", "99999999999", true}));

}  // namespace
