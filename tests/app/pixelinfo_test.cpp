// Seeing what is drawn: the origin's cross on the canvas, the status bar's field that
// says what the pointer is over, and a palette swatch that marks its pixels in the frame.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>

#include "document.h"
#include "palettepanel.h"
#include "window_fixture.h"

namespace {

// Drives a whole window over one small palette-indexed frame and compares what the viewport
// paints, what the status bar says and what the document and the palette panel hold. The fixture
// writes the action, loads it as a library and shows frame 0, so each test starts with a frame in
// view. The helpers send mouse events in picture pixels or swatch numbers, and the tests read the
// outcome straight after. The expected texts, pixel counts and positions follow from the bounds
// and cells in GridAction, so a change there has to be carried into the tests.
constexpr std::int32_t T = -1;  // an empty cell

// A 4 x 3 frame at (-2, -3) on a canvas from (-5, -6) to (4, 3); entry 1 is #A0B0C0.
velmora::BinFileContents GridAction() {
    velmora::BinFileContents layout;
    // A canvas pixel is a layout point less this corner. The origin lands at (0 + 5, 0 + 6) = (5,
    // 6), the frame's corner at (-2 + 5, -3 + 6) = (3, 3).
    layout.MainInitX = -5;
    layout.MainInitY = -6;
    layout.MainEndX = 4;
    layout.MainEndY = 3;
    layout.Palette = {{10, 20, 30, 0}, {0xA0, 0xB0, 0xC0, 0}, {0x30, 0x60, 0x90, 0}};
    velmora::BinFrameContents frame;
    frame.InitX = -2;
    frame.InitY = -3;
    frame.Width = 4;
    frame.Height = 3;
    // Row by row from the top: T 1 1 2, then 2 2 T T, then 0 1 2 T. Entry 2 thus has 4 pixels and
    // entry 1 has 3, the counts the swatch test expects. Entry 0 is a real colour at (0, 2), which
    // is why an empty cell needs a value outside the palette.
    for (const std::int32_t index : {T, 1, 1, 2, 2, 2, T, T, 0, 1, 2, T}) frame.Cells.push_back({index, 0});
    layout.Frames.push_back(frame);
    return layout;
}

class PixelInfoTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The file has to be on disk before the library is loaded, and the library loaded before
        // its frame can be chosen.
        WriteAction("000100", "04.bin", GridAction());
        LoadLibrary();
        window->SetZoom({false, 4});
        ShowFrameOf("000100", "04.bin", 0);
    }
    QLabel* PixelField() const { return Find<QLabel>("lblStatusPixel"); }
    PalettePanel* Panel() const { return Find<PalettePanel>("palettePanel"); }
    void MoveOver(const char* view, QPoint pixel) const {
        ImageView* image = View(view);
        QTest::mouseMove(image->viewport(), image->ViewportPointOf(pixel));
    }
    void ClickSwatch(int index) const {
        // A negative index stands for a click beside the swatches, 2 pixels in from the panel's
        // bottom right corner.
        const QPoint at = index < 0 ? QPoint(Panel()->width() - 2, Panel()->height() - 2) : Panel()->SwatchRect(index).center();
        QTest::mouseClick(Panel(), Qt::LeftButton, {}, at);
    }
    // The frame view's colour at frame pixel `pixel`, as painted.
    QRgb FramePainted(QPoint pixel) const {
        ImageView* frame = View("frameView");
        // Grabs the viewport anew on each call, so it sees marking and fading, which Bitmap() does
        // not carry.
        return frame->viewport()->grab().toImage().pixel(frame->ViewportPointOf(pixel));
    }
};

TEST_F(PixelInfoTest, TheOriginsCrossIsOnByDefaultTogglesAndIsRemembered) {
    QAction* origin = Item("actOrigin");
    EXPECT_TRUE(origin->isChecked());
    EXPECT_EQ(View("canvasView")->OriginMark(), QPoint(5, 6));
    origin->trigger();
    EXPECT_FALSE(View("canvasView")->OriginMark().has_value());

    const QString settingsFile = temp.filePath(QStringLiteral("settings.ini"));
    // Both windows get their own QSettings on the same file. The cross is switched off before
    // StoreSettings, so the second window finds a value that differs from the default.
    window->SetSettingsStore(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    window->StoreSettings();
    MainWindow next;
    next.SetSettingsStore(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    next.RestoreSettings();
    EXPECT_FALSE(next.findChild<QAction*>(QStringLiteral("actOrigin"))->isChecked());
    origin->trigger();
    EXPECT_EQ(View("canvasView")->OriginMark(), QPoint(5, 6));
}

TEST_F(PixelInfoTest, ThePointerOverEitherPictureSaysWhereItIsAndWhatLiesThere) {
    EXPECT_FALSE(PixelField()->isVisible());
    // The frame lies at (3, 3) on the canvas, the origin at (5, 6).
    const struct {
        const char* View;
        QPoint Pixel;
        const char* Text;
    } cases[] = {
        {"frameView", {1, 0}, "x 1, y 0: index 1, #A0B0C0"},
        {"frameView", {0, 2}, "x 0, y 2: index 0, #0A141E"},
        {"frameView", {3, 1}, "x 3, y 1: transparent"},
        {"canvasView", {4, 3}, "x -1, y -3: index 1, #A0B0C0"},
        {"canvasView", {3, 4}, "x -2, y -2: index 2, #306090"},
        {"canvasView", {5, 6}, "x 0, y 0: transparent"},
        {"canvasView", {0, 0}, "x -5, y -6: transparent"},
    };
    // Canvas pixel (4, 3) less the origin (5, 6) reads x -1, y -3; less the frame's corner (3, 3)
    // it is cell (1, 0), entry 1. The origin itself would be cell (2, 3), just below the frame's 3
    // rows, so it reads as transparent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        MoveOver(c.View, c.Pixel);
        EXPECT_EQ(PixelField()->text(), c.Text);
        EXPECT_TRUE(PixelField()->isVisible());
    }
    // The last case left the pointer over the canvas, so the leave goes to that view. With no
    // entry marked the field has nothing to fall back on and hides.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(View("canvasView")->viewport(), &leave);
    EXPECT_FALSE(PixelField()->isVisible());
}

TEST_F(PixelInfoTest, ASwatchMarksItsPixelsInTheFrameUntilClickedAgainOrBeside) {
    const QRgb entry1 = qRgb(0xA0, 0xB0, 0xC0);
    const QRgb entry2 = qRgb(0x30, 0x60, 0x90);
    EXPECT_EQ(FramePainted({1, 0}), entry1);
    EXPECT_EQ(FramePainted({3, 0}), entry2);

    ClickSwatch(2);
    EXPECT_EQ(window->Doc().MarkedEntry(), std::optional<std::uint8_t>(2));
    EXPECT_EQ(Panel()->Marked(), 2);
    EXPECT_EQ(PixelField()->text(), "index 2, #306090: 4 pixels of this frame");
    EXPECT_TRUE(PixelField()->isVisible());
    EXPECT_EQ(FramePainted({3, 0}), qRgb(255, 0, 255));
    EXPECT_EQ(FramePainted({1, 1}), qRgb(255, 0, 255));
    EXPECT_NE(FramePainted({1, 0}), entry1);  // faded over the background
    // The saved frame is the frame as drawn, not as marked.
    EXPECT_EQ(View("frameView")->Bitmap().At(3, 0), 0xFF306090u);

    // The pointer says what it is over; away from the pictures the mark shows again.
    MoveOver("frameView", {1, 0});
    EXPECT_EQ(PixelField()->text(), "x 1, y 0: index 1, #A0B0C0");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(View("frameView")->viewport(), &leave);
    EXPECT_EQ(PixelField()->text(), "index 2, #306090: 4 pixels of this frame");

    // The same swatch again takes the mark away: document, panel, status field and painted colours
    // must all return to the unmarked state.
    ClickSwatch(2);
    EXPECT_FALSE(window->Doc().MarkedEntry().has_value());
    EXPECT_EQ(Panel()->Marked(), -1);
    EXPECT_FALSE(PixelField()->isVisible());
    EXPECT_EQ(FramePainted({3, 0}), entry2);
    EXPECT_EQ(FramePainted({1, 0}), entry1);

    ClickSwatch(1);
    EXPECT_EQ(PixelField()->text(), "index 1, #A0B0C0: 3 pixels of this frame");
    EXPECT_EQ(FramePainted({1, 0}), qRgb(255, 0, 255));
    ClickSwatch(-1);
    EXPECT_FALSE(window->Doc().MarkedEntry().has_value());
    EXPECT_EQ(FramePainted({1, 0}), entry1);
}

}  // namespace
