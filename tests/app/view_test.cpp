// Seeing the frame: zoom steps and fit, backgrounds behind transparent pixels, the
// frame's outline, and drawing again when a setting changes or the frame is clicked.
#include <QAction>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "radiogroup.h"
#include "window_fixture.h"

namespace {

// Checks the two picture views of a real window by comparing pixels. ViewTest loads one action of
// three 6 x 5 frames and shows frame 1; a test then changes a setting and looks at one or more of
// three stages: Bitmap, the picture as rendered; ShownImage, the same pixels with the background
// behind them; and Painted, a grab of the widget with zoom and outline applied. A position in the
// canvas widget is therefore ImageOrigin plus the bitmap position times the zoom. Tests that write
// a further action load the library again before showing it.
class ViewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteAction("000100", "04.bin", SolidLayout(3, 6, 5, 100));  // canvas 13 x 11
        LoadLibrary();
        ShowFrameOf("000100", "04.bin", 1);
    }
    // Converted to RGB32 so that each pixel reads as opaque and compares equal to a qRgb value.
    QImage Painted(const char* view) { return View(view)->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

struct ZoomCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::function<void(MainWindow&)> act;
    velmora::Zoom expected;
};

class ZoomStepTest : public ViewTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomStepTest, ReachesTheExpectedZoomInBothViews) {
    // 3 is away from both ends and from 1x, so no case can pass by leaving the zoom as it was.
    window->SetZoom({false, 3});
    GetParam().act(*window);
    EXPECT_EQ(window->CurrentZoom(), GetParam().expected);
    EXPECT_EQ(View("canvasView")->ZoomSetting(), GetParam().expected);
    EXPECT_EQ(View("frameView")->ZoomSetting(), GetParam().expected);
}

// Nine steps from 3 would reach 12 or -6 and stop at 8 and 1. Fit keeps the factor 3 beside its
// flag.
INSTANTIATE_TEST_SUITE_P(
    Steps, ZoomStepTest,
    ::testing::Values(
        ZoomCase{"CtrlPlus", [](MainWindow& w) { QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier); }, {false, 4}},
        ZoomCase{"CtrlMinus", [](MainWindow& w) { QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier); }, {false, 2}},
        ZoomCase{"CtrlZero", [](MainWindow& w) { QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier); }, {false, 1}},
        ZoomCase{"StepPastTheTop", [](MainWindow& w) { for (int i = 0; i < 9; ++i) w.ZoomStep(1); }, {false, 8}},
        ZoomCase{"StepPastTheBottom", [](MainWindow& w) { for (int i = 0; i < 9; ++i) w.ZoomStep(-1); }, {false, 1}},
        ZoomCase{"FitMenuItem", [](MainWindow& w) { w.findChild<QAction*>("actZoomFit")->trigger(); }, {true, 3}},
        ZoomCase{"CtrlWheelUp",
                 [](MainWindow& w) {
                     ImageView* view = w.findChild<ImageView*>("canvasView");
                     // An angle delta of 120 is one notch of a usual wheel, so the zoom goes one
                     // step, from 3 to 4.
                     QWheelEvent wheel(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), {}, {0, 120}, Qt::NoButton,
                                       Qt::ControlModifier, Qt::NoScrollPhase, false);
                     // Goes to the viewport, where a scroll area receives its wheel events;
                     // sendEvent returns once the event is handled, so it can live on the stack.
                     QCoreApplication::sendEvent(view->viewport(), &wheel);
                 },
                 {false, 4}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ViewTest, ZoomRepeatsPixelsWithoutSmoothingAndScrollsWhenLarger) {
    window->SetBackground({ViewBackground::Kind::Black, Qt::black});
    ImageView* frame = View("frameView");
    window->SetZoom({false, 4});
    EXPECT_EQ(frame->ImageRect().size(), QSize(24, 20));
    // Read from the viewport's corner, without ImageOrigin: at x = 7, y = 5 the painted pixel must
    // be bitmap pixel (1, 1).
    const QImage painted = Painted("frameView");
    // Every 4 x 4 block is one bitmap pixel, exactly.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(painted.pixel(x, y), frame->ShownImage().pixel(x / 4, y / 4)) << x << "," << y;

    // 13 x 11 at 8x (104 x 88) still fits; a larger window's canvas view keeps it so.
    window->SetZoom({false, 8});
    EXPECT_EQ(View("canvasView")->horizontalScrollBar()->maximum(), 0);
    WriteAction("000100", "05.bin", SolidLayout(1, 200, 100, 3));  // canvas 401 x 201
    LoadLibrary();
    ShowFrameOf("000100", "05.bin", 0);
    // Still at 8x, the 401 x 201 canvas needs 3208 x 1608 pixels, more than the view has either
    // way.
    EXPECT_GT(View("canvasView")->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(View("canvasView")->verticalScrollBar()->maximum(), 0);
}

TEST_F(ViewTest, FitFillsTheViewByWholeStepsAndShrinksWhatIsTooLarge) {
    window->SetZoom({true, 1});
    ImageView* canvas = View("canvasView");
    const QSize view = canvas->viewport()->size();
    // The smaller of the two whole quotients, at most 8: a 150 x 60 view would give min(11, 5, 8)
    // = 5.
    const int whole = std::min({view.width() / 13, view.height() / 11, 8});
    EXPECT_EQ(canvas->Scale(), double(whole));
    EXPECT_EQ(canvas->ImageRect().size(), QSize(13 * whole, 11 * whole));
    // A picture that is too large is not held to whole steps: min(450 / 900, 300 / 100) = 0.5.
    EXPECT_EQ(velmora::FitScale(900, 100, 450, 300), 0.5);
    EXPECT_EQ(velmora::FitScale(10, 10, 1000, 1000), 8.0) << "no further than 8x";

    // Growing the window lets fit grow with it.
    WriteAction("000100", "05.bin", SolidLayout(1, 30, 30, 3));  // canvas 61 x 61
    LoadLibrary();
    ShowFrameOf("000100", "05.bin", 0);
    // Needs the 61 x 61 canvas: the 13 x 11 one may already stand at the 8x limit, and then a
    // larger window changes nothing.
    const double before = canvas->Scale();
    ResizeClient({1400, 1000});
    EXPECT_GT(canvas->Scale(), before);
}

TEST_F(ViewTest, BackgroundShowsBehindTransparentPixelsOnly) {
    ImageView* canvas = View("canvasView");
    const QPoint cleared(12, 10);  // the canvas's last pixel is never drawn: transparent
    const QPoint drawn(4, 4);
    // The shown image is opaque, so the bitmap's alpha is set to full before comparing.
    const QRgb drawnColour = canvas->Bitmap().At(drawn.x(), drawn.y()) | 0xFF000000u;
    struct Case {
        ViewBackground background;
        std::function<bool(QRgb)> expected;
    };
    const Case cases[] = {
        {{ViewBackground::Kind::Black, Qt::black}, [](QRgb c) { return c == 0xFF000000u; }},
        {{ViewBackground::Kind::Colour, QColor(10, 200, 30)}, [](QRgb c) { return c == qRgb(10, 200, 30); }},
        {{ViewBackground::Kind::Checkerboard, Qt::black},
         [](QRgb c) { return qRed(c) == qGreen(c) && qRed(c) > 100; }},  // a light grey square
    };
    for (const Case& c : cases) {
        window->SetBackground(c.background);
        EXPECT_TRUE(c.expected(canvas->ShownImage().pixel(cleared))) << std::hex << canvas->ShownImage().pixel(cleared);
        EXPECT_EQ(canvas->ShownImage().pixel(drawn), drawnColour);
        EXPECT_TRUE(c.expected(Painted("canvasView").pixel(canvas->ImageOrigin() + cleared)));
    }
    // The checkerboard alternates.
    window->SetBackground({});
    window->SetZoom({false, 8});
    const QImage checker = canvas->ShownImage();
    // Both positions are in bitmap pixels, on the last row below the frame; the two neighbours
    // fall in different squares.
    EXPECT_NE(checker.pixel(12, 10), checker.pixel(11, 10));
}

TEST_F(ViewTest, OutlineFramesTheFrameOnTheCanvas) {
    window->SetBackground({ViewBackground::Kind::Black, Qt::black});
    window->SetZoom({false, 2});
    Item("actOrigin")->setChecked(false);  // its cross lies on the outline's corner, where the origin is
    const QImage without = Painted("canvasView");
    window->SetOutlineShown(true);
    EXPECT_TRUE(Item("actOutline")->isChecked());
    const QImage with = Painted("canvasView");
    ImageView* canvas = View("canvasView");
    // Frame 1 sits at (1, 1) on the canvas, 6 x 5: the line runs just outside it.
    const QPoint corner = canvas->ImageOrigin() + QPoint(2 * 1 - 1, 2 * 1 - 1);
    // At 2x the frame starts at 2 * 1 = 2, so the line lies at 1 in both directions.
    EXPECT_NE(with.pixel(corner), without.pixel(corner));
    EXPECT_EQ(with.pixel(corner), qRgb(255, 0, 255));
    // Canvas pixel (3, 3) lies within the frame, which spans 1 to 6 across and 1 to 5 down: the
    // outline must not cover it.
    const QPoint inside = canvas->ImageOrigin() + QPoint(2 * 3, 2 * 3);
    EXPECT_EQ(with.pixel(inside), without.pixel(inside));
}

TEST_F(ViewTest, BlendModeColourAndClickRedrawTheShownFrameAtOnce) {
    WriteAction("000100", "05.bin", [] {
        auto layout = SolidLayout(3, 4, 2, 0);
        layout.Palette[1] = layout.Palette[2] = {240, 240, 240, 255};
        layout.Palette[3] = {30, 30, 30, 255};
        return layout;
    }());
    LoadLibrary();
    ShowFrameOf("000100", "05.bin", 1);
    // A copy, since the redraws below change what the view holds.
    const velmora::Bitmap32 normal = View("frameView")->Bitmap();
    const QImage paintedBefore = Painted("frameView");

    // setText emits textChanged but not editingFinished, so the redraw must not wait for Enter or
    // a change of focus.
    Find<QLineEdit>("normalColourField")->setText("50");
    EXPECT_NE(View("frameView")->Bitmap().Pixels, normal.Pixels) << "redrawn with the new colour";
    EXPECT_NE(Painted("frameView").pixel(1, 1), paintedBefore.pixel(1, 1)) << "and painted";
    EXPECT_EQ(window->Doc().FrameIndex(), 1);

    const velmora::Bitmap32 grey50 = View("frameView")->Bitmap();
    Find<RadioGroup>("blendModeGroup")->Item(int(velmora::BlendMode::Combine))->click();
    EXPECT_NE(View("frameView")->Bitmap().Pixels, grey50.Pixels) << "redrawn under the new mode";

    // A click on the selected frame node draws it again.
    Find<RadioGroup>("blendModeGroup")->Item(int(velmora::BlendMode::Normal))->click();
    const velmora::Bitmap32 now = View("frameView")->Bitmap();
    const QModelIndex selected = Node("000100", "05.bin", "1");
    // Node 1 stays selected, so the click below changes no selection and the redraw has to come
    // from the click itself.
    window->ShowFrame(2);  // the views show another frame than the selected one ...
    ASSERT_NE(View("frameView")->Bitmap().Pixels, now.Pixels);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualRect(selected).center());
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, now.Pixels) << "... until the selected node is clicked";
    EXPECT_EQ(window->Doc().FrameIndex(), 1);
}

}  // namespace
