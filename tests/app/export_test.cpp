// The window's two folder exports: the same files as velmora-cli, the state they leave,
// the controls held while they run, cancel, close, and errors in the error box.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "support/cliprocess.h"
#include "support/exportlibrary.h"
#include "support/filebytes.h"
#include "core/render/decoder.h"
#include "platformlook.h"
#include "radiogroup.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;
using velmora::exporttest::FileNames;
using velmora::testsupport::ReadFileBytes;

// Triggers the window's export items on small libraries and checks the files, the log and the
// state of the window. Export starts an item and lets events through until ExportRunning turns
// false, so results are read afterwards; output lands in the export folder under exeFolder, in a
// folder named after the body. An oversized frame holds the export in a message, and the sink's
// WhileShown hook then runs in the middle of it: that is where tests inspect the controls, cancel
// or close. The reference files come from running the command line on the same library.
const QString kRule = QStringLiteral("---------------------------------");

class ExportTest : public WindowTest {
protected:
    fs::path ExportFolder(const std::string& body) const {
        return fs::path(QFile::encodeName(exeFolder).toStdString()) / "export" / body;
    }
    void WriteLibraryAction(const std::string& body, std::int32_t action, std::int32_t frames) {
        velmora::exporttest::WriteAction(LibraryPath(), body, action, frames);
    }
    // Waits for the export to end, letting the window's events through as a user's would.
    bool WaitForExport() {
        // Gives up after 30 seconds; the return reads the state again rather than the clock, so an
        // export that ends at the last moment still counts as finished.
        QElapsedTimer clock;
        clock.start();
        while (window->ExportRunning() && clock.elapsed() < 30000) QTest::qWait(5);
        return !window->ExportRunning();
    }
    // Triggering a disabled QAction does nothing, and the wait would then succeed at once, so
    // callers have to check the outcome too.
    void Export(const char* item) {
        Item(item)->trigger();
        ASSERT_TRUE(WaitForExport());
    }
};

// Gives the colour as six hex digits for --scrollbar-color. The mask drops the top byte, so
// 0xFF804020 becomes 804020 and the text with its terminator fits in the eight characters.
std::string Hex(velmora::Rgba32 c) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(c & 0xFFFFFFu));
    return text;
}

TEST_F(ExportTest, WritesWhatTheCommandLineWritesAndLeavesTheLastFrameShown) {
    for (std::int32_t a : {0, 1, 22, 25, 26}) WriteLibraryAction("000450", a, 10);
    LoadLibrary();
    ShowFrameOf("000450", "01.bin", 0);  // an action on record, which the export forgets
    Select(Node("000450"));
    // Index 2 is the counterpart of --type sea in the first case below.
    Find<RadioGroup>("animationTypeGroup")->SetItemIndex(2);
    struct Case {
        const char* Item;
        int Blend;
        const char* NormalColor;
        std::vector<std::string> Args;
    };
    // Asked for at run time, so that the command line is given the colour the window's side
    // reports instead of a fixed one.
    const std::string scrollbar = Hex(ScrollBarColor());
    const Case cases[] = {
        {"exportMulPatcherItem", 2, "235", {"--mulpatcher", "--type", "sea", "--blend", "combine",
                                          "--scrollbar-color", scrollbar}},
        {"exportBmpItem", 1, "90", {"--bmp", "--blend", "normal-black", "--normal-color", "90"}},
    };
    for (const Case& c : cases) {
        Find<RadioGroup>("blendModeGroup")->SetItemIndex(c.Blend);
        Find<QLineEdit>("normalColourField")->setText(QString::fromLatin1(c.NormalColor));
        // Marks where this export's lines begin, since the log still holds earlier ones.
        const int logBefore = int(Lines("logView").size());
        Export(c.Item);
        EXPECT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();

        // A folder per item keeps the files of the two command line runs apart.
        const fs::path cliOut = fs::path(temp.filePath("cli").toStdString()) / c.Item;
        std::vector<std::string> args = {"export", LibraryPath().string(), "000450", "-o", cliOut.string()};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const velmora::testsupport::CliRun run = velmora::testsupport::RunCli(args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;

        const fs::path folder = ExportFolder("000450");
        const std::vector<std::string> names = FileNames(cliOut / "000450");
        ASSERT_FALSE(names.empty());
        // Complete listings are compared in the first case alone: both items export into the same
        // body folder, so after the second it still holds the first one's files.
        if (std::string(c.Item) == "exportMulPatcherItem") {
            ASSERT_EQ(FileNames(folder), names);
        }
        for (const std::string& name : names) EXPECT_EQ(ReadFileBytes(folder / name), ReadFileBytes(cliOut / "000450" / name)) << name;
        // The log got exactly the command line's lines.
        const QStringList log = Lines("logView").mid(logBefore);
        // Joining puts line breaks between the lines only, so one more is added to match the end
        // of the command line's output.
        EXPECT_EQ(log.join(QLatin1Char('\n')) + QLatin1Char('\n'), QString::fromStdString(run.Out));
    }

    // The last frame exported (frame 9 of 26.bin, slot 134) is shown in both views with
    // its lines; the frame list is empty and no action is on record.
    velmora::LoadedAnimation anim;
    ASSERT_EQ(velmora::LoadAction(LibraryPath("000450/26.bin"), anim).Status, velmora::LoadStatus::Loaded);
    // The expected pictures are rendered here from the same file, with the blend mode and the
    // colour 90 left by the last case.
    const velmora::FrameView last =
        velmora::RenderFrameView(anim, 9, velmora::RenderSettings{velmora::BlendMode::NormalBlack, 90});
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, last.Frame.Pixels);
    EXPECT_EQ(View("canvasView")->Bitmap().Pixels, last.Canvas.Pixels);
    EXPECT_EQ(Lines("frameInfoView").size(), 14);
    EXPECT_EQ(window->Doc().FrameIndex(), 9);
    EXPECT_EQ(window->Doc().Animation().FrameCount, 10);
    EXPECT_EQ(FramesListed(), 0);
    EXPECT_TRUE(window->Doc().ActionKey().isEmpty());
    // The export empties the frame list and the action key but has to leave the tree selection,
    // the index and the type choice alone.
    EXPECT_EQ(Tree()->SelectedRow(), Node("000450"));
    EXPECT_TRUE(window->Doc().Index().Present(450, 26));
    EXPECT_EQ(Find<RadioGroup>("animationTypeGroup")->ItemIndex(), 2);
    // The next frame selection loads its own file again.
    Select(Node("000450", "01.bin", "3"));
    EXPECT_EQ(window->Doc().ActionKey(), QByteArray("000450\\01.bin"));
    velmora::LoadedAnimation walk;
    ASSERT_EQ(velmora::LoadAction(LibraryPath("000450/01.bin"), walk).Status, velmora::LoadStatus::Loaded);
    EXPECT_EQ(View("frameView")->Bitmap().Pixels,
              velmora::RenderFrameView(walk, 3, velmora::RenderSettings{velmora::BlendMode::NormalBlack, 90}).Frame.Pixels);
}

// A frame larger than its canvas holds the export in its message: meanwhile the inputs
// are disabled, the progress row shows, and the window still answers.
TEST_F(ExportTest, ControlsWaitWhileTheCanvasMessageHoldsTheExport) {
    // Frame 2 becomes 40 wide on a 16 x 16 canvas; its height is 3, so the cell list has to grow
    // to 40 x 3 = 120 to agree with the width.
    auto wide = velmora::exporttest::ActionLayout(0, 5);
    wide.Frames[2].Width = 40;
    wide.Frames[2].Cells.assign(std::size_t(40 * wide.Frames[2].Height), velmora::BinCell{1, 0});
    WriteAction("000100", "00.bin", wide);
    WriteLibraryAction("000100", 1, 5);
    LoadLibrary();
    Select(Node("000100"));
    // Set inside the hook: without it the test would also pass if the message never came and none
    // of the checks in there ran.
    bool checked = false;
    messages->WhileShown = [&] {
        checked = true;
        EXPECT_TRUE(window->ExportRunning());
        for (const char* name : {"libraryView", "animationTypeGroup", "blendModeGroup", "normalColourField", "darkenButton"})
            EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
        for (const char* name : {"exportMulPatcherItem", "exportBmpItem", "saveBmpItem", "saveImageItem"})
            EXPECT_FALSE(Item(name)->isEnabled()) << name;
        EXPECT_TRUE(Find<QProgressBar>("exportProgressBar")->isVisible());
        EXPECT_TRUE(Find<QPushButton>("cancelExportButton")->isEnabled());
        EXPECT_FALSE(Find<QWidget>("loadButton")->isVisible());
        // The frame that does not fit is in the frame view already.
        EXPECT_EQ(View("frameView")->Bitmap().Width, 40);
        EXPECT_EQ(Lines("logView").last(), QStringLiteral("[0] -> 0 (Walk)"));
        window->LoadLibrary();  // refused while the export runs
        EXPECT_EQ(Lines("logView").last(), QStringLiteral("[0] -> 0 (Walk)"));
    };
    Export("exportMulPatcherItem");
    EXPECT_TRUE(checked);
    // One message for the whole export, and the log still ends in Done: the oversized frame holds
    // the export up but does not end it.
    ASSERT_EQ(messages->Messages.size(), 1u);
    EXPECT_EQ(messages->Messages[0], QStringLiteral("Original: 40, 3\r\nBlack: 16, 16"));
    EXPECT_EQ(Lines("logView").mid(Lines("logView").size() - 3), (QStringList{kRule, "Done.", kRule}));
    EXPECT_TRUE(fs::exists(ExportFolder("000100") / "2_0.bmp"));
    for (const char* name : {"libraryView", "animationTypeGroup", "blendModeGroup", "normalColourField", "darkenButton", "loadButton"})
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(Item("exportBmpItem")->isEnabled());
    EXPECT_FALSE(Find<QProgressBar>("exportProgressBar")->isVisible());
    EXPECT_TRUE(Find<QWidget>("loadButton")->isVisible());
}

TEST_F(ExportTest, CancelAndCloseStopBetweenFrames) {
    auto wide = velmora::exporttest::ActionLayout(0, 10);
    // Frame 1 is the oversized one, so its message gives Stop a fixed point to run at, whatever
    // the speed of the machine.
    wide.Frames[1].Width = 40;
    wide.Frames[1].Cells.assign(std::size_t(40 * wide.Frames[1].Height), velmora::BinCell{1, 0});
    WriteAction("000100", "00.bin", wide);
    WriteLibraryAction("000100", 1, 10);
    LoadLibrary();
    Select(Node("000100"));
    struct Case {
        const char* Name;
        std::function<void()> Stop;
    };
    const Case cases[] = {
        {"Cancel", [&] { Find<QPushButton>("cancelExportButton")->click(); }},
        {"Close", [&] { window->close(); }},
    };
    for (const Case& c : cases) {
        // Clears the earlier case's pictures, which would otherwise hide how far this export got.
        fs::remove_all(ExportFolder("000100"));
        // Shown in each case so that close() has an open window to act on.
        window->show();
        // Stop runs from inside the message; the frame in hand is still written, and the export
        // ends before the next one.
        messages->WhileShown = c.Stop;
        Export("exportBmpItem");
        EXPECT_EQ(Lines("logView").last(), QStringLiteral("Export cancelled.")) << c.Name;
        // Frames 0 and 1 were written; the stop came before frame 2.
        EXPECT_EQ(FileNames(ExportFolder("000100")), (std::vector<std::string>{"0_0.bmp", "0_1.bmp"})) << c.Name;
        EXPECT_TRUE(messages->Errors.empty()) << c.Name;
        EXPECT_TRUE(Find<QWidget>("libraryView")->isEnabled()) << c.Name;
    }
}

TEST_F(ExportTest, ErrorsGoToTheErrorBoxNamingTheFile) {
    WriteLibraryAction("000100", 0, 10);
    LoadLibrary();
    Select(Node("000100"));
    // A folder that already has the picture's name makes writing that file fail without any change
    // of permissions.
    fs::create_directories(ExportFolder("000100") / "3_0.bmp");
    Export("exportMulPatcherItem");
    ASSERT_EQ(messages->Errors.size(), 1u);
    EXPECT_TRUE(messages->Errors[0].contains("3_0.bmp")) << messages->Errors[0].toStdString();
    // The action's line stays the last one: a failed export adds no closing lines and no
    // liste.txt, yet gives the controls back.
    EXPECT_EQ(Lines("logView").last(), QStringLiteral("[0] -> 0 (Walk)"));
    EXPECT_FALSE(fs::exists(ExportFolder("000100") / "liste.txt"));
    EXPECT_TRUE(Find<QWidget>("libraryView")->isEnabled());

    // A normal colour that is not a number stops before anything is written.
    messages->Errors.clear();
    Find<QLineEdit>("normalColourField")->setText(QStringLiteral("12a"));
    // Removed first, so that its absence at the end shows that nothing was created.
    fs::remove_all(ExportFolder("000100"));
    Item("exportBmpItem")->trigger();
    // Read right after the trigger, without a wait: the colour has to be refused before an export
    // is under way.
    EXPECT_FALSE(window->ExportRunning());
    ASSERT_EQ(messages->Errors.size(), 1u);
    EXPECT_EQ(messages->Errors[0], QStringLiteral("'12a' is not a valid integer value"));
    EXPECT_FALSE(fs::exists(ExportFolder("000100")));
}

}  // namespace
