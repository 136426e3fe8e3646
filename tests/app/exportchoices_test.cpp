// What the export dialogs start from and remember: "Export bodies..." (its defaults,
// its folder and kind kept within a run and across runs, the library refused as its
// output, a progress total of the bodies exported only) and "Export action as..."
// (the folder holding what was written, beside the frames' own folder for PNG frames).
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

#include "bodiesexportdialog.h"
#include "support/exportlibrary.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;

class ExportChoicesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (const char* body : {"000400", "000401", "000402"}) velmora::exporttest::WriteAction(LibraryPath(), body, 0, 10);
        LoadLibrary();
    }

    // Answers the dialog with `choice` after noting what it was offered.
    void ExportBodies(const BodiesExportChoice& choice) {
        window->SetBodiesExportChooser([this, choice](const QStringList& selected, int bodies, const BodiesExportChoice& last) {
            offeredSelection = selected;
            offeredBodies = bodies;
            offered = last;
            return std::optional<BodiesExportChoice>(choice);
        });
        Item("actExportBodies")->trigger();
        ASSERT_TRUE(WaitIdle());
    }

    QStringList offeredSelection;
    int offeredBodies = 0;
    BodiesExportChoice offered;
};

TEST_F(ExportChoicesTest, TheBodiesDialogStartsFromTheSelectionAndTheLastChoice) {
    struct Case {
        const char* Name;
        QStringList Selected;
        BodiesExportChoice Last;
        bool SelectedChecked;
    };
    const Case cases[] = {
        {"selected bodies", {"000400", "000402"}, {true, velmora::ExportKind::PlainBmp, "/out/a", 3}, true},
        {"all, as chosen last", {"000400"}, {false, velmora::ExportKind::MulPatcher, "/out/b", 1}, false},
        {"nothing selected", {}, {true, velmora::ExportKind::MulPatcher, "/out/c", 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BodiesExportDialog dialog(c.Selected, 3, c.Last);
        auto* selected = dialog.findChild<QRadioButton*>("rbSelectedBodies");
        EXPECT_EQ(selected->isEnabled(), !c.Selected.isEmpty());
        EXPECT_EQ(selected->isChecked(), c.SelectedChecked);
        EXPECT_EQ(dialog.findChild<QRadioButton*>("rbAllBodies")->text(), "All 3 bodies of the library");
        const BodiesExportChoice choice = dialog.Choice();
        EXPECT_EQ(choice.SelectedOnly, c.SelectedChecked);
        EXPECT_EQ(choice.Kind, c.Last.Kind);
        EXPECT_EQ(choice.Folder, c.Last.Folder);
        EXPECT_EQ(choice.Threads, c.Last.Threads);
    }
}

// The first export is offered the folder beside the executable; later ones the folder
// and kind chosen last, in this run and the next.
TEST_F(ExportChoicesTest, TheBodiesFolderAndKindAreRemembered) {
    const QString settingsFile = temp.filePath("settings.ini");
    window->SetSettingsStore(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    Tree()->clearSelection();
    AddToSelection(Node("000400"));
    AddToSelection(Node("000402"));
    const QString folder = temp.filePath("bodies");
    ExportBodies({true, velmora::ExportKind::PlainBmp, folder, 1});
    ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    EXPECT_EQ(offeredSelection, (QStringList{"000400", "000402"}));
    EXPECT_EQ(offeredBodies, 3);
    EXPECT_EQ(offered.Folder, exeFolder + "/export");
    EXPECT_TRUE(fs::is_directory(fs::path(folder.toStdString()) / "000400"));
    EXPECT_FALSE(fs::exists(fs::path(folder.toStdString()) / "000401"));

    ExportBodies({false, velmora::ExportKind::MulPatcher, folder, 1});
    EXPECT_EQ(offered.Folder, folder);
    EXPECT_EQ(offered.Kind, velmora::ExportKind::PlainBmp);
    window->close();

    MainWindow next;
    next.SetSettingsStore(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    next.RestoreSettings();
    next.SetMessageSink(std::make_unique<CapturedMessages>());
    next.StartWith(rootText);
    ASSERT_TRUE(WaitForWork(next));
    BodiesExportChoice remembered;
    next.SetBodiesExportChooser([&remembered](const QStringList&, int, const BodiesExportChoice& last) {
        remembered = last;
        return std::optional<BodiesExportChoice>();
    });
    next.ExportBodies();
    EXPECT_EQ(remembered.Folder, folder);
    EXPECT_EQ(remembered.Kind, velmora::ExportKind::MulPatcher);
}

TEST_F(ExportChoicesTest, TheLibraryIsRefusedAsTheBodiesFolder) {
    const std::vector<std::string> before = velmora::exporttest::FileNames(LibraryPath("000400"));
    for (const QString& into : {rootText, rootText + "/000400", rootText + "/new"}) {
        SCOPED_TRACE(into.toStdString());
        messages->Errors.clear();
        ExportBodies({false, velmora::ExportKind::PlainBmp, into, 1});
        ASSERT_EQ(messages->Errors.size(), 1u);
        EXPECT_TRUE(messages->Errors.front().startsWith("Cannot export into")) << messages->Errors.front().toStdString();
        EXPECT_EQ(velmora::exporttest::FileNames(LibraryPath("000400")), before);
        EXPECT_FALSE(QFileInfo::exists(rootText + "/new"));
    }
}

// The progress bar counts the frames of the bodies exported, not of the whole library.
TEST_F(ExportChoicesTest, TheProgressTotalCountsTheBodiesExportedOnly) {
    Tree()->clearSelection();
    AddToSelection(Node("000401"));
    ExportBodies({true, velmora::ExportKind::PlainBmp, temp.filePath("one"), 2});
    ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    const auto* bar = Find<QProgressBar>("exportProgressBar");
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(bar->value(), 10);
    EXPECT_TRUE(StatusText().startsWith("Exported 10 pictures to")) << StatusText().toStdString();
}

// "Export action as..." offers the folder that holds what it wrote last: a file's folder,
// or for PNG frames the folder above them, so the next frames do not nest inside the last.
TEST_F(ExportChoicesTest, TheActionExportRemembersTheFolderChosen) {
    ShowFrameOf("000400", "00.bin", 0);
    struct Case {
        const char* Name;
        ActionExportRequest Request;
        QString Offered;  // what the next export is offered
    };
    const QString out = temp.filePath("action");
    const Case cases[] = {
        {"frames", {ActionOutputKind::PngFrames, velmora::kAllDirections, 10, 1, 0, out + "/walk_frames"}, out},
        {"sheet", {ActionOutputKind::SpriteSheet, velmora::kAllDirections, 10, 1, 0, out + "/sheets/walk.png"}, out + "/sheets"},
        {"gif", {ActionOutputKind::Gif, 0, 10, 1, 0, out + "/walk.gif"}, out},
    };
    QString offeredFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        window->SetActionExportChooser([&offeredFolder, &c](const QString&, const QString& folder, std::int32_t) {
            offeredFolder = folder;
            return std::optional<ActionExportRequest>(c.Request);
        });
        window->ExportActionAs();
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
        window->SetActionExportChooser([&offeredFolder](const QString&, const QString& folder, std::int32_t) {
            offeredFolder = folder;
            return std::optional<ActionExportRequest>();
        });
        window->ExportActionAs();
        EXPECT_EQ(QDir::fromNativeSeparators(offeredFolder), c.Offered);
    }
}

}  // namespace
