// "Export action as...": the menu item, the dialog's choices, and the outputs written
// in the background, byte for byte what the core makes with the window's settings.
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QUrl>

#include "actionexportdialog.h"
#include "core/export/actionanimation.h"
#include "core/export/actionsequence.h"
#include "core/export/actionsheet.h"
#include "core/picture/png.h"
#include "support/filebytes.h"
#include "window_fixture.h"

namespace {

using velmora::testsupport::ReadFileBytes;

// Exports run through the window, and the files they leave are compared byte for byte with what
// the core encoders make from the same action. The fixture builds a library of two small actions,
// replaces the dialog with a chooser that returns a prepared request, and pumps events until the
// background job ends. Tests select an action first, since an export serves the opened one, then
// read the errors, the status bar and the disk. The last test works on the dialog alone, without a
// window.
std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(text.toStdString()); }

class ActionExportTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Ten frames give each of the five directions two, while the three of 05.bin are too few
        // for any direction. Both files must exist before LoadLibrary runs, or the tree has no
        // nodes to select.
        WriteAction("000400", "04.bin", SolidLayout(10, 6, 5, 60));
        WriteAction("000400", "05.bin", SolidLayout(3, 4, 4, 70));
        LoadLibrary();
    }

    // Chooses `request` as the dialog would, runs the export (from the node's menu, or
    // from `item` when given) and waits for its end.
    void Export(const ActionExportRequest& request, QAction* item = nullptr) {
        // The request is captured by value, so the chooser stays valid however long the window
        // keeps it after Export returns. What the window passes in is recorded in `asked` for the
        // test to check.
        window->SetActionExportChooser([this, request](const QString& stem, const QString& folder, std::int32_t frames) {
            asked = {stem, folder, frames};
            return std::optional<ActionExportRequest>(request);
        });
        if (item)
            item->trigger();
        else
            window->ExportActionAs();
        // The deadline of 20 seconds turns an export that never ends into a failed test instead of
        // a hang.
        const QDeadlineTimer deadline(20000);
        // No event loop runs inside a test, so events are processed by hand. A pass handles events
        // for at most 20 ms and returns early when none are pending.
        while (window->ActionExportRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A failure here returns from Export only; the calling test carries on with its own
        // checks.
        ASSERT_FALSE(window->ActionExportRunning());
    }

    velmora::LoadedAnimation Loaded(const std::string& relative) const {
        velmora::LoadedAnimation anim;
        // EXPECT is used because ASSERT returns without a value, which a function returning an
        // animation cannot do.
        EXPECT_EQ(velmora::LoadAction(LibraryPath(relative), anim).Status, velmora::LoadStatus::Loaded);
        return anim;
    }

    struct Asked {
        QString Stem, Folder;
        // No action has -1 frames, so a chooser that was never called cannot pass for one that
        // was.
        std::int32_t Frames = -1;
    } asked;
};

TEST_F(ActionExportTest, OfferedOnAnOpenedActionOnly) {
    Select(Node("000400"));
    EXPECT_FALSE(OpenExportMenu().contains("Export action as..."));
    Select(Node("000400", "04.bin"));
    // The whole list is compared, so an added, missing or reordered entry fails too.
    EXPECT_EQ(OpenExportMenu(), (QStringList{"Export UOFiddler palette", "Export action as..."}));
    // In the node's menu a frame does not offer the export, though the File menu does while that
    // frame's action is open.
    Select(Node("000400", "04.bin", "1"));
    EXPECT_FALSE(OpenExportMenu().contains("Export action as..."));
}

// File > "Export action as..." (Ctrl+E) serves the opened action whether the action
// itself or one of its frames is selected, and is off while no action is open.
TEST_F(ActionExportTest, FileMenuExportsTheOpenedActionOfTheSelection) {
    auto* item = window->findChild<QAction*>("actExportActionAs");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Export action as...");
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_TRUE(window->findChild<QMenu*>("mnuFile")->actions().contains(item));
    EXPECT_FALSE(item->isEnabled());
    Select(Node("000400"));
    EXPECT_FALSE(item->isEnabled());
    Select(Node("000400", "05.bin"));
    EXPECT_TRUE(item->isEnabled());
    // Opening 04.bin after 05.bin and then selecting a frame shows that the export follows the
    // action opened last: the stem asked for below must be 000400_04.
    Select(Node("000400", "04.bin"));
    Select(Node("000400", "04.bin", "3"));
    ASSERT_TRUE(item->isEnabled());

    const QString out = exeFolder + "/from-menu.png";
    // A sprite sheet takes neither a frame rate nor a zoom, so the 10 and the 1 only fill their
    // places; the 0 is the spacing, repeated in the expected sheet below.
    Export({ActionOutputKind::SpriteSheet, velmora::kAllDirections, 10, 1, 0, out}, item);
    EXPECT_EQ(asked.Stem, "000400_04");
    ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    const auto sheet = velmora::BuildSpriteSheet(Loaded("000400/04.bin"), {velmora::kAllDirections, 0}, {});
    // Equal bytes need equal encoder arguments, so a change to how the export calls EncodePng must
    // be repeated here.
    EXPECT_EQ(ReadFileBytes(PathOf(out)), velmora::EncodePng(sheet.Picture, false, true, 0, 6, 0));
}

struct OutputCase {
    std::string Name;
    ActionExportRequest Request;
    std::string Written;  // the confirmation starts so
};

TEST_F(ActionExportTest, WritesWhatTheCoreMakesAndConfirmsIt) {
    const QString out = exeFolder + "/shared";
    const std::vector<OutputCase> cases = {
        {"sheet", {ActionOutputKind::SpriteSheet, velmora::kAllDirections, 10, 1, 2, out + "/sheet.png"},
         "Wrote the sprite sheet"},
        {"gif", {ActionOutputKind::Gif, 3, 30, 2, 0, out + "/walk.gif"}, "Wrote the animation"},
        {"webp", {ActionOutputKind::Webp, 1, 10, 1, 0, out + "/walk.webp"}, "Wrote the animation"},
        {"frames", {ActionOutputKind::PngFrames, 4, 10, 1, 0, out + "/frames"}, "Wrote 2 PNG pictures into"},
    };
    Select(Node("000400", "04.bin"));
    const velmora::LoadedAnimation anim = Loaded("000400/04.bin");
    velmora::RenderSettings settings;  // Normal, 235: the scroll-bar colour plays no part
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.Name);
        messages->Messages.clear();
        const ActionExportRequest& r = c.Request;
        // An older message stands in the status bar first, so the check on how the text starts
        // also shows that the confirmation replaced it.
        window->statusBar()->showMessage("Saved frame16.png in somewhere");
        Export(c.Request);
        EXPECT_EQ(asked.Stem, "000400_04");
        EXPECT_EQ(asked.Frames, 10);
        ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
        // The confirmation goes to the status bar, with a link to the folder written.
        EXPECT_TRUE(messages->Messages.empty());
        const std::string confirmation = StatusText().toStdString();
        // For PNG frames the output is itself the folder to link to; for the other kinds it is the
        // file's parent, so walk.gif links to `shared`.
        const QString folder = QDir::toNativeSeparators(r.Kind == ActionOutputKind::PngFrames ? r.Output : QFileInfo(r.Output).absolutePath());
        // The label holds markup, so the address is looked for in its escaped form.
        EXPECT_TRUE(Find<QLabel>("statusMessage")->text().contains(QUrl::fromLocalFile(folder).toString().toHtmlEscaped()))
            << Find<QLabel>("statusMessage")->text().toStdString();
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for a prefix.
        EXPECT_EQ(confirmation.rfind(c.Written, 0), 0u) << confirmation;
        switch (r.Kind) {
            case ActionOutputKind::SpriteSheet: {
                const auto sheet = velmora::BuildSpriteSheet(anim, {r.Direction, r.Spacing}, settings);
                EXPECT_EQ(ReadFileBytes(PathOf(r.Output)), velmora::EncodePng(sheet.Picture, false, true, 0, 6, 0));
                // The sheet's JSON takes the picture's base name, and the confirmation must
                // mention it as well.
                EXPECT_NE(confirmation.find("sheet.json"), std::string::npos) << confirmation;
                EXPECT_TRUE(std::filesystem::exists(PathOf(out + "/sheet.json")));
                break;
            }
            case ActionOutputKind::Gif:
            case ActionOutputKind::Webp: {
                const auto format = r.Kind == ActionOutputKind::Gif ? velmora::AnimationFormat::Gif : velmora::AnimationFormat::Webp;
                EXPECT_EQ(ReadFileBytes(PathOf(r.Output)),
                          velmora::EncodeActionAnimation(anim, format, {r.Direction, r.FramesPerSecond, r.Zoom}, settings).Bytes);
                // 30 per second is not a whole number of hundredths: the GIF's own rate is said.
                EXPECT_EQ(confirmation.find("33.33 frames per second") != std::string::npos, r.Kind == ActionOutputKind::Gif)
                    << confirmation;
                break;
            }
            case ActionOutputKind::PngFrames: {
                // The plan for direction 4 yields the slots, and each slot gives both a file name
                // and the picture expected under it.
                const velmora::ActionPlan plan = velmora::PlanAction(anim, r.Direction);
                for (const velmora::FrameSlot& slot : plan.Slots)
                    EXPECT_EQ(ReadFileBytes(PathOf(r.Output) / velmora::SequenceFileName("000400_04", slot, 2)),
                              velmora::EncodePng(velmora::RenderOnCanvas(anim, plan, slot, settings), false, true, 0, 6, 0));
                break;
            }
        }
    }
}

TEST_F(ActionExportTest, ProblemsAreShownAndCancellingWritesNothing) {
    Select(Node("000400", "05.bin"));  // three frames: no direction holds one
    Export({ActionOutputKind::Gif, 0, 10, 1, 0, exeFolder + "/few.gif"});
    ASSERT_EQ(messages->Errors.size(), 1u);
    EXPECT_NE(messages->Errors.front().indexOf("Direction 0 has no frames"), -1) << messages->Errors.front().toStdString();
    EXPECT_FALSE(QFile::exists(exeFolder + "/few.gif"));

    // The library is never written.
    messages->Errors.clear();
    // The target lies inside the loaded library, so the export must refuse it. The errors were
    // cleared above so that the count of one belongs to this attempt.
    Export({ActionOutputKind::SpriteSheet, velmora::kAllDirections, 10, 1, 0, rootText + "/000400/sheet.png"});
    ASSERT_EQ(messages->Errors.size(), 1u);
    EXPECT_NE(messages->Errors.front().indexOf("which is never written"), -1) << messages->Errors.front().toStdString();
    EXPECT_FALSE(QFile::exists(rootText + "/000400/sheet.png"));

    // An empty optional is how the chooser reports a cancelled dialog. Export is not used here
    // because it would install a chooser that accepts.
    window->SetActionExportChooser([](const QString&, const QString&, std::int32_t) { return std::nullopt; });
    window->ExportActionAs();
    // No events are processed before this check, so a job started in spite of the cancel would
    // show as running.
    EXPECT_FALSE(window->ActionExportRunning());
    // The folder must hold neither files nor folders, which also covers the failed GIF above.
    EXPECT_EQ(QDir(exeFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
}

TEST(ActionExportDialogTest, SuggestsNamesAndOffersOnlyWhatTheKindTakes) {
    ActionExportDialog dialog("000400_04", "/out", 10);
    auto* kind = dialog.findChild<QComboBox*>("cbKind");
    auto* direction = dialog.findChild<QComboBox*>("cbDirection");
    auto* output = dialog.findChild<QLineEdit*>("edtOutput");
    ASSERT_TRUE(kind && direction && output);
    auto allEnabled = [&] {
        // Item 0 is "All"; a disabled item stays in the list, so its flag has to be read from the
        // model.
        return qobject_cast<QStandardItemModel*>(direction->model())->item(0)->isEnabled();
    };
    const struct {
        ActionOutputKind Kind;
        int DirectionIndex;  // 0 "All", then 0..4
        QString Output;
        bool AllOffered;
        bool Fps, Zoom, Spacing;
    } cases[] = {
        {ActionOutputKind::SpriteSheet, 0, "/out/000400_04_sheet.png", true, false, false, true},
        {ActionOutputKind::Gif, 1, "/out/000400_04_d0.gif", false, true, true, false},
        {ActionOutputKind::Webp, 4, "/out/000400_04_d3.webp", false, true, true, false},
        {ActionOutputKind::PngFrames, 0, "/out/000400_04_frames", true, false, false, false},
    };
    // One dialog serves all the cases, so their order matters: the sheet leaves "All" selected,
    // which the GIF case then starts from.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        dialog.SetKind(c.Kind);
        // The GIF case leaves the direction alone, because SetKind itself must move from "All",
        // which a GIF cannot take, to direction 0 at index 1.
        if (c.DirectionIndex != 1 || c.Kind != ActionOutputKind::Gif) direction->setCurrentIndex(c.DirectionIndex);
        EXPECT_EQ(direction->currentIndex(), c.DirectionIndex);
        EXPECT_EQ(output->text(), c.Output);
        EXPECT_EQ(allEnabled(), c.AllOffered);
        EXPECT_EQ(dialog.findChild<QSpinBox*>("spinFps")->isEnabled(), c.Fps);
        EXPECT_EQ(dialog.findChild<QSpinBox*>("spinZoom")->isEnabled(), c.Zoom);
        EXPECT_EQ(dialog.findChild<QSpinBox*>("spinSpacing")->isEnabled(), c.Spacing);
        const ActionExportRequest request = dialog.Request();
        EXPECT_EQ(request.Kind, c.Kind);
        EXPECT_EQ(request.Output, c.Output);
        // "All" takes index 0, so a direction is its index less one: index 4 is direction 3,
        // matching the d3 in the WebP name.
        EXPECT_EQ(request.Direction, c.DirectionIndex == 0 ? velmora::kAllDirections : c.DirectionIndex - 1);
    }
    // A path the user typed stays when the choices change.
    output->setText("/mine/x.webp");
    // QLineEdit does not emit textEdited for setText, so the signal is sent by hand to make the
    // path count as typed.
    emit output->textEdited("/mine/x.webp");
    // Choosing another direction would normally bring a new suggestion, which must not overwrite
    // the typed path.
    direction->setCurrentIndex(2);
    EXPECT_EQ(output->text(), "/mine/x.webp");
}

}  // namespace
