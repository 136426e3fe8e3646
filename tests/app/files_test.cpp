// Pictures and the palette written from the window, and their file errors.
#include <QDir>

#include "core/format/palettefiles.h"
#include "core/picture/bmp.h"
#include "core/picture/png.h"
#include "support/filebytes.h"
#include "window_fixture.h"

namespace {

using velmora::testsupport::ReadFileBytes;

// Drives the window's save and export commands and compares the files they write, byte for byte,
// with what the encoders give for the same picture or palette. The BMPs and the palette go below
// exeFolder, the PNG to the process's working directory, which the fixture therefore moves to a
// folder of its own and puts back afterwards. File errors are provoked by making a folder under
// the target's name; the tests then look at messages->Errors or the status text.
std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(text.toStdString()); }

// "picture.png" goes to the working directory: each test gets its own.
class FilesTest : public WindowTest {
protected:
    // The working directory belongs to the whole process, so the old one is remembered before the
    // switch, and the new folder must exist before setCurrent can enter it. Both actions are
    // written before LoadLibrary so that the tree has nodes for them.
    void SetUp() override {
        WindowTest::SetUp();
        previousDir = QDir::currentPath();
        workDir = temp.filePath("work");
        ASSERT_TRUE(QDir().mkpath(workDir));
        ASSERT_TRUE(QDir::setCurrent(workDir));
        WriteAction("000400", "04.bin", SolidLayout(3, 6, 5, 60));
        WriteAction("000400", "05.bin", SolidLayout(2, 4, 4, 70));
        LoadLibrary();
    }
    // Steps out of the work folder first: it lies inside the temporary folder, and Windows does
    // not remove a directory that is some process's current one.
    void TearDown() override {
        QDir::setCurrent(previousDir);
        WindowTest::TearDown();
    }
    QString previousDir;
    QString workDir;
};

TEST_F(FilesTest, SaveBmpWritesTheFrameBesideTheExecutableAndPngInTheWorkingFolder) {
    ShowFrameOf("000400", "04.bin", 1);
    window->SaveCanvasBmp();
    EXPECT_TRUE(messages->Errors.empty());
    EXPECT_EQ(ReadFileBytes(PathOf(exeFolder + "/picture.bmp")), velmora::EncodeBmp(View("frameView")->Bitmap()));
    const auto png = ReadFileBytes(PathOf(workDir + "/picture.png"));
    EXPECT_EQ(png, velmora::EncodePng(View("frameView")->Bitmap(), false, true, 0, 5, 0));
    // Keeps the two places apart: a PNG written beside the BMP would fail here.
    EXPECT_FALSE(std::filesystem::exists(PathOf(exeFolder + "/picture.png")));
}

TEST_F(FilesTest, SaveBmpBeforeAnyFrameWritesTheHeaderAlone) {
    window->SaveCanvasBmp();
    EXPECT_TRUE(messages->Errors.empty());
    // An empty picture is no error: the file has its header and no pixel bytes.
    EXPECT_EQ(ReadFileBytes(PathOf(exeFolder + "/picture.bmp")).size(), velmora::kBmpHeaderSize);
}

TEST_F(FilesTest, SaveBmpWhereTheBmpCannotBeWrittenShowsTheFileErrorAndWritesNoPng) {
    ShowFrameOf("000400", "04.bin", 0);
    ASSERT_TRUE(QDir().mkpath(exeFolder + "/picture.bmp"));  // a folder in the way
    window->SaveCanvasBmp();
    ASSERT_EQ(messages->Errors.size(), 1u);
    const QString path = QDir::toNativeSeparators(exeFolder + "/picture.bmp");
    // Only the start is compared, up to the full stop and space after the path; the rest of the
    // message is left open.
    EXPECT_TRUE(messages->Errors[0].startsWith("Cannot create file \"" + path + "\". ")) << messages->Errors[0].toStdString();
    // The failed BMP ends the save before the PNG's turn.
    EXPECT_FALSE(std::filesystem::exists(PathOf(workDir + "/picture.png")));
}

// The PNG beside the BMP is a courtesy: its failure is told in the status bar, not as an error.
TEST_F(FilesTest, SaveBmpWhereThePngCannotGoKeepsTheBmpAndSaysSoInTheStatus) {
    ShowFrameOf("000400", "04.bin", 1);
    ASSERT_TRUE(QDir().mkpath(workDir + "/picture.png"));  // a folder in the way
    window->SaveCanvasBmp();
    EXPECT_TRUE(messages->Errors.empty());
    EXPECT_EQ(ReadFileBytes(PathOf(exeFolder + "/picture.bmp")), velmora::EncodeBmp(View("frameView")->Bitmap()));
    EXPECT_TRUE(StatusText().endsWith("; " + QDir::toNativeSeparators(workDir + "/picture.png") + " could not be written"))
        << StatusText().toStdString();
}

TEST_F(FilesTest, SaveImageWritesTheCanvasPerBodyAndCollapsesTheBody) {
    ShowFrameOf("000400", "04.bin", 2);
    const QModelIndex body = Node("000400");
    // Opened by hand, so that both the failed save that leaves it open and the good one that
    // closes it can be seen.
    Tree()->expand(body);
    const QString target = QDir::toNativeSeparators(exeFolder + "/export/000400.bmp");

    ASSERT_TRUE(QDir().mkpath(target));  // a folder in the way
    window->SaveFrameImage();
    ASSERT_EQ(messages->Errors.size(), 1u);
    EXPECT_TRUE(messages->Errors[0].startsWith("Cannot create file \"" + target + "\". ")) << messages->Errors[0].toStdString();
    EXPECT_TRUE(Tree()->isExpanded(body)) << "the body collapses only after a save";

    // With no export folder at all, the save makes it.
    ASSERT_TRUE(QDir(exeFolder + "/export").removeRecursively());
    window->SaveFrameImage();
    // Still the one error of the first attempt: the list is not emptied in between, so the second
    // save added none.
    EXPECT_EQ(messages->Errors.size(), 1u);
    EXPECT_EQ(ReadFileBytes(PathOf(target)), velmora::EncodeBmp(View("canvasView")->Bitmap()));
    EXPECT_FALSE(Tree()->isExpanded(body));
    EXPECT_EQ(Children(Node("000400", "04.bin")), 3) << "the nodes stay, hidden";

    // Another frame of the same body replaces the file.
    ShowFrameOf("000400", "05.bin", 1);
    window->SaveFrameImage();
    // Compared with a rendering made apart from the window, so a file left over from the first
    // frame cannot pass.
    EXPECT_EQ(ReadFileBytes(PathOf(target)), velmora::EncodeBmp(Expected("000400/05.bin", 1).Canvas));
}

TEST_F(FilesTest, PaletteExportWritesThePaletteAsFreshlyLoadedWhenTheMenuOpened) {
    ShowFrameOf("000400", "04.bin", 0);
    // Makes the colours in the window differ from those in the action's file; without it the test
    // could not tell which of the two was exported.
    window->DarkenPalette();
    Select(Node("000400", "04.bin"));
    ASSERT_EQ(OpenExportMenu(), (QStringList{"Export UOFiddler palette", "Export action as..."}));
    window->ExportPalette();
    const auto text = velmora::UOFiddlerPaletteText(SolidLayout(3, 6, 5, 60).Palette);
    // Compared as bytes, so line ends changed on the way to the disk would fail too.
    EXPECT_EQ(ReadFileBytes(PathOf(exeFolder + "/palette.txt")), std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_TRUE(messages->Errors.empty());
}

TEST_F(FilesTest, PaletteThatCannotBeWrittenShowsTheFileError) {
    ShowFrameOf("000400", "04.bin", 0);
    ASSERT_TRUE(QDir().mkpath(exeFolder + "/palette.txt"));  // a folder in the way
    window->ExportPalette();
    ASSERT_EQ(messages->Errors.size(), 1u);
    EXPECT_TRUE(messages->Errors[0].startsWith("Cannot create file \"")) << messages->Errors[0].toStdString();
}

}  // namespace
