// Not a check: a picture of the real window for the README. Runs only when
// VELMORA_SCREENSHOT names the PNG to write, e.g. under Xvfb:
//   VELMORA_SCREENSHOT=shot.png QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1280x800x24"
//   velmora_app_tests --gtest_filter=WindowPicture.*
// VELMORA_SCREENSHOT_LIBRARY may name a library to load; else the demo library is
// written to a temporary folder. VELMORA_SCREENSHOT_MENU may name a menu of the menu
// bar ("mnuFile") to show open; VELMORA_SCREENSHOT_SIZE ("800x600") the window's size;
// VELMORA_SCREENSHOT_TRIGGER the window's actions to trigger, by name, before the
// picture is taken ("actAllDirections,actOnionSkin"); VELMORA_SCREENSHOT_SWATCH a palette
// entry whose swatch is clicked ("37"); VELMORA_SCREENSHOT_POINTER a picture and its pixel
// the mouse rests on ("img1,60,80").
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "demo/demolibrary.h"
#include "imageview.h"
#include "libraryview.h"
#include "mainwindow.h"
#include "palettepanel.h"
#include "radiogroup.h"

namespace {

QModelIndex ChildNamed(const QModelIndex& parent, const QString& text) {
    const QAbstractItemModel* rows = parent.model();
    for (int i = 0; rows && i < rows->rowCount(parent); ++i)
        if (rows->index(i, 0, parent).data().toString() == text) return rows->index(i, 0, parent);
    return {};
}

TEST(WindowPicture, SavesTheWindowWithTheDemoLibraryAndAFrameShown) {
    const QString target = qEnvironmentVariable("VELMORA_SCREENSHOT");
    if (target.isEmpty()) GTEST_SKIP() << "VELMORA_SCREENSHOT names no picture to write";
    QTemporaryDir temp;
    QString library = qEnvironmentVariable("VELMORA_SCREENSHOT_LIBRARY");
    if (library.isEmpty()) {
        library = temp.filePath("demo-library");
        velmora::WriteDemoLibrary(library.toStdString());
    }

    MainWindow window;
    // VELMORA_SCREENSHOT_SIZE=800x600 takes the window at that outer size.
    const QStringList size = qEnvironmentVariable("VELMORA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
    if (size.size() == 2) {
        window.resize(size[0].toInt(), size[1].toInt());
        window.move(window.screen()->availableGeometry().topLeft());  // the whole window on the screen
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.findChild<QLineEdit*>("libraryField")->setText(library);
    window.LoadLibrary();
    while (window.Busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto* tree = window.findChild<LibraryView*>("libraryView");
    ASSERT_GT(tree->model()->rowCount(), 0);
    const QModelIndex body = tree->model()->index(0, 0);
    const QModelIndex action = ChildNamed(body, qEnvironmentVariable("VELMORA_SCREENSHOT_ACTION", "00.bin"));
    ASSERT_TRUE(action.isValid());
    tree->setCurrentIndex(action);
    const QModelIndex frame = ChildNamed(action, qEnvironmentVariable("VELMORA_SCREENSHOT_FRAME", "3"));
    ASSERT_TRUE(frame.isValid());
    tree->expand(body);
    tree->expand(action);
    tree->setCurrentIndex(frame);
    tree->setFocus();
    while (window.Busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    window.SetZoom(velmora::ParseZoom(qEnvironmentVariable("VELMORA_SCREENSHOT_ZOOM", "3x").toStdString())
                       .value_or(velmora::Zoom{false, 3}));
    for (const QString& name : qEnvironmentVariable("VELMORA_SCREENSHOT_TRIGGER").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        auto* item = window.findChild<QAction*>(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        item->trigger();
    }
    bool swatchGiven = false;
    const int swatch = qEnvironmentVariableIntValue("VELMORA_SCREENSHOT_SWATCH", &swatchGiven);
    if (swatchGiven) {
        auto* panel = window.findChild<PalettePanel*>(QStringLiteral("palettePanel"));
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->SwatchRect(swatch).center());
    }
    const QStringList pointer = qEnvironmentVariable("VELMORA_SCREENSHOT_POINTER").split(QLatin1Char(','));
    if (pointer.size() == 3) {
        auto* view = window.findChild<ImageView*>(pointer[0]);
        ASSERT_NE(view, nullptr) << pointer[0].toStdString();
        QTest::mouseMove(view->viewport(), view->ViewportPointOf(QPoint(pointer[1].toInt(), pointer[2].toInt())));
    }
    const QString menuName = qEnvironmentVariable("VELMORA_SCREENSHOT_MENU");
    if (!menuName.isEmpty()) {
        auto* menu = window.findChild<QMenu*>(menuName);
        ASSERT_NE(menu, nullptr) << menuName.toStdString();
        window.menuBar()->setActiveAction(menu->menuAction());
    }
    QTest::qWait(300);

    // An open menu is a window of its own: the screen is taken where the window lies.
    const QRect frameRect = window.frameGeometry();
    QPixmap shot = menuName.isEmpty() ? window.screen()->grabWindow(window.winId())
                                      : window.screen()->grabWindow(0, frameRect.x(), frameRect.y(),
                                                                    frameRect.width(), frameRect.height());
    if (shot.isNull()) shot = window.grab();
    ASSERT_TRUE(shot.save(target));
}

}  // namespace
