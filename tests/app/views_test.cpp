// Views that never go stale, and the browsing tools around them: what the pictures, the
// lines, the filmstrip and the palette show after another library, a rejected file and
// an export; the status bar's messages; Space and Escape; filter, filmstrip, palette.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
#include <QListWidget>
#include <QUrl>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <filesystem>

#include "support/exportlibrary.h"
#include "core/render/backdrop.h"
#include "directionsview.h"
#include "filmstrip.h"
#include "frameviews.h"
#include "palettepanel.h"
#include "radiogroup.h"
#include "window_fixture.h"
#include "support/handclock.h"

namespace {

namespace fs = std::filesystem;

using velmora::testsupport::HandClock;

// Every test here starts from one small library on disk: body 000400 with 04.bin (ten frames) and
// 05.bin (three), and body 000500 with 04.bin (five). A test drives the real window through its
// tree, fields and menu items, then reads back what the views, strip, palette panel and status bar
// hold. Work done in the background has to be waited for before its result is read. A test that
// rewrites files must load the library again before it looks for the new rows.
class ViewsTest : public WindowTest {
protected:
    // The files are written before the load because the scan lists just what is on disk at that
    // moment. The last argument of SolidLayout goes into the palette's red value, so each action
    // has colours of its own.
    void SetUp() override {
        WindowTest::SetUp();
        WriteAction("000400", "04.bin", SolidLayout(10, 4, 3, 1));  // 2 frames per direction
        WriteAction("000400", "05.bin", SolidLayout(3, 5, 2, 2));
        WriteAction("000500", "04.bin", SolidLayout(5, 3, 3, 3));
        LoadLibrary();
    }
    // True only when both pictures are empty; one view left with an old picture makes it false.
    bool ViewsEmpty() const { return View("canvasView")->Bitmap().Empty() && View("frameView")->Bitmap().Empty(); }
    Filmstrip* Strip() const { return Find<Filmstrip>("filmstrip"); }
};

TEST_F(ViewsTest, AnotherLibraryAnEmptyOneOrAFailedOneLeavesNothingOfTheOldShown) {
    struct Case {
        const char* Name;
        // Called inside the loop, once the old frame is on show, so each folder is made just
        // before it is loaded.
        std::function<QString()> Root;  // the library loaded after a frame was shown
        const char* Placeholder;
    };
    const Case cases[] = {
        {"another", [this] {
             const QString other = temp.filePath("other");
             velmora::exporttest::WriteAction(QFile::encodeName(other).toStdString(), "000600", 0, 5);
             return other;
         }, "Open a body and click an action"},
        {"empty", [this] {
             QDir().mkpath(temp.filePath("empty"));
             return temp.filePath("empty");
         }, "No bodies in this library: open another folder."},
        {"failed", [this] {
             const QString bad = temp.filePath("bad");
             QDir().mkpath(bad + "/000700");
             QFile file(bad + "/000700/walk.bin");  // not a number: the scan stops on it
             // Opening the file for writing is enough to create it, empty. This has to be EXPECT,
             // since ASSERT cannot be used in a function that returns a value.
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return bad;
         }, "The library could not be loaded: see the log."},
    };
    for (const Case& c : cases) {
        // Each case goes back to the fixture's library first, as the case before it left another
        // one loaded.
        LoadLibrary();
        ShowFrameOf("000400", "04.bin", 3);
        // These two preconditions keep the checks below from passing merely because nothing had
        // been shown.
        ASSERT_FALSE(ViewsEmpty()) << c.Name;
        ASSERT_GT(Strip()->count(), 0) << c.Name;
        LoadLibrary(c.Root());
        EXPECT_TRUE(ViewsEmpty()) << c.Name;
        // The placeholder tells the three outcomes apart; the emptiness checks alone would pass
        // for a failed load as well as for a good one.
        EXPECT_EQ(View("canvasView")->Placeholder(), c.Placeholder) << c.Name;
        EXPECT_TRUE(Lines("frameInfoView").isEmpty()) << c.Name;
        EXPECT_EQ(Strip()->count(), 0) << c.Name;
        EXPECT_TRUE(Find<PalettePanel>("palettePanel")->Palette().empty()) << c.Name;
        // The document must drop the animation too, not only the widgets that draw it.
        EXPECT_EQ(window->Doc().Animation().FrameCount, 0) << c.Name;
    }
}

// A file the loader rejects, and one gone since the scan listed it.
TEST_F(ViewsTest, ARejectedOrVanishedFileClearsTheViewsAndTheStatusBarNamesItAndWhy) {
    // Twenty bytes of 0x41 give a file that the scan lists by its name but that the loader refuses
    // once it is opened.
    WriteFile("000400/06.bin", std::vector<std::uint8_t>(20, 0x41));  // no BIN file
    WriteAction("000400", "07.bin", SolidLayout(2, 3, 3, 7));
    LoadLibrary();
    // Removed after the load, so the tree still has a row for it. Removed earlier, the file would
    // not be listed and Select would fail on an invalid row.
    std::filesystem::remove(LibraryPath("000400/07.bin"));
    struct Case {
        const char* Action;
        const char* Reason;  // the status bar's, after the file's name
    };
    for (const Case& c : {Case{"06.bin", "This is not UOSA BIN file!"}, Case{"07.bin", "the file is not there any more"}}) {
        SCOPED_TRACE(c.Action);
        // A good frame is shown before each case, so the views have something to clear and the
        // second case doesn't profit from the first.
        ShowFrameOf("000400", "04.bin", 1);
        ASSERT_FALSE(ViewsEmpty());
        Select(Node("000400", c.Action));
        EXPECT_TRUE(ViewsEmpty());
        EXPECT_TRUE(Lines("frameInfoView").isEmpty());
        EXPECT_EQ(Strip()->count(), 0);
        const QString file = QDir::toNativeSeparators(QFile::decodeName(LibraryPath(std::string("000400/") + c.Action).c_str()));
        // Only the start is compared, so the status bar may add more after the reason.
        EXPECT_TRUE(StatusText().startsWith(file + ": " + c.Reason)) << StatusText().toStdString();
        EXPECT_TRUE(View("canvasView")->Placeholder().contains("could not be shown")) << View("canvasView")->Placeholder().toStdString();
    }
    // The log keeps the loader's own line for the rejected file.
    EXPECT_TRUE(Lines("logView").contains("This is not UOSA BIN file!"));
}

// Two stages come before any picture: nothing selected, then an action selected without a frame.
// Selecting the action changes the hint to name its file but draws nothing.
TEST_F(ViewsTest, StartAndOpenedActionsShowAPlaceholderNotABlackBox) {
    EXPECT_TRUE(ViewsEmpty());
    EXPECT_EQ(View("canvasView")->Placeholder(), "Open a body and click an action");
    Select(Node("000400", "04.bin"));
    EXPECT_TRUE(ViewsEmpty());
    EXPECT_TRUE(View("canvasView")->Placeholder().startsWith("Click a frame of 04.bin"));
}

// Until a frame is shown, the canvas is an empty panel with its hint readable, as the
// frame view is, not a black box.
TEST_F(ViewsTest, BothViewsShowTheirPlaceholderOnTheWindowsColour) {
    Select(Node("000400", "04.bin"));
    for (ImageView* view : {View("frameView"), View("canvasView")}) {
        SCOPED_TRACE(view->objectName().toStdString());
        // Grabbing the viewport renders what the user would see, hint included, whereas Bitmap()
        // holds only the picture.
        const QImage shown = view->viewport()->grab().toImage();
        const QColor panel = view->palette().color(QPalette::Window);
        // Two opposite corners are sampled a few pixels in, away from the edges, to show that the
        // background is the panel colour across the view.
        EXPECT_EQ(QColor(shown.pixel(2, 2)), panel);
        EXPECT_EQ(QColor(shown.pixel(shown.width() - 3, shown.height() - 3)), panel);
        // Counts each pixel that differs from the panel colour. More than 20 of them means that
        // some text was drawn, without tying the test to a font or to the wording.
        int hint = 0;  // pixels of the placeholder's text
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) hint += QColor(shown.pixel(x, y)) != panel;
        EXPECT_GT(hint, 20);
    }
    // With a frame shown, the canvas goes from the panel colour to black around the picture.
    Select(Node("000400", "04.bin", "0"));
    const QImage canvas = View("canvasView")->viewport()->grab().toImage();
    EXPECT_EQ(QColor(canvas.pixel(0, 0)), QColor(Qt::black)) << "around a picture the canvas stays black";
}

// The placeholder's hint spans the view; the first frame must paint over all of it, not
// only where the picture lands, or the hint stays beside the frame until a resize.
TEST_F(ViewsTest, TheFirstFrameRepaintsTheWholeViewSoNoHintStaysBesideIt) {
    // Collects the area of every paint event sent to the widget it is installed on. The union
    // matters because Qt may repaint a widget in several pieces.
    struct PaintedRegion : QObject {
        QRegion Painted;
        // Returning false lets the event go on to the viewport, so watching doesn't stop the
        // painting.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    };
    // The action alone is selected first, which puts the hint on both views.
    Select(Node("000400", "04.bin"));
    for (ImageView* view : {View("frameView"), View("canvasView")}) {
        view->show();
        view->viewport()->repaint();
    }
    // Paints still queued are flushed before the filters go in. Otherwise a late full repaint of
    // the hint would be counted as the frame's own and the test would pass for the wrong reason.
    QApplication::processEvents();
    PaintedRegion frame, canvas;
    View("frameView")->viewport()->installEventFilter(&frame);
    View("canvasView")->viewport()->installEventFilter(&canvas);
    Select(Node("000400", "04.bin", "0"));
    // Updates are queued by Qt and painted from the event loop, so the regions are complete only
    // after this.
    QApplication::processEvents();
    for (const auto& [name, painted] : {std::pair{"frameView", &frame}, std::pair{"canvasView", &canvas}}) {
        const QRect whole = View(name)->viewport()->rect();
        // Subtracting the painted area from the whole viewport leaves the parts that were missed;
        // one strip left over is enough to fail. The bounding box is printed only as a help, since
        // it can look complete while the region has holes.
        EXPECT_TRUE((QRegion(whole) - painted->Painted).isEmpty()) << name << ": painted " << painted->Painted.boundingRect().width()
                                                      << " x " << painted->Painted.boundingRect().height() << " of "
                                                      << whole.width() << " x " << whole.height();
    }
}

class ExportEndTest : public ViewsTest {
protected:
    // An export counts as work of the window, so waiting for it is waiting until the window is no
    // longer busy, with events processed meanwhile.
    bool WaitForExport() { return WaitIdle(); }
};

// A frame of another body is on show when the export starts, so the pictures compared at the end
// can't be left over from before it.
TEST_F(ExportEndTest, AFinishedExportShowsItsLastFrameWholeAndSaysWhatItWroteWhere) {
    for (std::int32_t a : {0, 1}) velmora::exporttest::WriteAction(LibraryPath(), "000450", a, 10);
    LoadLibrary();
    ShowFrameOf("000400", "04.bin", 1);
    // The body's row is selected, not one action, so the export covers both of its actions.
    Select(Node("000450"));
    Item("exportMulPatcherItem")->trigger();
    ASSERT_TRUE(WaitForExport());
    ASSERT_TRUE(messages->Errors.empty());
    // The export lands beside the executable, which the fixture has moved into the temporary
    // folder.
    const QString folder = QDir::toNativeSeparators(exeFolder + "/export/000450");
    const QString status = StatusText();
    EXPECT_TRUE(status.startsWith("Exported ")) << status.toStdString();
    EXPECT_TRUE(status.contains(" palettes and liste.txt to " + folder)) << status.toStdString();
    // The label holds rich text in which the folder is a link, so the target is compared as a file
    // URL and not as a native path.
    EXPECT_TRUE(Find<QLabel>("statusMessage")->text().contains("<a href=\"" + QUrl::fromLocalFile(folder).toString()));
    // Canvas, outline and lines belong to one frame: the last one written.
    const velmora::LoadedAnimation& shown = window->Doc().Animation();
    ASSERT_GT(shown.FrameCount, 0);
    // The expected picture is rendered from the document's own animation and frame index, so the
    // test needn't know which frame was written last. It checks that the views and the document
    // agree.
    const velmora::FrameView expected = velmora::RenderFrameView(shown, window->Doc().FrameIndex(), velmora::RenderSettings{});
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, expected.Frame.Pixels);
    EXPECT_EQ(View("canvasView")->Bitmap().Pixels, expected.Canvas.Pixels);
    QStringList lines;
    for (const std::string& line : expected.InfoLines) lines.append(QString::fromStdString(line));
    EXPECT_EQ(Lines("frameInfoView"), lines);
    // The window is back in its resting state: progress bar gone, load button on show again.
    EXPECT_FALSE(Find<QProgressBar>("exportProgressBar")->isVisible());
    EXPECT_TRUE(Find<QWidget>("loadButton")->isVisible());
}

// While an export runs, the views follow it frame by frame, each shown whole: the frame,
// the canvas, the outline and the lines of one frame, not only at the end.
TEST_F(ExportEndTest, TheViewsFollowARunningExportOneWholeFrameAtATime) {
    // One action in the body, so that the frame index the views report names the frame.
    WriteAction("000450", "00.bin", SolidLayout(10, 4, 3, 7));
    LoadLibrary();
    // A second copy loaded straight from the file gives expected values that don't depend on what
    // the window holds during the export.
    velmora::LoadedAnimation anim;
    ASSERT_EQ(velmora::LoadAction(LibraryPath("000450/00.bin"), anim).Status, velmora::LoadStatus::Loaded);
    // The outline is switched on so that its rectangle can be compared for each frame below.
    window->SetOutlineShown(true);
    ShowFrameOf("000400", "05.bin", 1);  // another action's frame, which the export replaces
    Select(Node("000450"));

    std::vector<std::int32_t> shownWhileRunning;
    auto* views = window->findChild<FrameViews*>();
    ASSERT_NE(views, nullptr);
    // The views are checked inside the signal, at the moment a frame is announced. Checked later,
    // they might already show the next frame, and a mix of two frames would go unseen.
    QObject::connect(views, &FrameViews::Shown, window.get(), [&](std::int32_t index) {
        // Frames shown while no export runs are no part of this test and would spoil the list.
        if (!window->ExportRunning()) return;
        shownWhileRunning.push_back(index);
        // The index is checked before it is used to render. A failed ASSERT leaves just this
        // lambda, not the test.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, anim.FrameCount);
        const velmora::FrameView expected = velmora::RenderFrameView(anim, index, velmora::RenderSettings{});
        const velmora::CanvasPoint place = velmora::FramePlace(anim, index);
        EXPECT_EQ(View("frameView")->Bitmap().Pixels, expected.Frame.Pixels) << index;
        EXPECT_EQ(View("canvasView")->Bitmap().Pixels, expected.Canvas.Pixels) << index;
        // The outline must enclose the frame at its place on the canvas: position from FramePlace,
        // size from the rendered frame.
        EXPECT_EQ(View("canvasView")->Outline(), QRect(place.X, place.Y, expected.Frame.Width, expected.Frame.Height)) << index;
        QStringList lines;
        for (const std::string& line : expected.InfoLines) lines.append(QString::fromStdString(line));
        EXPECT_EQ(Lines("frameInfoView"), lines) << index;
        EXPECT_FALSE(View("canvasView")->HasUnderlay());
    });
    Item("exportMulPatcherItem")->trigger();
    ASSERT_TRUE(WaitForExport());
    ASSERT_TRUE(messages->Errors.empty());
    // The first frame written always reaches the views before the export ends.
    ASSERT_FALSE(shownWhileRunning.empty());
    // The list may hold fewer than the ten frames, so only its first entry is fixed, not its
    // length.
    EXPECT_EQ(shownWhileRunning.front(), 0);
}

// The outcome depends on timing: the export may stop early or finish before Cancel takes effect.
// Both are accepted, but each must have its own message, and both messages must name the folder.
TEST_F(ExportEndTest, ACancelledExportSaysWhatItLeft) {
    velmora::exporttest::WriteAction(LibraryPath(), "000450", 0, 10);
    LoadLibrary();
    Select(Node("000450"));
    bool cancelled = false;
    Item("exportBmpItem")->trigger();
    // Cancel as soon as the export runs; it stops between two frames.
    Find<QPushButton>("cancelExportButton")->click();
    cancelled = true;
    ASSERT_TRUE(WaitForExport());
    ASSERT_TRUE(cancelled);
    const QString status = StatusText();
    // The last line of the log tells which of the two outcomes happened, and so which wording the
    // status bar has to use.
    if (Lines("logView").last() == "Export cancelled.")
        EXPECT_TRUE(status.startsWith("Export cancelled: ")) << status.toStdString();
    else
        EXPECT_TRUE(status.startsWith("Exported ")) << status.toStdString();  // it ended before Cancel came
    EXPECT_TRUE(status.contains(QDir::toNativeSeparators(exeFolder + "/export/000450"))) << status.toStdString();
}

// The defaults come from two sources: direction and frame rate from the tool bar, kind and zoom
// from the last export.
TEST_F(ViewsTest, TheActionExportDialogStartsFromTheToolBarAndRemembersItsChoice) {
    window->SetPlayDirection(2);
    window->SetFramesPerSecond(24);
    ActionExportRequest defaults = window->ActionExportDefaults();
    EXPECT_EQ(defaults.Direction, 2);
    EXPECT_EQ(defaults.FramesPerSecond, 24);

    ShowFrameOf("000400", "04.bin", 0);
    // The chooser stands in for the dialog and answers at once, so the test never waits for a
    // user. Returning a filled optional means the choice was accepted.
    window->SetActionExportChooser([this](const QString&, const QString&, std::int32_t) {
        ActionExportRequest r;
        r.Kind = ActionOutputKind::Gif;
        // Direction 1 differs from the tool bar's 2 before the export and its 4 afterwards, so the
        // last check can tell which source was used.
        r.Direction = 1;
        r.Zoom = 3;
        r.Output = temp.filePath("out/anim.gif");
        return std::optional<ActionExportRequest>(r);
    });
    window->ExportActionAs();
    ASSERT_TRUE(WaitIdle());
    // The message after << is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    window->SetPlayDirection(4);
    defaults = window->ActionExportDefaults();
    EXPECT_EQ(defaults.Kind, ActionOutputKind::Gif);
    EXPECT_EQ(defaults.Zoom, 3);
    EXPECT_EQ(defaults.Direction, 4) << "the tool bar's direction, not the last export's";
}

// The field is checked as its text changes: the message appears with "12a" and goes with "12",
// with no Enter key and no change of focus in between.
TEST_F(ViewsTest, AStatusMessageAboutAnInvalidColourGoesWhenTheValueIsValid) {
    auto* colour = Find<QLineEdit>("normalColourField");
    colour->setText("12a");
    EXPECT_TRUE(StatusText().contains("is not a whole number"));
    colour->setText("12");
    EXPECT_TRUE(StatusText().isEmpty()) << StatusText().toStdString();
}

TEST_F(ViewsTest, SpacePlaysUnlessTheFocusIsInAFieldAndAClickOnAPictureTakesTheFocus) {
    // With a clock that moves only when told to, playback can be on without frames advancing by
    // themselves during the test.
    window->SetFrameClock(std::make_unique<HandClock>());
    ShowFrameOf("000400", "04.bin", 0);
    auto* fps = Find<QSpinBox>("sbFps");
    // Keyboard focus belongs to the active window, so the window is activated before focus is set
    // and tested.
    window->activateWindow();
    fps->setFocus();
    QTest::keyClick(fps, Qt::Key_Space);
    EXPECT_FALSE(window->Playing()) << "Space belongs to the field";
    QTest::keyClick(fps, Qt::Key_Escape);
    EXPECT_FALSE(fps->hasFocus()) << "Escape leaves the field";
    // After Escape there may be no widget with focus at all; the key then goes to the window
    // itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Space);
    EXPECT_TRUE(window->Playing());
    // Playback is stopped so that the Space further down has something to start.
    window->StopPlayback();

    // Focus is put in a text field first, so the click has to move it; the Space that follows
    // shows that a picture view doesn't keep the key for itself.
    Find<QLineEdit>("normalColourField")->setFocus();
    QTest::mouseClick(View("frameView")->viewport(), Qt::LeftButton);
    EXPECT_TRUE(View("frameView")->hasFocus());
    QTest::keyClick(View("frameView"), Qt::Key_Space);
    EXPECT_TRUE(window->Playing());
}

TEST_F(ViewsTest, TheFilterNarrowsTheBodiesByNumber) {
    auto* filter = Find<QLineEdit>("filterField");
    // "0004" is found in 000400 but not in 000500, which shows that digits are matched in order
    // and leading zeros count. "9" occurs in neither body, so both go.
    const struct {
        const char* Text;
        bool Shows400;
        bool Shows500;
    } cases[] = {{"", true, true}, {"500", false, true}, {"0004", true, false}, {"9", false, false}};
    for (const auto& c : cases) {
        filter->setText(c.Text);
        EXPECT_EQ(!Hidden("000400"), c.Shows400) << c.Text;
        EXPECT_EQ(!Hidden("000500"), c.Shows500) << c.Text;
    }
    // A new scan keeps the filter.
    filter->setText("500");
    // The field's text is untouched here, so body 000400 can stay hidden only if the filter is
    // applied to the rows of the new scan.
    LoadLibrary();
    EXPECT_TRUE(Hidden("000400"));
}

// Action files and the classic names of the type chosen match too; a filter that
// matches nothing says so instead of leaving an empty tree without a word.
TEST_F(ViewsTest, TheFilterMatchesActionFilesAndNamesAndSaysWhenNothingMatches) {
    auto* filter = Find<QLineEdit>("filterField");
    // Column 1 holds the name. It is read from the tree and not written out here, so the test
    // doesn't depend on the wording of the name table.
    const QString name04 = Text(Node("000400", "04.bin"), 1);  // the monster name of action 4
    const QString name05 = Text(Node("000400", "05.bin"), 1);
    ASSERT_FALSE(name04.isEmpty());
    // If the two names were equal, the case that filters by the second would show both actions.
    ASSERT_NE(name04, name05);
    struct Case {
        QString Text;
        QStringList Shown;  // body/action, every other hidden
    };
    const std::vector<Case> cases = {
        {"05.bin", {"000400/05.bin"}},
        {"0004", {"000400/04.bin", "000400/05.bin"}},  // the body's number: all of it
        {"04", {"000400/04.bin", "000400/05.bin", "000500/04.bin"}},
        {name05.toLower(), {"000400/05.bin"}},
        {"", {"000400/04.bin", "000400/05.bin", "000500/04.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        filter->setText(c.Text);
        QStringList shown;
        for (const char* body : {"000400", "000500"})
            for (const char* action : {"04.bin", "05.bin"})
                if (Node(body, action).isValid())
                    shown.append(QString(body) + "/" + action);
        EXPECT_EQ(shown, c.Shown);
        EXPECT_FALSE(StatusText().startsWith("No body")) << StatusText().toStdString();
    }

    filter->setText("Walkabout");
    for (const char* body : {"000400", "000500"}) EXPECT_TRUE(Hidden(body));
    // The whole sentence is compared because it quotes the filter text back to the user.
    EXPECT_EQ(StatusText(), "No body number, action file or action name contains \"Walkabout\".");
    filter->clear();
    EXPECT_TRUE(StatusText().isEmpty()) << StatusText().toStdString();

    // Another type's names: the filter follows them.
    filter->setText(name04);
    EXPECT_FALSE(!Node("000400", "04.bin").isValid());
    Find<RadioGroup>("animationTypeGroup")->SetItemIndex(1);
    // Whether the row stays depends on the name tables, so no fixed answer is expected. A row
    // still in the tree must have a new name that contains the filter text.
    EXPECT_EQ(!Node("000400", "04.bin").isValid(), !Text(Node("000400", "04.bin"), 1).contains(name04, Qt::CaseInsensitive));
}

TEST_F(ViewsTest, TheTreeShowsEachActionsClassicNameBesideItsFile) {
    EXPECT_EQ(Text(Node("000400", "04.bin")), "04.bin");
    EXPECT_FALSE(Text(Node("000400", "04.bin"), 1).isEmpty());
}

TEST_F(ViewsTest, TheFilmstripIsMadeOffTheUiThreadSelectsOnClickAndFollowsPlayback) {
    Select(Node("000400", "04.bin"));
    // The strip fills after the selection, so its thumbnails are counted only once the window is
    // idle.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Strip()->FrameCount(), 10);
    EXPECT_EQ(Strip()->ThumbnailCount(), 10);
    EXPECT_FALSE(Strip()->FrameItem(3)->icon().isNull());
    // Grouped by direction: a header before each direction's frames.
    EXPECT_EQ(Strip()->count(), 10 + 5);

    // Choosing an item in the strip must move both the tree's selection and the document's frame,
    // not just the strip's own mark.
    Strip()->setCurrentItem(Strip()->FrameItem(3));
    EXPECT_EQ(Tree()->SelectedRow(), Node("000400", "04.bin", "3"));
    EXPECT_EQ(window->Doc().FrameIndex(), 3);

    auto clock = std::make_unique<HandClock>();
    // The pointer is kept because the window takes ownership of the clock on the next line; it is
    // valid only while the window keeps that clock.
    HandClock* hand = clock.get();
    window->SetFrameClock(std::move(clock));
    window->PlayPause();
    // One tick is one step. With two frames to a direction, frame 3 is the last of its direction
    // and playback goes on to frame 4, the first of the next.
    hand->tick();
    EXPECT_EQ(window->Doc().FrameIndex(), 4);
    EXPECT_EQ(Strip()->CurrentFrame(), 4) << "the strip marks the frame playback shows";
}

// The thumbnails are drawn as the frames are: a blend mode or a colour chosen while an
// action is open (no frame of it shown) remakes its strip, and draws the next one opened.
TEST_F(ViewsTest, TheFilmstripIsDrawnWithTheBlendModeAndColourChosen) {
    // Turns a thumbnail into an image that can be compared by its pixels; icons themselves have no
    // such comparison.
    const auto thumbnail = [this](int index) { return Strip()->FrameItem(index)->icon().pixmap(Strip()->iconSize()).toImage(); };
    Select(Node("000400", "04.bin"));
    ASSERT_TRUE(WaitIdle());
    const QImage normal = thumbnail(2);
    auto* blend = Find<RadioGroup>("blendModeGroup");
    blend->SetItemIndex(int(velmora::BlendMode::Combine));
    // A new blend mode starts the thumbnails again as background work; read without the wait, the
    // icon could still be the old one.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Strip()->ThumbnailCount(), 10);
    const QImage combined = thumbnail(2);
    EXPECT_NE(combined, normal);

    // Opening another action replaces the strip, so returning to 04.bin has to build it anew and
    // can't just show the icons left from before.
    Select(Node("000400", "05.bin"));
    ASSERT_TRUE(WaitIdle());
    Select(Node("000400", "04.bin"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(thumbnail(2), combined) << "reopened, the action is drawn in the mode chosen";
    // Going back to the normal mode must give exactly the first image again, which shows that
    // nothing of the other mode stays in the strip.
    blend->SetItemIndex(int(velmora::BlendMode::Normal));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(thumbnail(2), normal);
    Find<QLineEdit>("normalColourField")->setText("-1");  // every colour brighter: all grey
    ASSERT_TRUE(WaitIdle());
    EXPECT_NE(thumbnail(2), normal);
}

TEST_F(ViewsTest, ThePalettePanelShowsTheActionsPaletteAndResetUndoesDarkerImage) {
    ShowFrameOf("000400", "04.bin", 0);
    auto* panel = Find<PalettePanel>("palettePanel");
    // The same arguments as in the fixture's setup give the same palette, so the panel is compared
    // with what was written to the file.
    const auto contents = SolidLayout(10, 4, 3, 1);
    EXPECT_EQ(panel->Palette(), contents.Palette);
    // From SolidLayout with tag 1, colour 2 is red 1, green 2 * 3 = 6 and blue 200 - 2 = 198,
    // which is 01, 06 and C6 in hexadecimal.
    EXPECT_EQ(panel->Describe(2), "Index 2: red 1, green 6, blue 198 (#0106C6), transparency 255");
    EXPECT_FALSE(Item("actResetPalette")->isEnabled());
    window->DarkenPalette();
    window->DarkenPalette();
    // Each darkening rounds down by itself: 198 * 15 / 16 is 185, and 185 * 15 / 16 is 173. The
    // steps can't be merged into one factor without risking a different rounding.
    EXPECT_EQ(panel->Palette()[2].Blue, 198 * 15 / 16 * 15 / 16);
    EXPECT_TRUE(Item("actResetPalette")->isEnabled());
    auto* resetButton = Find<QPushButton>("resetPaletteButton");
    EXPECT_TRUE(resetButton->isEnabled()) << "the button beside Darker image is offered with the menu item";
    // A copy of the darkened pixels, kept to show that the reset redraws the frame and doesn't
    // only restore the palette.
    const auto darker = View("frameView")->Bitmap().Pixels;
    resetButton->click();
    EXPECT_EQ(window->Doc().Animation().BinPalette, contents.Palette);
    EXPECT_EQ(panel->Palette(), contents.Palette);
    EXPECT_NE(View("frameView")->Bitmap().Pixels, darker) << "the frame is shown again in its own colours";
    // Expected reads the file again, so the comparison is with colours that the darkening never
    // touched.
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, Expected("000400/04.bin", 0).Frame.Pixels);
    EXPECT_FALSE(Item("actResetPalette")->isEnabled());
    EXPECT_FALSE(resetButton->isEnabled());
}

TEST_F(ViewsTest, TheOnionSkinShowsThePreviousFrameUnderTheCanvasWithoutChangingWhatIsSaved) {
    // Frame 1 is used because it has a frame before it to put underneath.
    ShowFrameOf("000400", "04.bin", 1);
    const auto saved = View("canvasView")->Bitmap().Pixels;
    window->SetOnionSkin(true);
    EXPECT_TRUE(View("canvasView")->HasUnderlay());
    // The underlay is kept apart from the bitmap, so the canvas picture itself must stay the same
    // pixel for pixel.
    EXPECT_EQ(View("canvasView")->Bitmap().Pixels, saved);
    window->SetOnionSkin(false);
    EXPECT_FALSE(View("canvasView")->HasUnderlay());
}

}  // namespace

namespace {

// "All directions" shows the frame at the same step of each of the five directions on
// its canvas, and follows the frame shown.
TEST_F(ViewsTest, AllDirectionsShowsTheSameStepOfEachDirection) {
    auto* view = Find<DirectionsView>("directionsView");
    EXPECT_FALSE(view->isVisible());
    // The action is written again with Transparency 0 in every colour, where SolidLayout sets 255.
    // The library must then be loaded again so that the window reads the new file.
    auto opaque = SolidLayout(10, 4, 3, 9);
    for (velmora::PaletteColour& colour : opaque.Palette) colour.Transparency = 0;
    WriteAction("000400", "04.bin", opaque);
    LoadLibrary();
    ShowFrameOf("000400", "04.bin", 1);
    Item("actAllDirections")->trigger();
    ASSERT_TRUE(view->isVisible());
    // With two frames to a direction, frame 1 is step 1 of direction 0 and frame 4 is step 0 of
    // direction 2. Together they cover both steps and a change of direction.
    for (int frame : {1, 4}) {
        SCOPED_TRACE(frame);
        Select(Node("000400", "04.bin", QString::number(frame)));
        const int step = frame % 2;
        for (int d = 0; d < 5; ++d) {
            // Frame 1 expects frames 1, 3, 5, 7 and 9 in the five pictures; frame 4 expects 0, 2,
            // 4, 6 and 8.
            const velmora::FrameView expected = Expected("000400/04.bin", d * 2 + step);
            const QImage& shown = view->Picture(d);
            // The size has to match before the pixels are compared, because the comparison reads
            // as many pixels from the picture as the canvas has.
            ASSERT_EQ(shown.size(), QSize(expected.Canvas.Width, expected.Canvas.Height)) << d;
            // Over the view's checkerboard of 8-pixel cells.
            std::vector<velmora::Rgba32> composed(expected.Canvas.Pixels.size());
            velmora::Backdrop backdrop;
            backdrop.CheckerCell = 8;
            velmora::ComposeOverBackdrop(expected.Canvas, backdrop, composed.data());
            const auto* bits = reinterpret_cast<const velmora::Rgba32*>(shown.constBits());
            // The picture is read as one unbroken run of pixels. That works with four bytes a
            // pixel, since QImage rows then need no padding.
            EXPECT_TRUE(std::equal(composed.begin(), composed.end(), bits)) << d;
        }
    }
    // Another background shows behind the five as behind the canvas.
    Select(Node("000400", "04.bin", "0"));
    for (const ViewBackground& background :
         {ViewBackground{ViewBackground::Kind::Colour, QColor(20, 200, 90)}, ViewBackground{ViewBackground::Kind::Black, Qt::black}}) {
        // No frame is selected again after this, so the picture has to be redrawn by the change of
        // background alone.
        window->SetBackground(background);
        const velmora::FrameView expected = Expected("000400/04.bin", 0);
        std::vector<velmora::Rgba32> composed(expected.Canvas.Pixels.size());
        velmora::Backdrop backdrop;
        backdrop.Checkerboard = false;
        // rgb() gives the colour with full alpha, and the constant is black with full alpha, so
        // both plain backgrounds are opaque.
        backdrop.Plain = background.Style == ViewBackground::Kind::Colour ? background.Colour.rgb() : 0xFF000000u;
        velmora::ComposeOverBackdrop(expected.Canvas, backdrop, composed.data());
        const auto* bits = reinterpret_cast<const velmora::Rgba32*>(view->Picture(0).constBits());
        EXPECT_TRUE(std::equal(composed.begin(), composed.end(), bits)) << background.Colour.name().toStdString();
    }
    // The same item shows and hides the view.
    Item("actAllDirections")->trigger();
    EXPECT_FALSE(view->isVisible());
}

}  // namespace
