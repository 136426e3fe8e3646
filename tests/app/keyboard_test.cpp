// The keyboard: the window's Ctrl and function keys from a text field (where Space and
// the arrows stay the field's), the arrows on a picture, and the list of every key.
#include <QAction>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include "window_fixture.h"

namespace {

class KeyboardTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Focus follows only in the active window (under a real display server too).
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        WriteAction("000400", "04.bin", SolidLayout(10, 4, 3, 1));
        LoadLibrary();
        window->SetActionExportChooser([this](const QString&, const QString&, std::int32_t) {
            asked.append("export action");
            return std::optional<ActionExportRequest>();
        });
        window->SetActionBuildChooser([this](const ActionBuildRequest&, const QString&) {
            asked.append("build");
            return std::optional<ActionBuildRequest>();
        });
        window->SetBodiesExportChooser([this](const QStringList&, int, const BodiesExportChoice&) {
            asked.append("export bodies");
            return std::optional<BodiesExportChoice>();
        });
    }
    QString SelectedText() const { return Text(Tree()->SelectedRow()); }
    QStringList asked;
};

// Under a desktop's key scheme (xcb, as the screenshots run) a line edit takes Ctrl+E
// for the end of its line; offscreen it does not, so there this guards the rest.
TEST_F(KeyboardTest, CtrlAndFunctionKeysWorkFromATextFieldWhereSpaceAndArrowsStayTheFields) {
    ShowFrameOf("000400", "04.bin", 2);
    for (const char* name : {"filterField", "libraryField", "normalColourField", "sbFps"}) {
        SCOPED_TRACE(name);
        auto* field = Find<QWidget>(name);
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        asked.clear();
        QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(asked, (QStringList{"export action", "build", "export bodies"}));
        EXPECT_TRUE(messages->Errors.empty());
        EXPECT_TRUE(field->hasFocus());
    }
    // F5 reloads the library from a field as from anywhere.
    Find<QLineEdit>("filterField")->setFocus();
    window->statusBar()->showMessage("before F5");
    QTest::keyClick(Find<QLineEdit>("filterField"), Qt::Key_F5);
    ASSERT_TRUE(WaitIdle());
    EXPECT_NE(StatusText(), "before F5") << "the library was scanned again";
    ShowFrameOf("000400", "04.bin", 2);

    // Space and the arrows are the field's.
    auto* filter = Find<QLineEdit>("filterField");
    filter->setFocus();
    filter->setText("0400");
    QTest::keyClick(filter, Qt::Key_Left);
    EXPECT_EQ(filter->cursorPosition(), 3);
    QTest::keyClick(filter, Qt::Key_Space);
    EXPECT_EQ(filter->text(), "040 0");
    EXPECT_FALSE(window->Playing());
    filter->clear();
    EXPECT_EQ(SelectedText(), "2") << "the arrows in a field leave the frame";
}

// The arrow keys step frames after a click on either picture, as from the tree.
TEST_F(KeyboardTest, ArrowsStepFramesAfterAClickOnAPicture) {
    ShowFrameOf("000400", "04.bin", 2);
    for (const char* name : {"canvasView", "frameView"}) {
        SCOPED_TRACE(name);
        ImageView* view = View(name);
        QTest::mouseClick(view->viewport(), Qt::LeftButton);
        ASSERT_TRUE(view->hasFocus());
        const struct {
            Qt::Key Key;
            const char* Frame;
        } steps[] = {{Qt::Key_Right, "3"}, {Qt::Key_Down, "4"}, {Qt::Key_Left, "3"}, {Qt::Key_Up, "2"}};
        for (const auto& step : steps) {
            QTest::keyClick(view, step.Key);
            EXPECT_EQ(SelectedText(), step.Frame);
            EXPECT_EQ(window->Doc().FrameIndex(), QString(step.Frame).toInt());
            EXPECT_TRUE(view->hasFocus()) << "the focus stays on the picture";
        }
    }
    // The ends of the action stop the steps.
    Select(Node("000400", "04.bin", "9"));
    QTest::mouseClick(View("canvasView")->viewport(), Qt::LeftButton);
    QTest::keyClick(View("canvasView"), Qt::Key_Right);
    EXPECT_EQ(SelectedText(), "9");
    Select(Node("000400", "04.bin", "0"));
    QTest::mouseClick(View("canvasView")->viewport(), Qt::LeftButton);
    QTest::keyClick(View("canvasView"), Qt::Key_Left);
    EXPECT_EQ(SelectedText(), "0");
}

TEST_F(KeyboardTest, HelpListsEveryKeyInATable) {
    window->ShowShortcuts();
    ASSERT_EQ(messages->Messages.size(), 1u);
    const QString help = messages->Messages.front();
    EXPECT_TRUE(help.contains("<table")) << "rows line up";
    QStringList missing;
    for (const char* menu : {"mnuFile", "mnuView", "mnuHelp", "mnuZoom"})
        for (const QAction* action : Find<QMenu>(menu)->actions())
            for (const QKeySequence& key : action->shortcuts())
                if (!help.contains(key.toString(QKeySequence::NativeText).toHtmlEscaped())) missing.append(key.toString());
    EXPECT_EQ(missing, QStringList{});
    for (const char* key : {"Ctrl+Shift+E", "Left, Right", "Up, Down", "Space", "F5", "Escape", "Ctrl+Shift+O"})
        EXPECT_TRUE(help.contains(QLatin1String(key))) << key;
}

}  // namespace
