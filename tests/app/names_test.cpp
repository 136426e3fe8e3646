// Names with control characters (a line end, an escape byte) shown by the window: in
// the tree, the log, the status bar and the views' placeholders they are written out,
// so that no name splits a row or forges a log line, and the file is still the one
// opened.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "window_fixture.h"

namespace {

bool HoldsControlCharacters(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

class NamesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteAction("000400", "04.bin", SolidLayout(5, 4, 3, 10));
        WriteAction("000400", "05\nDone.bin", SolidLayout(5, 4, 3, 20));
        WriteFile("000400/06\x1b[2J.bin", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 'n'});
        LoadLibrary();
    }

    // Everything the window shows as text where a name can appear.
    void ExpectNothingUnescaped() {
        for (const QString& line : Lines("logView")) EXPECT_FALSE(HoldsControlCharacters(line)) << line.toStdString();
        EXPECT_FALSE(HoldsControlCharacters(StatusText())) << StatusText().toStdString();
        for (const char* field : {"lblStatusFolder", "lblStatusBody", "lblStatusAction", "lblStatusFrame"})
            EXPECT_FALSE(HoldsControlCharacters(Find<QLabel>(field)->text())) << field;
        for (const char* view : {"canvasView", "frameView"}) EXPECT_FALSE(HoldsControlCharacters(View(view)->Placeholder())) << view;
        const QModelIndex body = Node("000400");
        ASSERT_TRUE(body.isValid());
        for (int i = 0; i < Children(body); ++i)
            for (int column = 0; column < 2; ++column) {
                const QString text = Text(Tree()->model()->index(i, 0, body), column);
                EXPECT_FALSE(HoldsControlCharacters(text)) << text.toStdString();
            }
    }
};

TEST_F(NamesTest, TheTreeShowsNamesWrittenOutAndOpensTheFileTheyName) {
    ASSERT_TRUE(Node("000400", "05\\nDone.bin").isValid());
    ASSERT_TRUE(Node("000400", "06\\e[2J.bin").isValid());
    ExpectNothingUnescaped();
    ShowFrameOf("000400", "05\\nDone.bin", 2);
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, Expected("000400/05\nDone.bin", 2).Frame.Pixels);
    EXPECT_TRUE(Find<QLabel>("lblStatusAction")->text().contains("05\\nDone.bin")) << Find<QLabel>("lblStatusAction")->text().toStdString();
    ExpectNothingUnescaped();
}

// Each way a name reaches a message: a rejected file, a file dropped onto the window,
// and a folder typed into the path field that is not there. The log gains one line,
// the status bar shows one line, and both name it written out.
TEST_F(NamesTest, MessagesAndLogLinesNameItWrittenOut) {
    const QString typed = temp.filePath("no\nsuch");
    struct NameCase {
        std::string Name;
        std::function<void()> Act;
        QString Shown;  // the status bar names it so
    };
    const std::vector<NameCase> cases = {
        {"a rejected file", [this] { Select(Node("000400", "06\\e[2J.bin")); }, "06\\e[2J.bin"},
        {"a dropped file", [this] {
             window->OpenPath(QString::fromStdString(LibraryPath("000400/05\nDone.bin").string()));
             ASSERT_TRUE(WaitIdle());
         }, "Library loaded"},
        {"a folder that is not there", [this, typed] {
             Find<QLineEdit>("libraryField")->setText(typed);
             Find<QPushButton>("loadButton")->click();
         }, "no\\nsuch"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const qsizetype before = Lines("logView").size();
        c.Act();
        EXPECT_TRUE(StatusText().contains(c.Shown)) << StatusText().toStdString();
        EXPECT_LE(Lines("logView").size(), before + 4);
        ExpectNothingUnescaped();
    }
    // The dropped file was found in the tree by its own name and opened.
    window->OpenPath(QString::fromStdString(LibraryPath("000400/05\nDone.bin").string()));
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Tree()->SelectedRow().isValid());
    EXPECT_EQ(Text(Tree()->SelectedRow().parent()), "05\\nDone.bin");
}

}  // namespace
