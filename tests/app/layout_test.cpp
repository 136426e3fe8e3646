// The window as created: names, captions, defaults, places, anchors, tab order, menus.
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "radiogroup.h"
#include "window_fixture.h"

namespace {

struct Place {
    const char* name;
    QRect design;
    unsigned anchors;
};

const Place kPlaces[] = {
    {"tvTree", {8, 8, 113, 394}, akLeft | akTop | akBottom},
    {"tvAnim", {119, 8, 74, 394}, akLeft | akTop | akBottom},
    {"mFrame", {199, 8, 171, 145}, akLeft | akTop},
    {"rgAType", {199, 159, 171, 58}, akLeft | akTop},
    {"rgBlend", {199, 223, 171, 114}, akLeft | akTop},
    {"lblColor", {199, 343, 101, 13}, akLeft | akTop},
    {"edtColor", {320, 343, 50, 21}, akLeft | akTop},
    {"btnDark", {296, 376, 75, 25}, akLeft | akTop},
    {"mMemo", {8, 408, 361, 123}, akLeft | akBottom},
    {"edit2", {8, 539, 177, 21}, akLeft | akBottom},
    {"btnBrowse", {184, 537, 26, 25}, akLeft | akBottom},
    {"btnDirectory", {208, 537, 81, 25}, akLeft | akBottom},
    {"img2", {376, 8, 456, 274}, akLeft | akTop | akRight},
    {"img1", {376, 288, 457, 274}, akLeft | akTop | akRight | akBottom},
};

using LayoutTest = WindowTest;

TEST_F(LayoutTest, ControlsCarryTheirCaptionsAndDefaults) {
    EXPECT_EQ(window->windowTitle(), "Velmora 1.1.1");
    EXPECT_EQ(Lines("mFrame"), QStringList{"Image information:"});
    EXPECT_TRUE(Lines("mMemo").isEmpty());
    EXPECT_EQ(Find<QLabel>("lblColor")->text(), "Normal color (r,g,b) :");
    EXPECT_EQ(Find<QLineEdit>("edtColor")->text(), "235");
    EXPECT_EQ(Find<QLineEdit>("edit2")->text(), "C:\\Ultima Online Enhanced\\build\\animationframe");
    EXPECT_EQ(Find<QPushButton>("btnDark")->text(), "Darker image");
    EXPECT_EQ(Find<QPushButton>("btnBrowse")->text(), "...");
    EXPECT_EQ(Find<QPushButton>("btnDirectory")->text(), "Load directory");
    EXPECT_TRUE(Find<QPlainTextEdit>("mMemo")->isReadOnly());
    EXPECT_TRUE(Find<QPlainTextEdit>("mFrame")->isReadOnly());
    EXPECT_EQ(Find<QPlainTextEdit>("mFrame")->font().pointSize(), window->font().pointSize()) << "as readable as the rest";

    auto* types = Find<RadioGroup>("rgAType");
    EXPECT_EQ(types->title(), " Animation type : ");
    EXPECT_EQ(types->ItemIndex(), 0);
    QStringList typeItems, blendItems;
    for (int i = 0; i < types->ItemCount(); ++i) typeItems.append(types->Item(i)->text());
    EXPECT_EQ(typeItems, (QStringList{"Monster (22 anims)", "Animal (14 anims)", "Sea (10 anims)"}));
    auto* blend = Find<RadioGroup>("rgBlend");
    EXPECT_EQ(blend->title(), " Blend mode : ");
    EXPECT_EQ(blend->ItemIndex(), 0);
    for (int i = 0; i < blend->ItemCount(); ++i) blendItems.append(blend->Item(i)->text());
    EXPECT_EQ(blendItems, (QStringList{"Normal", "Normal (black)", "Combine", "Combine (old)", "Alpha"}));
}

TEST_F(LayoutTest, MenusHoldTheirItemsInOrder) {
    QStringList exportItems;
    for (const QAction* action : Find<QMenu>("pmExport")->actions()) exportItems.append(action->objectName() + "=" + action->text());
    EXPECT_EQ(exportItems, (QStringList{"mniExportUOFiddlerpalette=Export UOFiddler palette",
                                        "mniExportDirectory=Export Anim to Directory (mulpatcher)",
                                        "mniSaveimage=Save image",
                                        "mniExportBMP=Export BMPs to Directory (ignore animation type)",
                                        "mniExportAction=Export action as..."}));
    EXPECT_FALSE(Item("mniExportUOFiddlerpalette")->isVisible());
    EXPECT_FALSE(Item("mniExportAction")->isVisible());
    EXPECT_FALSE(Item("mniExportDirectory")->isVisible());
    EXPECT_FALSE(Item("mniSaveimage")->isVisible());
    EXPECT_TRUE(Item("mniExportBMP")->isVisible());
    const QList<QAction*> imageItems = Find<QMenu>("pmImage")->actions();
    ASSERT_EQ(imageItems.size(), 1);
    EXPECT_EQ(imageItems[0]->objectName(), "mniSaveBMP");
    EXPECT_EQ(imageItems[0]->text(), "Save BMP");
}

TEST_F(LayoutTest, ControlsKeepTheirDistancesToTheAnchoredEdges) {
    for (const QSize client : {QSize(840, 570), QSize(1000, 700), QSize(1234, 611)}) {
        ResizeClient(client);
        const QSize actual = window->DesignClient()->size();
        for (Place place : kPlaces) {
            if (place.name == std::string("lblColor"))  // a label is as wide as its text in this font
                place.design.setSize(Find<QLabel>("lblColor")->sizeHint().expandedTo(place.design.size()));
            const QRect expected = AnchorLayout::Place(place.design, place.anchors, MainWindow::kDesignClient, actual);
            EXPECT_EQ(Find<QWidget>(place.name)->geometry(), expected) << place.name << " at " << actual.width() << "x"
                                                                        << actual.height();
        }
    }
    ResizeClient({1000, 700});
    EXPECT_EQ(Find<QWidget>("tvTree")->height(), 394 + 700 - 570);
    EXPECT_EQ(Find<QWidget>("img1")->width(), 457 + 1000 - 840);
    EXPECT_EQ(Find<QWidget>("img1")->height(), 274 + 700 - 570) << "the canvas view takes the added height";
    EXPECT_EQ(Find<QWidget>("mMemo")->y(), 408 + 700 - 570);
    EXPECT_EQ(Find<QWidget>("btnDark")->geometry(), QRect(296, 376, 75, 25));
    EXPECT_LT(Find<QWidget>("lblColor")->geometry().right(), Find<QWidget>("edtColor")->x());
}

TEST_F(LayoutTest, WindowNeverShrinksBelowItsMinimum) {
    window->resize(300, 200);
    EXPECT_GE(window->DesignClient()->width(), 840);
    EXPECT_GE(window->DesignClient()->height(), 570);
    EXPECT_EQ(window->DesignClient()->minimumSize(), window->MinimumClientSize());
}

TEST_F(LayoutTest, MenuToolAndStatusBarsFrameTheDesignArea) {
    const QWidget* area = window->DesignClient();
    EXPECT_EQ(area->size(), window->MinimumClientSize()) << "the classic client size at start";
    const QWidget* menuBar = Find<QWidget>("tvTree")->window()->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_LE(menuBar->geometry().bottom(), area->geometry().top());
    EXPECT_GE(Find<QWidget>("sbStatus")->geometry().top(), area->geometry().bottom());

    QStringList file;
    for (const QAction* action : Find<QMenu>("mnuFile")->actions())
        if (!action->isSeparator()) file.append(action->text() + "=" + action->shortcut().toString());
    EXPECT_EQ(file, (QStringList{"&Open library...=Ctrl+O", "&Reload=F5", "&Save frame as...=Ctrl+S", "Export action as...=Ctrl+E",
                                "&Quit=Ctrl+Q"}));
    EXPECT_EQ(Item("actZoomIn")->shortcut().toString(), "Ctrl++");
    EXPECT_EQ(Item("actZoomOut")->shortcut().toString(), "Ctrl+-");
    EXPECT_EQ(Item("actZoomActual")->shortcut().toString(), "Ctrl+0");
    EXPECT_EQ(Item("actPlay")->shortcut().toString(), "Space");
    EXPECT_NE(Find<QMenu>("mnuHelp"), nullptr);
}

TEST_F(LayoutTest, TabOrderFollowsTheLayout) {
    const QStringList expected = {"mMemo",  "tvTree", "img1",     "edit2", "btnDirectory", "mFrame", "btnDark",
                                  "rgBlend", "btnBrowse", "edtColor", "img2", "tvAnim",    "rgAType"};
    QStringList order;
    QWidget* widget = Find<QWidget>("mMemo");
    for (int steps = 0; steps < 400 && order.size() < expected.size(); ++steps) {
        QWidget* named = widget;
        if (qobject_cast<QRadioButton*>(widget)) named = widget->parentWidget();
        if ((widget->focusPolicy() & Qt::TabFocus) && (order.isEmpty() || order.last() != named->objectName()))
            order.append(named->objectName());
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(order, expected);
}

}  // namespace
