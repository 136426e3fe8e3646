// The window as created: names, captions, defaults, places, anchors, tab order, menus.
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <map>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "filmstrip.h"
#include "radiogroup.h"
#include "window_fixture.h"

namespace {

// The controls a user reads or clicks, which must lie whole inside the window and
// overlap none of the others.
const char* const kControls[] = {"libraryView", "framesView", "filterField", "frameInfoView", "animationTypeGroup", "blendModeGroup", "normalColourLabel",
                                 "normalColourField", "darkenButton", "logView", "libraryField", "browseButton", "loadButton", "frameView",
                                 "canvasView", "filmstrip"};

// Mapping to the top-level window puts widgets of different parents in one coordinate system, so
// that their rectangles can be compared. QRect edges are inclusive: a widget at x 5 and 10 wide
// ends at 14, and a neighbour starting at 15 does not intersect it.
QRect InWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The part of `widget` that its ancestors let be seen, in window coordinates.
QRect VisiblePart(const QWidget* widget) {
    QRect part = InWindow(widget);
    // The walk stops short of the window itself, so a control that sticks out of the window is not
    // trimmed here; the containment check on the whole rectangle finds that. A control scrolled
    // fully out of its panel ends as a null rectangle, which intersects nothing.
    for (const QWidget* p = widget->parentWidget(); p && p != widget->window(); p = p->parentWidget())
        part &= InWindow(p);
    return part;
}

using LayoutTest = WindowTest;

TEST_F(LayoutTest, ControlsCarryTheirCaptionsAndDefaults) {
    EXPECT_EQ(window->windowTitle(), "Velmora 1.1.1");
    EXPECT_EQ(Lines("frameInfoView"), QStringList{"Image information:"});
    EXPECT_TRUE(Lines("logView").isEmpty());
    EXPECT_EQ(Find<QLabel>("normalColourLabel")->text(), "Normal color (r,g,b) :");
    EXPECT_EQ(Find<QLineEdit>("normalColourField")->text(), "235");
    EXPECT_EQ(Find<QLineEdit>("libraryField")->text(), "C:\\Ultima Online Enhanced\\build\\animationframe");
    EXPECT_EQ(Find<QPushButton>("darkenButton")->text(), "Darker image");
    EXPECT_EQ(Find<QPushButton>("browseButton")->text(), "...");
    EXPECT_EQ(Find<QPushButton>("loadButton")->text(), "Load directory");
    EXPECT_TRUE(Find<QPlainTextEdit>("logView")->isReadOnly());
    EXPECT_TRUE(Find<QPlainTextEdit>("frameInfoView")->isReadOnly());
    EXPECT_EQ(Find<QPlainTextEdit>("frameInfoView")->font().pointSize(), window->font().pointSize()) << "as readable as the rest";

    auto* types = Find<RadioGroup>("animationTypeGroup");
    // The spaces at both ends of the title belong to the expected text, here and for the blend
    // modes.
    EXPECT_EQ(types->title(), " Animation type : ");
    EXPECT_EQ(types->ItemIndex(), 0);
    QStringList typeItems, blendItems;
    for (int i = 0; i < types->ItemCount(); ++i) typeItems.append(types->Item(i)->text());
    EXPECT_EQ(typeItems, (QStringList{"Monster (22 anims)", "Animal (14 anims)", "Sea (10 anims)"}));
    auto* blend = Find<RadioGroup>("blendModeGroup");
    EXPECT_EQ(blend->title(), " Blend mode : ");
    EXPECT_EQ(blend->ItemIndex(), 0);
    for (int i = 0; i < blend->ItemCount(); ++i) blendItems.append(blend->Item(i)->text());
    EXPECT_EQ(blendItems, (QStringList{"Normal", "Normal (black)", "Combine", "Combine (old)", "Alpha"}));
}

TEST_F(LayoutTest, MenusHoldTheirItemsInOrder) {
    QStringList exportItems;
    // Pairing object name with text lets one comparison check names, captions, order and count,
    // and a failure prints the whole menu.
    for (const QAction* action : Find<QMenu>("libraryMenu")->actions()) exportItems.append(action->objectName() + "=" + action->text());
    EXPECT_EQ(exportItems, (QStringList{"exportPaletteItem=Export UOFiddler palette",
                                        "exportMulPatcherItem=Export Anim to Directory (mulpatcher)",
                                        "saveImageItem=Save image",
                                        "exportBmpItem=Export BMPs to Directory (ignore animation type)",
                                        "exportActionItem=Export action as..."}));
    // QAction::isVisible() is the action's own flag, so the menu need not be open. With nothing
    // loaded, the BMP export is the one item of this menu left showing.
    EXPECT_FALSE(Item("exportPaletteItem")->isVisible());
    EXPECT_FALSE(Item("exportActionItem")->isVisible());
    EXPECT_FALSE(Item("exportMulPatcherItem")->isVisible());
    EXPECT_FALSE(Item("saveImageItem")->isVisible());
    EXPECT_TRUE(Item("exportBmpItem")->isVisible());
    const QList<QAction*> imageItems = Find<QMenu>("canvasMenu")->actions();
    ASSERT_EQ(imageItems.size(), 1);
    EXPECT_EQ(imageItems[0]->objectName(), "saveBmpItem");
    EXPECT_EQ(imageItems[0]->text(), "Save BMP");
}

TEST_F(LayoutTest, NothingOverlapsOrIsCutOffFromSmallToLargeWindows) {
    struct Size {
        const char* name;
        QSize outer;
    };
    // The array is filled before the first resize, so "start" holds the size the window was
    // created with, although it is applied second.
    const Size sizes[] = {{"800x600", {800, 600}}, {"start", window->size()}, {"1920x1080", {1920, 1080}}};
    // The frame list shows only while it holds frames; it is placed with the others then.
    auto* frameList = Find<QTreeView>("framesView");
    EXPECT_FALSE(frameList->isVisible()) << "an empty frame list is no blank strip";
    // Five frames give the list its rows, without which the visibility check on framesView in the
    // loop would stop the test, and give the strip the five cells measured below.
    WriteFile("alone.bin", SolidLayout(5, 4, 3, 1).Bytes());
    window->OpenPath(QString::fromStdString(LibraryPath("alone.bin").string()));
    EXPECT_TRUE(frameList->isVisible());
    for (const Size& size : sizes) {
        window->resize(size.outer);
        // Layouts settle through posted events; without this pass the rectangles read below could
        // still be those of the previous size.
        QCoreApplication::processEvents();
        // This takes the size the window really has, which a minimum size may keep above the one
        // asked for. The two width and height checks at the end of the round catch that case.
        const QRect all(QPoint(0, 0), window->size());
        std::vector<std::pair<const char*, QRect>> placed;
        for (const char* name : kControls) {
            const QWidget* control = Find<QWidget>(name);
            ASSERT_TRUE(control->isVisible()) << name << " at " << size.name;
            const QRect rect = InWindow(control);
            EXPECT_TRUE(all.contains(rect)) << name << " leaves the window at " << size.name;
            // Whole: no ancestor cuts it (a scrolled panel may, where it scrolls).
            const bool scrolled = std::string(name) == "animationTypeGroup" || std::string(name) == "blendModeGroup" ||
                                  std::string(name) == "normalColourLabel" || std::string(name) == "normalColourField" ||
                                  std::string(name) == "darkenButton";
            // The scrolled panel's controls are excused from this check alone: their full
            // rectangle must still lie inside the window, and what shows of them must still
            // overlap nothing.
            if (!scrolled) {
                EXPECT_EQ(VisiblePart(control), rect) << name << " is cut off at " << size.name;
            }
            // A control squeezed to a sliver fails here. The least width is the hint capped at 24:
            // a hint of 75 asks for 24, a hint of 10 for 10, and a hint of 0 or -1 (none given)
            // for 1.
            EXPECT_GE(rect.width(), control->minimumSizeHint().width() > 0 ? std::min(control->minimumSizeHint().width(), 24) : 1)
                << name << " at " << size.name;
            // What shows of it: a scrolled panel's control may lie under its neighbour
            // where the panel clips it, and is seen nowhere there.
            const QRect seen = VisiblePart(control);
            // Comparing with the controls already placed tests each pair once. A container listed
            // together with its own child would overlap it, so kControls may name only widgets
            // that do not hold one another.
            for (const auto& [other, otherRect] : placed)
                EXPECT_FALSE(seen.intersects(otherRect)) << name << " overlaps " << other << " at " << size.name;
            placed.emplace_back(name, seen);
        }
        // The strip's one row of frames, numbers and all, lies whole in its viewport:
        // a cell taller than it would scroll the row and leave its numbers painted twice.
        const auto* strip = Find<Filmstrip>("filmstrip");
        ASSERT_EQ(strip->FrameCount(), 5);
        for (int i = 0; i < strip->FrameCount(); ++i) {
            // visualItemRect() counts from the viewport's corner, so a negative top means the row
            // has scrolled up. Only the vertical place is checked: a long strip may run on
            // sideways.
            const QRect cell = strip->visualItemRect(strip->FrameItem(i));
            EXPECT_GE(cell.top(), 0) << "frame " << i << " at " << size.name;
            EXPECT_LE(cell.bottom(), strip->viewport()->rect().bottom()) << "frame " << i << " at " << size.name;
        }
        EXPECT_LE(window->size().width(), size.outer.width()) << size.name;
        EXPECT_LE(window->size().height(), size.outer.height()) << size.name;
        const QWidget* status = Find<QWidget>("sbStatus");
        EXPECT_GE(InWindow(status).top(), InWindow(Find<QWidget>("libraryField")).bottom()) << "the status bar covers the root row at " << size.name;
    }
}

TEST_F(LayoutTest, ALargerWindowGrowsTheTreeTheLinesTheLogAndThePictures) {
    window->resize(800, 600);
    QCoreApplication::processEvents();
    std::map<std::string, QSize> small;
    // The sizes at 800x600 are the baseline, and must be read before the window grows.
    for (const char* name : {"libraryView", "frameInfoView", "logView", "canvasView", "frameView"}) small[name] = Find<QWidget>(name)->size();
    window->resize(1920, 1080);
    QCoreApplication::processEvents();
    for (const char* name : {"libraryView", "logView", "canvasView", "frameView"}) {
        EXPECT_GT(Find<QWidget>(name)->width(), small[name].width()) << name;
        EXPECT_GT(Find<QWidget>(name)->height(), small[name].height()) << name;
    }
    EXPECT_GT(Find<QWidget>("frameInfoView")->width(), small["frameInfoView"].width());
    // The information lines must gain width but need not gain height, so an equal height passes
    // here, unlike for the other four.
    EXPECT_GE(Find<QWidget>("frameInfoView")->height(), small["frameInfoView"].height());
}

TEST_F(LayoutTest, AllFourteenInformationLinesShowAtTheStartSize) {
    // No resize comes before this, so the lines are measured at the window's start size.
    WriteAction("000100", "04.bin", SolidLayout(2, 4, 4, 7));
    LoadLibrary();
    ShowFrameOf("000100", "04.bin", 0);
    ASSERT_EQ(Lines("frameInfoView").size(), 14);
    auto* memo = Find<QPlainTextEdit>("frameInfoView");
    QCoreApplication::processEvents();
    // A maximum of 0 leaves the bar no range at all, so the text fits without scrolling, wrapped
    // lines included.
    EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << "a scroll bar hides lines";
    const QTextBlock last = memo->document()->lastBlock();
    const QRectF place = memo->document()->documentLayout()->blockBoundingRect(last);
    EXPECT_LE(place.bottom(), memo->viewport()->height());
}

TEST_F(LayoutTest, MenuToolAndStatusBarsFrameThePanels) {
    const QWidget* area = window->DesignClient();
    const QWidget* menuBar = Find<QWidget>("libraryView")->window()->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    // geometry() is relative to a widget's parent, so these comparisons need the bars and the
    // client area to share one.
    EXPECT_LE(menuBar->geometry().bottom(), area->geometry().top());
    EXPECT_GE(Find<QWidget>("sbStatus")->geometry().top(), area->geometry().bottom());

    QStringList file;
    // Separators are skipped, so regrouping the menu does not break the test while reordering its
    // items does. An action without a shortcut ends in a bare "=", as the output folder does, and
    // toString() gives the portable key names, the same on every platform.
    for (const QAction* action : Find<QMenu>("mnuFile")->actions())
        if (!action->isSeparator()) file.append(action->text() + "=" + action->shortcut().toString());
    EXPECT_EQ(file, (QStringList{"&Open library...=Ctrl+O", "Open &file...=Ctrl+Shift+O", "&Reload=F5", "&Save frame as...=Ctrl+S",
                                "Export action as...=Ctrl+E", "Export bodies...=Ctrl+Shift+E", "Build action from frames...=Ctrl+B",
                                "O&utput folder...=", "&Quit=Ctrl+Q"}));
    EXPECT_EQ(Item("actZoomIn")->shortcut().toString(), "Ctrl++");
    EXPECT_EQ(Item("actZoomOut")->shortcut().toString(), "Ctrl+-");
    EXPECT_EQ(Item("actZoomActual")->shortcut().toString(), "Ctrl+0");
    EXPECT_EQ(Item("actPlay")->shortcut().toString(), "Space");
    EXPECT_NE(Find<QMenu>("mnuHelp"), nullptr);
}

TEST_F(LayoutTest, TabOrderFollowsTheLayout) {
    const QStringList expected = {"logView",     "libraryView",  "canvasView",      "libraryField",    "loadButton", "frameInfoView", "darkenButton",
                                  "resetPaletteButton", "blendModeGroup", "browseButton", "normalColourField", "frameView", "framesView", "animationTypeGroup"};
    // The focus chain holds hidden widgets too, which is why framesView is expected although the
    // list is empty here.
    QStringList order;
    QWidget* widget = Find<QWidget>("logView");
    // The chain is a ring without an end, so the cap of 400 steps stops the walk when an expected
    // name never turns up. It otherwise stops at the fourteenth name, and what follows in the
    // chain is not compared.
    for (int steps = 0; steps < 400 && order.size() < expected.size(); ++steps) {
        QWidget* named = widget;
        // The focus goes to the single radio buttons, but the order is written in terms of their
        // group, so a button stands for its parent.
        if (qobject_cast<QRadioButton*>(widget)) named = widget->parentWidget();
        // Neighbours with the same name count once: the three buttons of animationTypeGroup give
        // one entry, yet a group split by another widget would appear twice and fail. The empty
        // check must come first, since last() needs an element.
        if ((widget->focusPolicy() & Qt::TabFocus) && (order.isEmpty() || order.last() != named->objectName()))
            order.append(named->objectName());
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(order, expected);
}

}  // namespace
