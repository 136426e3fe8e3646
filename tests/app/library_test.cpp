// "Load directory": the log, the tree, LibraryLoaded, a missing root and a scan that stops.
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTest>

#include "window_fixture.h"

namespace {

// The tests write a library below the temporary root, load it through the window and compare the
// tree as short texts, such as "000400:00.bin,04.bin" for a body with two actions.
class LoadDirectoryTest : public WindowTest {
protected:
    // Bodies and actions are written out of order, 000400 before 000100 and 04 before 00, so that
    // the tests see the tree sort them. The folder anims is no number and costs a line in the log
    // without stopping the scan; .hidden is passed over without a word.
    void WriteSmallLibrary() {
        WriteAction("000400", "04.bin", SolidLayout(2, 3, 2, 40));
        WriteAction("000400", "00.bin", SolidLayout(1, 3, 2, 41));
        WriteAction("000100", "22.bin", SolidLayout(1, 3, 2, 42));
        WriteFile("anims/01.bin", {1, 2, 3});
        WriteFile(".hidden/01.bin", {1, 2, 3});
    }
    // This reads the model, so collapsed rows count too. It goes two levels deep, bodies and
    // actions, and leaves out the frames below an action; a body without actions would end in a
    // bare colon.
    QStringList TreeTexts() const {
        QStringList texts;
        for (int i = 0; i < Tree()->model()->rowCount(); ++i) {
            const QModelIndex body = Tree()->model()->index(i, 0);
            QStringList children;
            for (int j = 0; j < Children(body); ++j) children.append(Text(Tree()->model()->index(j, 0, body)));
            texts.append(Text(body) + QLatin1Char(':') + children.join(QLatin1Char(',')));
        }
        return texts;
    }
};

TEST_F(LoadDirectoryTest, FillsTreeAndLogAndMarksTheLibraryLoaded) {
    WriteSmallLibrary();
    LoadLibrary();
    EXPECT_EQ(Lines("logView"), (QStringList{"Adding values into AnimIndex array ...", "Done.", "Loading animations ...",
                                           "Error in directory name: anims", "Done."}));
    EXPECT_EQ(TreeTexts(), (QStringList{"000100:22.bin", "000400:00.bin,04.bin"}));
    EXPECT_TRUE(Lines("frameInfoView").isEmpty()) << "the line \"Image information:\" goes too";
    EXPECT_TRUE(window->Doc().LibraryLoaded());
    // Present() takes numbers, not names: 400 and 4 stand for 000400/04.bin.
    EXPECT_TRUE(window->Doc().Index().Present(400, 4));
    EXPECT_TRUE(window->Doc().Index().Present(100, 22));
    EXPECT_FALSE(window->Doc().Index().Present(1, 1));
    EXPECT_TRUE(messages->Errors.empty());

    // A second load empties and refills, never adds to what is there.
    LoadLibrary();
    EXPECT_EQ(TreeTexts(), (QStringList{"000100:22.bin", "000400:00.bin,04.bin"}));
    // Five lines again, not ten: a load that starts clears the log of the one before.
    EXPECT_EQ(Lines("logView").size(), 5);
}

TEST_F(LoadDirectoryTest, MissingRootIsLoggedAndLeavesTreeAndViewsAsTheyWere) {
    WriteSmallLibrary();
    const QString nowhere = QDir::toNativeSeparators(temp.filePath("nowhere"));
    LoadLibrary(nowhere);
    EXPECT_FALSE(window->Doc().LibraryLoaded());
    EXPECT_EQ(Lines("logView"), QStringList{"The folder " + nowhere + " does not exist."});

    LoadLibrary();
    ShowFrameOf("000400", "04.bin", 1);
    const QStringList log = Lines("logView");
    const QStringList info = Lines("frameInfoView");
    // A copy, not a reference, so the later comparison is with the pixels as they were before the
    // missing root was tried.
    const velmora::Bitmap32 shown = View("frameView")->Bitmap();

    for (const QString& missing : {nowhere, QString()}) {  // an empty root names no folder either
        LoadLibrary(missing);
        // A missing root adds its line to the log without clearing it. The good load at the end of
        // each round brings back the same five lines, so `log` serves as the start of both rounds.
        EXPECT_EQ(Lines("logView"), log + QStringList{"The folder " + missing + " does not exist."});
        EXPECT_EQ(Find<QStatusBar>("sbStatus")->currentMessage(), "The folder " + missing + " does not exist.");
        LoadLibrary();  // back to the library, for the next round
        ShowFrameOf("000400", "04.bin", 1);
    }
    // The loop ends on a good load, so a missing root is tried once more before the tree and views
    // are checked for being untouched.
    LoadLibrary(nowhere);
    EXPECT_EQ(Tree()->model()->rowCount(), 2) << "the tree stays";
    EXPECT_EQ(Tree()->SelectedRow(), Node("000400", "04.bin", "1"));
    EXPECT_EQ(Lines("frameInfoView"), info);
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, shown.Pixels) << "the views are not touched";
    EXPECT_TRUE(messages->Errors.empty());
    EXPECT_TRUE(window->Doc().LibraryLoaded());
}

TEST_F(LoadDirectoryTest, EnterInThePathFieldLoadsIt) {
    WriteSmallLibrary();
    auto* field = Find<QLineEdit>("libraryField");
    field->setText(rootText);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    // Return only starts the scan, which runs as a job; the document has its library once that is
    // idle.
    EXPECT_TRUE(WaitIdle());
    EXPECT_TRUE(window->Doc().LibraryLoaded());
    EXPECT_EQ(TreeTexts(), (QStringList{"000100:22.bin", "000400:00.bin,04.bin"}));
}

TEST_F(LoadDirectoryTest, LinkToAFolderCountsAsAFolder) {
    WriteSmallLibrary();
    const QString link = temp.filePath("link");
    // The first argument is the target, the second the link to create.
    ASSERT_TRUE(QFile::link(rootText, link));
    LoadLibrary(link);
    EXPECT_EQ(TreeTexts(), (QStringList{"000100:22.bin", "000400:00.bin,04.bin"}));
    EXPECT_TRUE(window->Doc().LibraryLoaded());
}

TEST_F(LoadDirectoryTest, FileNameThatIsNoNumberStopsTheScanWithAnErrorBoxNamingTheFile) {
    WriteAction("000100", "01.bin", SolidLayout(1, 3, 2, 1));
    // The action number is read from the first two characters of the name, so "01.bin" gives 01
    // and "readme.txt" gives the 're' of the message. The body 000200 comes after the failure and
    // must not reach the tree.
    WriteFile("000100/readme.txt", {'h', 'i'});
    WriteAction("000200", "01.bin", SolidLayout(1, 3, 2, 2));
    LoadLibrary();
    const QString error =
        QDir::toNativeSeparators(QFile::decodeName(LibraryPath("000100/readme.txt").c_str())) + ": 're' is not a valid integer value";
    ASSERT_EQ(messages->Errors.size(), 1u);
    EXPECT_EQ(messages->Errors[0], error);
    EXPECT_EQ(Lines("logView"), (QStringList{"Adding values into AnimIndex array ...", "Done.", "Loading animations ...", error}))
        << "no closing Done.";
    EXPECT_EQ(TreeTexts(), (QStringList{"000100:01.bin,readme.txt"})) << "the nodes so far stay, the bad one too";
    EXPECT_FALSE(window->Doc().LibraryLoaded());

    // With the library not loaded, selecting an action opens nothing.
    Select(Node("000100", "01.bin"));
    EXPECT_EQ(Children(Node("000100", "01.bin")), 0);
    EXPECT_TRUE(window->Doc().ActionKey().isEmpty());
}

// A library that was loaded and then fails its next scan is no longer loaded: the tree
// it leaves opens nothing, neither from the old library nor from the failing one.
TEST_F(LoadDirectoryTest, AScanThatFailsUnloadsTheLibraryItReplaces) {
    WriteAction("000100", "01.bin", SolidLayout(2, 3, 2, 1));
    LoadLibrary();
    ShowFrameOf("000100", "01.bin", 1);
    ASSERT_FALSE(View("frameView")->Bitmap().Empty());

    // The bad file goes into the same root that is already loaded, so the reload fails on a
    // library whose frame is still on show.
    WriteFile("000100/readme.txt", {'h', 'i'});
    window->ReloadLibrary();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(messages->Errors.size(), 1u);
    EXPECT_FALSE(window->Doc().LibraryLoaded());
    EXPECT_TRUE(window->Doc().LibraryRoot().empty());
    EXPECT_TRUE(View("frameView")->Bitmap().Empty());
    Select(Node("000100", "01.bin"));
    EXPECT_EQ(Children(Node("000100", "01.bin")), 0);
    EXPECT_TRUE(window->Doc().ActionKey().isEmpty());
    // With no action open the export returns quietly; the count stays at the one error of the
    // failed scan.
    window->ExportActionAs();
    EXPECT_EQ(messages->Errors.size(), 1u) << "nothing to export, nothing to complain of";
}

// A failure in what runs once the scan has ended is shown, and the controls the scan
// put away come back all the same.
TEST_F(LoadDirectoryTest, AFailureAfterTheScanIsShownAndTheControlsComeBack) {
    WriteAction("000400", "04.bin", SolidLayout(2, 3, 2, 40));
    const QString file = QFile::decodeName(LibraryPath("000400/04.bin").c_str());
    // The file lies in a body's folder, so opening it loads the whole library first, and the
    // function given here runs after that scan and throws.
    window->OpenPath(file, [] { throw velmora::Error(velmora::ErrorCode::Missing, "the next step is missing"); });
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(messages->Errors, std::vector<QString>{"the next step is missing"});
    EXPECT_EQ(Lines("logView").last(), "the next step is missing");
    EXPECT_TRUE(window->Doc().LibraryLoaded());
    for (const char* name : {"libraryView", "libraryField", "loadButton"}) EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(Item("actReload")->isEnabled());
}

TEST_F(LoadDirectoryTest, FolderNamesThatAreNotUtf8KeepTheirBytesForLoading) {
    const std::string body = "000300";
    // The byte 0xff occurs in no valid UTF-8, so a name that went through text and back would no
    // longer match the file. The escape ends at the dot, which is no hex digit.
    const std::string file = std::string("07\xff.bin");
    WriteAction(body, file, SolidLayout(2, 4, 4, 9));
    LoadLibrary();
    ASSERT_EQ(Tree()->model()->rowCount(), 1);
    const QModelIndex action = Tree()->model()->index(0, 0, Tree()->model()->index(0, 0));
    ASSERT_TRUE(action.isValid());
    Select(action);
    EXPECT_EQ(Children(action), 2) << "the file was found under its own bytes";
    // The key is body, backslash and file name as raw bytes, hence a QByteArray and not a QString.
    EXPECT_EQ(window->Doc().ActionKey(), QByteArray("000300\\07\xff.bin"));
}

}  // namespace
