// The status bar: where you are (folder, body, action with its name, frame and
// direction, zoom) and the confirmation of every save with the paths written.
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QStatusBar>

#include "radiogroup.h"
#include "window_fixture.h"

namespace {

// Drives a real window over a small library and reads the status bar back as text. StatusTest
// writes two actions of body 000400, loads them and looks the labels up by object name; its tests
// then choose frames, types and zooms, or save, and compare the texts. SaveAnswer takes the place
// of the file dialogs: it calls back before it returns, with the file and filter a test has put in
// it, so the test can look for the file as soon as SaveFrameAs is done.
struct SaveAnswer : Choosers {
    QString file;
    QString filter;
    void ChooseFolder(const QString&, const QString&, Chosen chosen) override { chosen({}); }
    void ChooseOpenFile(const QString&, const QString&, const QStringList&, Chosen chosen) override { chosen({}); }
    void ChooseSaveFile(const QString&, const QString&, const QStringList& filters,
                        std::function<void(const QString&, const QString&)> chosen) override {
        EXPECT_TRUE(filters.contains(filter)) << filter.toStdString();
        chosen(file, filter);
    }
    void ChooseColour(const QColor&, std::function<void(const QColor&)> chosen) override { chosen({}); }
};

class StatusTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteAction("000400", "04.bin", SolidLayout(50, 4, 3, 1));
        WriteAction("000400", "99.bin", SolidLayout(3, 4, 3, 2));
        LoadLibrary();
    }
    QString Field(const char* name) const { return Find<QLabel>(name)->text(); }
    QString Message() const { return Find<QStatusBar>("sbStatus")->currentMessage(); }
};

TEST_F(StatusTest, FieldsNameFolderBodyActionFrameAndZoom) {
    ShowFrameOf("000400", "04.bin", 12);
    EXPECT_EQ(Field("lblStatusFolder"), rootText);
    EXPECT_EQ(Field("lblStatusBody"), "body 000400");
    EXPECT_EQ(Field("lblStatusAction"), QString::fromUtf8("04.bin \u2014 Attack 1"));
    // 50 frames make 5 directions of 10: 12 / 10 = 1 is the direction, counted from 0, and 12 % 10
    // = 2 is the third frame in it, counted from 1.
    EXPECT_EQ(Field("lblStatusFrame"), "frame 12 of 50 (direction 1, 3 of 10)");
    EXPECT_EQ(Field("lblStatusZoom"), "zoom 1x");

    Find<RadioGroup>("animationTypeGroup")->SetItemIndex(1);  // animal: action 4 is "Alert"
    EXPECT_EQ(Field("lblStatusAction"), QString::fromUtf8("04.bin \u2014 Alert"));
    window->SetZoom({false, 4});
    EXPECT_EQ(Field("lblStatusZoom"), "zoom 4x");
    window->SetZoom({true, 4});
    EXPECT_TRUE(Field("lblStatusZoom").startsWith("zoom fit (")) << Field("lblStatusZoom").toStdString();

    // An action number no table names, and fewer than five frames: no name, no direction.
    ShowFrameOf("000400", "99.bin", 2);
    EXPECT_EQ(Field("lblStatusAction"), "99.bin");
    EXPECT_EQ(Field("lblStatusFrame"), "frame 2 of 3");
}

// Ctrl+9 from 2x on a large window: the field names the scale the canvas is drawn at,
// not the zoom it came from.
TEST_F(StatusTest, TheFitZoomFieldNamesTheScaleDrawn) {
    ShowFrameOf("000400", "04.bin", 12);
    ResizeClient({1400, 1000});
    // Lets pending layout and resize events reach the canvas view before its scale is read.
    QCoreApplication::processEvents();
    window->SetZoom({false, 2});
    EXPECT_EQ(Field("lblStatusZoom"), "zoom 2x");
    window->SetZoom({true, 2});
    const double drawn = View("canvasView")->Scale();
    // Without a scale above 2 the checks below could not tell the drawn scale from the factor 2 in
    // the setting.
    EXPECT_GT(drawn, 2.0);
    EXPECT_EQ(Field("lblStatusZoom"), "zoom " + QString::fromStdString(velmora::ZoomText({true, 2}, drawn)));
    EXPECT_FALSE(Field("lblStatusZoom").contains("(2x)")) << Field("lblStatusZoom").toStdString();
}

TEST_F(StatusTest, SavesAreConfirmedWithThePathsWritten) {
    ShowFrameOf("000400", "04.bin", 0);
    const QString cwd = QDir::currentPath();
    // SaveCanvasBmp is given no path, so the test moves the current directory, which the whole
    // process shares, and puts it back straight after the save.
    ASSERT_TRUE(QDir::setCurrent(exeFolder));
    window->SaveCanvasBmp();
    QDir::setCurrent(cwd);
    EXPECT_EQ(StatusText(), "Saved picture.bmp and picture.png in " + QDir::toNativeSeparators(exeFolder));

    Select(Node("000400", "04.bin"));
    OpenExportMenu();
    window->ExportPalette();
    EXPECT_EQ(StatusText(), "Saved palette.txt in " + QDir::toNativeSeparators(exeFolder));

    auto answer = std::make_unique<SaveAnswer>();
    // Ownership of the chooser moves to the window, so a plain pointer is kept to set each row's
    // answer; it is good only while the window holds that chooser.
    SaveAnswer* chooser = answer.get();
    window->SetChoosers(std::move(answer));
    ShowFrameOf("000400", "04.bin", 0);
    const struct {
        const char* filter;
        const char* name;
        const char* written;
        // Tells which picture was written: the frame is 4 pixels wide, the canvas 2 * 4 + 1 = 9.
        // In the last row the typed name settles the extension, but the filter still picks the
        // frame, hence 4.
        int width;
    } cases[] = {
        {"Frame as PNG (*.png)", "one", "one.png", 4},
        {"Canvas as BMP (*.bmp)", "two.bmp", "two.bmp", 9},
        {"Frame as PNG (*.png)", "three.bmp", "three.bmp", 4},  // a typed extension wins
    };
    for (const auto& c : cases) {
        chooser->filter = c.filter;
        chooser->file = QDir(exeFolder).filePath(c.name);
        window->SaveFrameAs();
        const QString written = QDir(exeFolder).filePath(c.written);
        ASSERT_TRUE(QFileInfo::exists(written)) << c.written;
        EXPECT_EQ(StatusText(), "Saved " + QString(c.written) + " in " + QDir::toNativeSeparators(exeFolder));
        const QImage image(written);
        EXPECT_EQ(image.width(), c.width) << c.written;
    }
    EXPECT_TRUE(messages->Errors.empty());
}

}  // namespace
