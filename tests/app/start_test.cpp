// Starting and remembering: settings kept across runs in a temporary store, the
// library given at start, and folders or BIN files dropped onto the window.
#include <QApplication>
#include <QCoreApplication>
#include <QSplitter>
#include <map>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeView>
#include <QSettings>
#include <QUrl>

#include "core/format/binwriter.h"
#include "pathtext.h"
#include "radiogroup.h"
#include "window_fixture.h"

namespace {

// Runs the window through the ends of its life: closing with settings to keep, starting with or
// without a remembered library, and being handed a path. The fixture writes one action of 4 frames
// but loads nothing, so each test decides how the library gets opened. Windows that stand for
// separate runs share only the ini file in the temporary folder. A new window needs its store
// first, then RestoreSettings to fill the fields, then StartWith to load. Loading goes on after
// the call returns, so the tests wait before they look at the document.
class StartTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteAction("000400", "04.bin", SolidLayout(4, 4, 3, 1));
        settingsFile = temp.filePath("settings.ini");
    }
    std::unique_ptr<MainWindow> NewWindow() {
        auto next = std::make_unique<MainWindow>();
        next->SetMessageSink(std::make_unique<CapturedMessages>());
        next->SetSettingsStore(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
        return next;
    }
    QString settingsFile;
};

TEST_F(StartTest, SettingsComeBackInTheNextRun) {
    window->SetSettingsStore(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    LoadLibrary();
    Find<RadioGroup>("blendModeGroup")->SetItemIndex(3);
    Find<QLineEdit>("normalColourField")->setText("120");
    Find<RadioGroup>("animationTypeGroup")->SetItemIndex(2);
    window->SetZoom({false, 5});
    window->SetBackground({ViewBackground::Kind::Colour, QColor(1, 2, 3)});
    window->SetOutlineShown(true);
    window->SetFramesPerSecond(24);
    window->SetPlayDirection(3);
    ResizeClient({1000, 700});
    const QSize size = window->size();
    // Closing is what writes the settings here; no test in this class calls StoreSettings. The
    // size is noted beforehand for the comparison below.
    window->close();

    std::unique_ptr<MainWindow> next = NewWindow();
    next->RestoreSettings();
    // The field already holds the library's path after RestoreSettings alone; the loading itself
    // waits for StartWith.
    EXPECT_EQ(next->findChild<QLineEdit*>("libraryField")->text(), rootText);
    EXPECT_EQ(next->findChild<RadioGroup*>("blendModeGroup")->ItemIndex(), 3);
    EXPECT_EQ(next->findChild<QLineEdit*>("normalColourField")->text(), "120");
    EXPECT_EQ(next->findChild<RadioGroup*>("animationTypeGroup")->ItemIndex(), 2);
    EXPECT_EQ(next->CurrentZoom(), (velmora::Zoom{false, 5}));
    EXPECT_EQ(next->Background(), (ViewBackground{ViewBackground::Kind::Colour, QColor(1, 2, 3)}));
    EXPECT_EQ(next->size(), size);
    // An empty argument means no library was named at start, so the remembered one is taken.
    next->StartWith(QString());
    EXPECT_TRUE(WaitForWork(*next));
    EXPECT_TRUE(next->Doc().LibraryLoaded()) << "the remembered library is loaded";
}

// The panels' splitters come back where the user left them.
TEST_F(StartTest, SplitterPositionsComeBackInTheNextRun) {
    window->SetSettingsStore(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    ResizeClient({1000, 700});
    // Lets the resize reach the layouts, so that the sizes read below are those of the 1000 x 700
    // window.
    QApplication::processEvents();
    std::map<std::string, QList<int>> left;
    for (const char* name : {"mainSplitter", "infoSplitter", "viewsSplitter"}) {
        auto* splitter = Find<QSplitter>(name);
        QList<int> sizes = splitter->sizes();
        // Moved by the user: the first panel 40 pixels larger, the next one smaller.
        sizes[0] += 40;
        sizes[1] -= 40;
        splitter->setSizes(sizes);
        // Read back instead of keeping the list asked for, since QSplitter may adjust it to the
        // panels' minimum sizes.
        left[name] = splitter->sizes();
    }
    const QSize size = window->size();
    window->close();

    std::unique_ptr<MainWindow> next = NewWindow();
    next->RestoreSettings();
    // Splitter sizes are pixels that share out the window's extent, so they can only match in a
    // window of the same size. They are laid out once it is shown and the events have run.
    next->resize(size);
    next->show();
    QApplication::processEvents();
    for (const char* name : {"mainSplitter", "infoSplitter", "viewsSplitter"})
        EXPECT_EQ(next->findChild<QSplitter*>(name)->sizes(), left[name]) << name;
}

TEST_F(StartTest, FirstRunOffersTheHomeFolderAndLoadsNothing) {
    std::unique_ptr<MainWindow> first = NewWindow();
    first->RestoreSettings();
#ifndef _WIN32
    EXPECT_EQ(first->findChild<QLineEdit*>("libraryField")->text(), QDir::toNativeSeparators(QDir::homePath()));
#endif
    // The same call as in the settings test, but with no stored library: the home folder is only
    // offered in the field and must not be scanned.
    first->StartWith(QString());
    EXPECT_FALSE(first->Doc().LibraryLoaded());
    EXPECT_EQ(first->CurrentZoom(), (velmora::Zoom{false, 1}));
    EXPECT_EQ(first->Background().Style, ViewBackground::Kind::Checkerboard);
}

TEST_F(StartTest, RootGivenAtStartIsLoaded) {
    std::unique_ptr<MainWindow> started = NewWindow();
    started->RestoreSettings();
    // No settings were stored before, so the root can only come from the argument, which also
    // replaces the text RestoreSettings put into the field.
    started->StartWith(rootText);
    EXPECT_TRUE(WaitForWork(*started));
    EXPECT_TRUE(started->Doc().LibraryLoaded());
    EXPECT_EQ(started->findChild<QLineEdit*>("libraryField")->text(), rootText);
}

TEST_F(StartTest, DroppingAFolderOrABinFileOpensIt) {
    auto drop = [this](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        // Qt passes a drop on only where the drag was accepted, so the enter event is sent first
        // and its acceptance checked. sendEvent returns after the handler has run, so the mime
        // data may live on the stack; the loading it starts is awaited by the caller.
        QCoreApplication::sendEvent(window.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window.get(), &dropped);
    };
    drop(rootText);
    EXPECT_TRUE(WaitIdle());
    EXPECT_TRUE(window->Doc().LibraryLoaded());
    EXPECT_EQ(Tree()->model()->rowCount(), 1);

    LoadLibrary(QString());  // elsewhere
    // The file lies at <library>/<body>/<action>.bin, so its path is enough to open the library
    // around it. The file's first frame ends up selected and shown.
    drop(QFile::decodeName(LibraryPath("000400/04.bin").c_str()));
    EXPECT_TRUE(WaitIdle());
    EXPECT_EQ(Tree()->SelectedRow(), Node("000400", "04.bin", "0"));
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, Expected("000400/04.bin", 0).Frame.Pixels);

}

// A BIN file outside the <library>/<body>/<action>.bin layout is shown alone, its frames
// listed beside the tree: the folders above it are not scanned as a library, and the
// library that is open stays.
TEST_F(StartTest, DroppingALooseBinFileShowsItAloneAndKeepsTheLibrary) {
    LoadLibrary();
    ShowFrameOf("000400", "04.bin", 0);
    // Goes through OpenPath without drag events. After each file the tree must still have its
    // single body and the field still name the library; the field is compared as a path, so its
    // spelling as text does not matter.
    auto drop = [this](const std::string& relative) {
        window->OpenPath(QFile::decodeName(LibraryPath(relative).c_str()));
        EXPECT_TRUE(WaitIdle());
        EXPECT_TRUE(window->Doc().LibraryLoaded());
        EXPECT_EQ(Tree()->model()->rowCount(), 1);
        EXPECT_EQ(PathFromText(Find<QLineEdit>("libraryField")->text()), LibraryPath());
    };

    // Written after the library was loaded, and under its root, so a new scan of that root could
    // show up as a change in the tree.
    WriteFile("sketches/walk.bin", SolidLayout(3, 6, 5, 9).Bytes());
    drop("sketches/walk.bin");
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, Expected("sketches/walk.bin", 0).Frame.Pixels);
    EXPECT_EQ(FramesListed(), 3);

    // A file the loader rejects clears the views and says which file and why.
    WriteFile("loose.bin", std::vector<std::uint8_t>(64, 'x'));
    // Comes after a file that was shown, so the empty views prove that the earlier picture was
    // cleared and not that nothing had been drawn.
    drop("loose.bin");
    EXPECT_TRUE(View("frameView")->Bitmap().Empty());
    EXPECT_TRUE(View("canvasView")->Bitmap().Empty());
    EXPECT_TRUE(StatusText().contains("loose.bin")) << StatusText().toStdString();
    EXPECT_EQ(Lines("logView").last(), "This is not UOSA BIN file!");
}

}  // namespace
