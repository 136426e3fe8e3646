// Opening actions and frames from the tree, the reload rules of CurrentAnimKey, and
// what the tree's menu offers.
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "window_fixture.h"

namespace {

// The library covers the ways an action can load: 04.bin and 05.bin have frames, 06.bin is valid
// but has none, and 07.bin is rejected. SolidLayout's first argument is the frame count. Body
// 000500 repeats the file name 04.bin to show that actions are told apart by body as well as by
// file.
class NavigationTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteAction("000400", "04.bin", SolidLayout(6, 5, 4, 10));   // action A
        WriteAction("000400", "05.bin", SolidLayout(3, 7, 3, 20));   // action B
        WriteAction("000400", "06.bin", SolidLayout(0, 1, 1, 30));   // no frames
        WriteFile("000400/07.bin", {'N', 'O', 'P', 'E', 0, 0, 0, 0});  // not a BIN file
        WriteAction("000500", "04.bin", SolidLayout(2, 2, 2, 50));
        LoadLibrary();
        ASSERT_TRUE(window->Doc().LibraryLoaded());
    }
    QStringList FrameTexts(const QModelIndex& action) const {
        QStringList texts;
        for (int i = 0; i < Children(action); ++i) texts.append(Text(Tree()->model()->index(i, 0, action)));
        return texts;
    }
    // Compares both views and the document's frame index, since a stale animation could leave the
    // index right and the pixels wrong.
    void ExpectShown(const std::string& file, int frame) {
        const velmora::FrameView expected = Expected(file, frame);
        EXPECT_EQ(View("frameView")->Bitmap().Pixels, expected.Frame.Pixels) << file << " frame " << frame;
        EXPECT_EQ(View("canvasView")->Bitmap().Pixels, expected.Canvas.Pixels) << file << " frame " << frame;
        EXPECT_EQ(window->Doc().FrameIndex(), frame);
    }
};

TEST_F(NavigationTest, OpeningAnActionListsItsFramesAndShowsNothingYet) {
    Select(Node("000400", "04.bin"));
    EXPECT_EQ(FrameTexts(Node("000400", "04.bin")), (QStringList{"0", "1", "2", "3", "4", "5"}));
    // The key joins body and file name with a backslash on every platform, so the two 04.bin files
    // get different keys.
    EXPECT_EQ(window->Doc().ActionKey(), QByteArray("000400\\04.bin"));
    EXPECT_EQ(window->Doc().Animation().FrameCount, 6);
    // The animation is loaded at this point, but no frame has been picked, so both views stay
    // empty.
    EXPECT_TRUE(View("frameView")->Bitmap().Empty());
    EXPECT_TRUE(View("canvasView")->Bitmap().Empty());

    // Selected again after another node, an opened action adds nothing.
    Select(Node("000400"));
    // Going through the body row makes this a real change of selection, so the action is handled a
    // second time. Listing its frames again would give 12 rows.
    Select(Node("000400", "04.bin"));
    EXPECT_EQ(Children(Node("000400", "04.bin")), 6);
}

TEST_F(NavigationTest, FrameNodesReloadTheirOwnActionWhenAnotherWasLoaded) {
    Select(Node("000400", "04.bin"));  // A
    Select(Node("000400", "05.bin"));  // B, loaded last
    // The frame rows of A stay listed while B is loaded, so A has to be loaded again before the
    // frame is drawn. Taken from B, index 3 would not even exist, as B has frames 0 to 2.
    Select(Node("000400", "04.bin", "3"));
    ExpectShown("000400/04.bin", 3);
    EXPECT_EQ(window->Doc().ActionKey(), QByteArray("000400\\04.bin"));

    Select(Node("000400", "05.bin", "0"));
    ExpectShown("000400/05.bin", 0);
    EXPECT_EQ(window->Doc().ActionKey(), QByteArray("000400\\05.bin"));
    EXPECT_TRUE(messages->Errors.empty());
    EXPECT_TRUE(messages->Messages.empty());
}

TEST_F(NavigationTest, FramesOfTheActionLoadedLastAreShownWithoutReloading) {
    ShowFrameOf("000400", "04.bin", 2);
    // The darker palette serves as a marker: it is not in the file, so reading the file again
    // would wipe it out.
    window->DarkenPalette();  // only the loaded animation holds the darker palette
    const auto darkened = window->Doc().Animation().BinPalette;
    Select(Node("000400", "04.bin", "5"));
    EXPECT_EQ(window->Doc().Animation().BinPalette, darkened) << "no reload within the action";
    EXPECT_EQ(window->Doc().FrameIndex(), 5);
    // The picture must differ from the file's own, which shows that the frame was drawn with the
    // darkened palette.
    EXPECT_NE(View("frameView")->Bitmap().Pixels, Expected("000400/04.bin", 5).Frame.Pixels);

    // Another body's action of the same file name has another key, so it loads.
    ShowFrameOf("000500", "04.bin", 1);
    ExpectShown("000500/04.bin", 1);
}

TEST_F(NavigationTest, AFrameWhoseFileIsGoneShowsNothingOfAnotherAction) {
    Select(Node("000400", "04.bin"));
    ShowFrameOf("000400", "05.bin", 1);
    // The rows of 04.bin outlive its file, so selecting one asks for a load that fails while
    // 05.bin is the loaded action. Keeping the old state would show a picture of 05.bin under a
    // row of 04.bin.
    std::filesystem::remove(LibraryPath("000400/04.bin"));
    Select(Node("000400", "04.bin", "4"));
    EXPECT_TRUE(View("frameView")->Bitmap().Empty());
    EXPECT_TRUE(View("canvasView")->Bitmap().Empty());
    EXPECT_TRUE(Lines("frameInfoView").isEmpty());
    EXPECT_EQ(View("canvasView")->Placeholder(), "000400\\04.bin could not be loaded.");
    EXPECT_TRUE(StatusText().startsWith("000400\\04.bin could not be loaded")) << StatusText().toStdString();
    EXPECT_TRUE(messages->Errors.empty());
    // With the key cleared, a later frame of 05.bin no longer counts as already loaded, so
    // selecting it reads that file again.
    EXPECT_TRUE(window->Doc().ActionKey().isEmpty()) << "nothing of that action is loaded";

    // The next frame of the action still loaded shows after a reload.
    Select(Node("000400", "05.bin", "2"));
    ExpectShown("000400/05.bin", 2);
}

TEST_F(NavigationTest, RejectedAndEmptyActionsGetNoFrameNodes) {
    Select(Node("000400", "07.bin"));
    EXPECT_EQ(Children(Node("000400", "07.bin")), 0);
    EXPECT_EQ(Lines("logView").last(), "This is not UOSA BIN file!");

    Select(Node("000400", "06.bin"));
    EXPECT_EQ(Children(Node("000400", "06.bin")), 0);
    EXPECT_EQ(window->Doc().Animation().FrameCount, 0);
    // An action with no frames is still a successful load, so it gets a key, unlike a file that
    // fails to load.
    EXPECT_EQ(window->Doc().ActionKey(), QByteArray("000400\\06.bin"));
}

TEST_F(NavigationTest, TreeChangeRunsOncePerChangeOfTheSelectedNode) {
    // Every run on the rejected file logs one line, so the log counts the runs.
    const QPersistentModelIndex rejected = Node("000400", "07.bin");
    Select(rejected);
    const QRect place = Tree()->visualRect(rejected);
    // The row is already selected, so neither click changes the selection and the log must stay at
    // one line.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(Lines("logView").count("This is not UOSA BIN file!"), 1);

    Select(Node("000400"));
    Select(rejected);
    // Leaving for the body and coming back is a new change, so the same file is tried again and
    // logs its second line.
    EXPECT_EQ(Lines("logView").count("This is not UOSA BIN file!"), 2);
}

TEST_F(NavigationTest, RightButtonSelectsTheRowUnderTheMouseFirst) {
    Select(Node("000400", "04.bin"));
    // The place is measured after 04.bin has opened, because frame rows added under it could move
    // the rows below.
    const QRect other = Tree()->visualRect(Node("000400", "05.bin"));
    QTest::mousePress(Tree()->viewport(), Qt::RightButton, {}, other.center());
    QTest::mouseRelease(Tree()->viewport(), Qt::RightButton, {}, other.center());
    EXPECT_EQ(Tree()->SelectedRow(), Node("000400", "05.bin"));
    EXPECT_EQ(Children(Node("000400", "05.bin")), 3) << "selecting it opened the action";
    EXPECT_EQ(window->Doc().ActionKey(), QByteArray("000400\\05.bin"));

    // The menu then opens for that row: an opened action offers its palette.
    QContextMenuEvent click(QContextMenuEvent::Mouse, other.center(), Tree()->viewport()->mapToGlobal(other.center()));
    QCoreApplication::sendEvent(Tree()->viewport(), &click);
    auto* menu = Find<QMenu>("libraryMenu");
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(Item("exportPaletteItem")->isVisible());
    menu->close();

    // Off the rows the selection stays.
    const QPoint below(5, Tree()->viewport()->height() - 2);
    // The next press means something only if the point is really below the last row, so this stops
    // the test when the tree fills the viewport.
    ASSERT_FALSE(Tree()->indexAt(below).isValid());
    QTest::mousePress(Tree()->viewport(), Qt::RightButton, {}, below);
    EXPECT_EQ(Tree()->SelectedRow(), Node("000400", "05.bin"));
}

TEST_F(NavigationTest, ExportMenuOffersItemsByTheSelectedNodesLevel) {
    const QString exportAnim = "Export Anim to Directory (mulpatcher)";
    const QString exportBmps = "Export BMPs to Directory (ignore animation type)";
    // Nothing has been selected since the library loaded, so the menu still has the items it was
    // created with.
    EXPECT_EQ(OpenExportMenu(), (QStringList{exportBmps})) << "no node selected: the items at creation";

    Select(Node("000400"));
    EXPECT_EQ(OpenExportMenu(), (QStringList{exportAnim, exportBmps}));

    Tree()->clearSelection();
    // Clearing the selection does not put back the items at creation: the two items of the body
    // stay.
    EXPECT_EQ(OpenExportMenu(), (QStringList{exportAnim, exportBmps})) << "no node selected keeps the previous items";

    // Other actions are opened in between, so the menu is tested on an action that has its frame
    // rows but was not the last one opened.
    Select(Node("000400", "04.bin"));  // opens it
    Select(Node("000400", "05.bin"));
    Select(Node("000500", "04.bin"));
    Select(Node("000400", "04.bin"));
    EXPECT_EQ(OpenExportMenu(), (QStringList{"Export UOFiddler palette", "Export action as..."}));

    Select(Node("000400", "06.bin"));  // no frames: stays without frame nodes
    // The menu of an action depends on its frame rows, and without any there is nothing to offer.
    EXPECT_TRUE(OpenExportMenu().isEmpty());

    Select(Node("000400", "04.bin", "1"));
    EXPECT_EQ(OpenExportMenu(), (QStringList{"Save image"}));
}

TEST_F(NavigationTest, OpeningTheMenuOnAnOpenedActionReloadsItsFile) {
    ShowFrameOf("000400", "04.bin", 2);
    window->DarkenPalette();
    window->DarkenPalette();
    // Loading another action drops the twice darkened palette from memory, so 04.bin has to come
    // from its file again by the time its menu has opened.
    ShowFrameOf("000400", "05.bin", 0);
    Select(Node("000400", "04.bin"));
    EXPECT_EQ(OpenExportMenu(), (QStringList{"Export UOFiddler palette", "Export action as..."}));
    EXPECT_EQ(window->Doc().Animation().BinPalette, SolidLayout(6, 5, 4, 10).Palette);
    EXPECT_EQ(window->Doc().ActionKey(), QByteArray("000400\\04.bin"));

    // Each opening reads the file again, even when it is the one loaded.
    window->DarkenPalette();
    // Makes sure that darkening changed the palette. Otherwise the comparison after the menu opens
    // would pass without any reload.
    EXPECT_NE(window->Doc().Animation().BinPalette, SolidLayout(6, 5, 4, 10).Palette);
    OpenExportMenu();
    EXPECT_EQ(window->Doc().Animation().BinPalette, SolidLayout(6, 5, 4, 10).Palette);

    // An opened action whose file is gone offers no palette: it would be another's.
    std::filesystem::remove(LibraryPath("000400/04.bin"));
    EXPECT_TRUE(OpenExportMenu().isEmpty());
}

TEST_F(NavigationTest, ContextMenuRequestOpensTheMenuOnlyWithItemsToShow) {
    auto* menu = Find<QMenu>("libraryMenu");
    Select(Node("000400", "06.bin"));
    window->ShowLibraryMenu({5, 5});
    EXPECT_FALSE(menu->isVisible()) << "an empty menu is not shown";
    Select(Node("000400"));
    // The position is the same as in the first call, so only the selection decides whether the
    // menu appears.
    window->ShowLibraryMenu({5, 5});
    EXPECT_TRUE(menu->isVisible());
    menu->close();

    // The context-menu key opens it at the selected node, the right button where pressed.
    Select(Node("000400", "06.bin"));
    // The key event carries the point (1, 1), away from the selected row, so a menu placed by the
    // event's position would fail the distance check below.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, {1, 1}, Tree()->viewport()->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(Tree()->viewport(), &key);
    EXPECT_FALSE(menu->isVisible()) << "an action without frames has nothing to offer";
    // The action has to be opened first, because its frame rows do not exist until then.
    Select(Node("000400", "05.bin"));
    Select(Node("000400", "05.bin", "1"));
    QCoreApplication::sendEvent(Tree()->viewport(), &key);
    ASSERT_TRUE(menu->isVisible());
    const QPoint atNode = Tree()->viewport()->mapToGlobal(Tree()->visualRect(Node("000400", "05.bin", "1")).bottomLeft());
    // Compares with the bottom left corner of the selected row and allows 2 pixels in all,
    // horizontal and vertical added together.
    EXPECT_LE((menu->pos() - atNode).manhattanLength(), 2);
    menu->close();
}

// A folder typed into the field is only a wish until it is loaded: the tree's clicks,
// the exports and Reload keep to the library the tree shows.
TEST_F(NavigationTest, ActionsExportsAndReloadKeepToTheLoadedLibraryUntilAnotherIsLoaded) {
    const QString other = QDir::toNativeSeparators(temp.filePath("other"));
    // The path climbs out of the library folder. Body and file name repeat those of the loaded
    // library with another last argument, so the pixels tell which file was read, and 000600
    // exists only here.
    WriteAction("../other/000400", "04.bin", SolidLayout(6, 5, 4, 99));
    WriteAction("../other/000600", "01.bin", SolidLayout(2, 2, 2, 98));
    // One typed folder exists and the other does not. Neither may have any effect before it is
    // loaded.
    for (const QString& typed : {other, QDir::toNativeSeparators(temp.filePath("elsewhere"))}) {
        SCOPED_TRACE(typed.toStdString());
        Find<QLineEdit>("libraryField")->setText(typed);
        ShowFrameOf("000400", "04.bin", 2);
        ExpectShown("000400/04.bin", 2);
        EXPECT_EQ(Children(Node("000400", "04.bin")), 6);

        window->ReloadLibrary();
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(Node("000500").isValid()) << "the loaded library was scanned again";
        EXPECT_FALSE(Node("000600").isValid());
        EXPECT_TRUE(messages->Errors.empty());
    }

    Find<QLineEdit>("libraryField")->setText(other);
    // Body 000500 is not in the typed folder, so an export that followed the field would not find
    // it.
    Select(Node("000500"));
    window->ExportBodyBmp();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    EXPECT_TRUE(StatusText().startsWith("Exported")) << StatusText().toStdString();

    window->LoadLibrary();  // "Load directory" takes the field
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Node("000600").isValid());
    ShowFrameOf("000400", "04.bin", 2);
    // The same row now has to show the other folder's file, which proves that the field was taken
    // over.
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, Expected("../other/000400/04.bin", 2).Frame.Pixels);
}

}  // namespace
