// Where the fixed-name outputs go: beside an executable whose folder can be written (a
// portable copy), else in a Velmora folder under the user's own files; the folder the
// user chose in File > "Output folder..." when there is one, remembered across runs.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <unistd.h>

#include "outputfolder.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;

// Encodes the name as Qt does for its own file calls, so both libraries look for the same bytes
// when a path holds characters outside ASCII.
fs::path PathOf(const QString& text) { return fs::path(QFile::encodeName(text).toStdString()); }

// Answers each dialog before the call returns, so a test can check the result right after
// triggering a menu item. Folder and OpenFile are set by the test, and AskedStart keeps the folder
// that the dialog was told to start in.
struct FolderAnswer : Choosers {
    QString Folder;
    QString OpenFile;
    QString AskedStart;
    void ChooseFolder(const QString&, const QString& start, Chosen chosen) override {
        AskedStart = start;
        chosen(Folder);
    }
    void ChooseOpenFile(const QString&, const QString&, const QStringList&, Chosen chosen) override { chosen(OpenFile); }
    void ChooseSaveFile(const QString&, const QString&, const QStringList&, std::function<void(const QString&, const QString&)> chosen) override {
        chosen({}, {});
    }
    // A default QColor is invalid, so this answer carries no colour.
    void ChooseColour(const QColor&, std::function<void(const QColor&)> chosen) override { chosen({}); }
};

// Three places are kept apart so that a test can tell where an output went: the executable's
// folder, the start folder (work) and the user's folder. The start folder is the current folder of
// the whole process, so SetUp changes it and TearDown puts it back.
class OutputFolderTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        previousDir = QDir::currentPath();
        workDir = temp.filePath("work");
        userFolder = temp.filePath("user/Velmora");
        ASSERT_TRUE(QDir().mkpath(workDir));
        ASSERT_TRUE(QDir::setCurrent(workDir));
        auto answer = std::make_unique<FolderAnswer>();
        // The window takes ownership of the choosers, so this plain pointer is valid only while
        // the window keeps them.
        folders = answer.get();
        window->SetChoosers(std::move(answer));
        WriteAction("000400", "04.bin", SolidLayout(5, 6, 5, 60));
        LoadLibrary();
        // The saves need a frame on show.
        ShowFrameOf("000400", "04.bin", 1);
    }
    void TearDown() override {
        // Done before the base class cleans up, so that the process does not stay in a folder
        // below temp.
        QDir::setCurrent(previousDir);
        WindowTest::TearDown();
    }

    // Save BMP, Save image and the palette, each of which writes a fixed name.
    void SaveFixedNames() {
        // Shown again on each call because AskDialogs selects the action row, and the saves need a
        // frame.
        ShowFrameOf("000400", "04.bin", 1);
        window->SaveCanvasBmp();
        window->SaveFrameImage();
        window->ExportPalette();
        // The text after the check is evaluated only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    }
    void ExpectFixedNamesIn(const QString& folder) {
        // picture.png is left out because it follows the start folder. The tests look for it
        // themselves.
        for (const char* name : {"picture.bmp", "export/000400.bmp", "palette.txt"})
            EXPECT_TRUE(fs::is_regular_file(PathOf(folder + "/" + name))) << folder.toStdString() << " " << name;
    }

    // The folders the three dialogs offer, each dialog cancelled.
    struct Offered {
        QString Action, Build, Bodies;
    };
    // Each chooser notes the folder it was offered and returns an empty optional, which cancels
    // the dialog, so asking writes nothing. The new choosers replace those a test has set before.
    Offered AskDialogs() {
        Offered offered;
        window->SetActionExportChooser([&offered](const QString&, const QString& folder, std::int32_t) {
            offered.Action = folder;
            return std::optional<ActionExportRequest>();
        });
        window->SetActionBuildChooser([&offered](const ActionBuildRequest&, const QString& folder) {
            offered.Build = folder;
            return std::optional<ActionBuildRequest>();
        });
        window->SetBodiesExportChooser([&offered](const QStringList&, int, const BodiesExportChoice& last) {
            // This dialog is not handed a folder of its own: the suggestion comes inside the
            // previous choice.
            offered.Bodies = last.Folder;
            return std::optional<BodiesExportChoice>();
        });
        Select(Node("000400", "04.bin"));
        window->ExportActionAs();
        window->BuildActionFromFrames();
        window->ExportBodies();
        return offered;
    }
    void ExpectOffered(const Offered& offered, const QString& folder) {
        EXPECT_EQ(offered.Action, QDir::toNativeSeparators(folder + "/export"));
        EXPECT_EQ(offered.Build, QDir::toNativeSeparators(folder + "/build"));
        EXPECT_EQ(offered.Bodies, QDir::toNativeSeparators(folder + "/export"));
    }
    // The label's raw text, which holds the links that StatusText leaves out.
    QString StatusHtml() const { return Find<QLabel>("statusMessage")->text(); }

    QString previousDir;
    QString workDir;
    QString userFolder;
    FolderAnswer* folders = nullptr;
};

// A portable copy: everything beside the executable, picture.png in the start folder.
TEST_F(OutputFolderTest, AWritableExecutableFolderKeepsTheFixedPlaces) {
    // Path ends with a separator, so the expected text needs one too.
    EXPECT_EQ(window->Outputs().Path(), QDir::toNativeSeparators(exeFolder + "/"));
    SaveFixedNames();
    ExpectFixedNamesIn(exeFolder);
    EXPECT_TRUE(fs::is_regular_file(PathOf(workDir + "/picture.png")));
    EXPECT_FALSE(fs::exists(PathOf(exeFolder + "/picture.png")));
    ExpectOffered(AskDialogs(), exeFolder);
    // While the executable's folder can be written, the fallback must not even be created.
    EXPECT_FALSE(fs::exists(PathOf(temp.filePath("user"))));
}

// An installed copy: its folder belongs to the system, so the outputs go to the user's files.
TEST_F(OutputFolderTest, AnExecutableFolderThatCannotBeWrittenFallsBackToTheUserFiles) {
    const QString readOnly = temp.filePath("readonly");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Reading and entering stay allowed and only writing is taken away, so the folder looks normal
    // until something is created in it.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    QFile file(temp.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* Name;
        QString Executable;
        bool SkippedAsRoot;
    };
    // Three reasons why a folder cannot take files. Permissions do not hold root back, so the
    // first case is skipped for root, while the other two fail for every user.
    const std::vector<Case> cases = {
        {"read-only", readOnly, true},  // root writes anywhere
        {"a file", temp.filePath("file"), false},
        {"missing", temp.filePath("gone"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.SkippedAsRoot && geteuid() == 0) continue;
        // Clears what the previous case wrote, so that each case has to create its own files. It
        // also succeeds when the folder does not exist yet, as in the first pass.
        ASSERT_TRUE(QDir(temp.filePath("user")).removeRecursively());
        window->Outputs().OverrideExecutable(c.Executable);
        EXPECT_EQ(window->Outputs().Path(), QDir::toNativeSeparators(userFolder + "/"));
        SaveFixedNames();
        ExpectFixedNamesIn(userFolder);
        EXPECT_TRUE(fs::is_regular_file(PathOf(workDir + "/picture.png"))) << "the start folder can still be written";
        ExpectOffered(AskDialogs(), userFolder);
    }
    // Nothing may be left behind in the folder that was tried, such as an empty export folder.
    EXPECT_EQ(QDir(readOnly).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Without a test's folder in its place, the fallback is a Velmora folder among the user's pictures.
TEST(OutputFolder, FallsBackToAVelmoraFolderAmongTheUsersPictures) {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The result depends on the machine, so the test is skipped where the user has no pictures
    // folder or cannot write into it.
    if (pictures.isEmpty() || !OutputFolder::CanWriteIn(pictures)) GTEST_SKIP() << "no pictures folder to write";
    OutputFolder outputs;
    QTemporaryDir temp;
    outputs.OverrideExecutable(temp.filePath("gone"));
    EXPECT_EQ(outputs.Default(), QDir::toNativeSeparators(QDir(pictures).filePath("Velmora") + "/"));
    // The same object now gets a folder that exists, so the default has to be worked out again and
    // not kept from the first answer.
    outputs.OverrideExecutable(temp.path());
    EXPECT_EQ(outputs.Default(), QDir::toNativeSeparators(temp.path() + "/"));
}

TEST_F(OutputFolderTest, AStartFolderThatCannotBeWrittenSendsThePngToTheOutputFolder) {
    ASSERT_TRUE(QDir(workDir).removeRecursively());  // Velmora's start folder is gone
    window->SaveCanvasBmp();
    EXPECT_TRUE(messages->Errors.empty());
    EXPECT_TRUE(fs::is_regular_file(PathOf(exeFolder + "/picture.bmp")));
    EXPECT_TRUE(fs::is_regular_file(PathOf(exeFolder + "/picture.png")));
    // Both files are in one folder here, so the message names it once, without a separator at the
    // end. When the folders differ, it gives two full paths.
    EXPECT_EQ(StatusText(), "Saved picture.bmp and picture.png in " + QDir::toNativeSeparators(exeFolder));
}

// Each save names what it wrote, and the folder is a link that opens it.
TEST_F(OutputFolderTest, SavesOfferToOpenTheFolderWritten) {
    window->SaveCanvasBmp();
    EXPECT_EQ(StatusText(), "Saved " + QDir::toNativeSeparators(exeFolder + "/picture.bmp") + " and " +
                                QDir::toNativeSeparators(workDir + "/picture.png"));
    // Two folders were written, so the message needs a link for each of them.
    EXPECT_TRUE(StatusHtml().contains("href=\"" + QUrl::fromLocalFile(exeFolder).toString() + "\"")) << StatusHtml().toStdString();
    EXPECT_TRUE(StatusHtml().contains("href=\"" + QUrl::fromLocalFile(workDir).toString() + "\"")) << StatusHtml().toStdString();

    window->SaveFrameImage();
    const QString exportFolder = QDir::toNativeSeparators(exeFolder + "/export");
    EXPECT_EQ(StatusText(), "Saved 000400.bmp in " + exportFolder);
    EXPECT_TRUE(StatusHtml().contains("href=\"" + QUrl::fromLocalFile(exportFolder).toString() + "\""));
}

TEST_F(OutputFolderTest, TheChosenFolderTakesEveryOutputAndIsRemembered) {
    const QString settingsFile = temp.filePath("settings.ini");
    // The settings live in a file of the test's own, so that a second window can read back what
    // this one stored.
    window->SetSettingsStore(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    const QString chosen = temp.filePath("chosen/outputs");  // made by the first save

    folders->Folder = chosen;
    Item("actOutputFolder")->trigger();
    EXPECT_EQ(folders->AskedStart, QDir::toNativeSeparators(exeFolder + "/")) << "the dialog starts at the folder in use";
    EXPECT_EQ(window->Outputs().Path(), QDir::toNativeSeparators(chosen + "/"));
    EXPECT_EQ(StatusText(), "Outputs go to " + QDir::toNativeSeparators(chosen + "/"));
    SaveFixedNames();
    ExpectFixedNamesIn(chosen);
    ExpectOffered(AskDialogs(), chosen);

    // A folder that cannot be written is refused, and the chosen one stays.
    QFile file(temp.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The parent is a regular file, so this folder cannot be created by any user, root included.
    folders->Folder = temp.filePath("file/sub");
    Item("actOutputFolder")->trigger();
    // The refusal is a plain message, and it is the first one: taking the good folder showed none.
    ASSERT_EQ(messages->Messages.size(), 1u);
    EXPECT_TRUE(messages->Messages[0].startsWith("Cannot write into " + QDir::toNativeSeparators(temp.filePath("file/sub"))))
        << messages->Messages[0].toStdString();
    EXPECT_EQ(window->Outputs().Path(), QDir::toNativeSeparators(chosen + "/"));
    window->close();

    // A second window stands for the next run. It shares only the settings file with the first, so
    // the folder must have been stored by the time that one closed.
    MainWindow next;
    next.SetSettingsStore(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    next.RestoreSettings();
    // Chosen gives the folder without the separator that Path adds at the end.
    EXPECT_EQ(next.Outputs().Chosen(), QDir::toNativeSeparators(chosen));
}

// The folder a dialog used last is offered again only while it can still be written.
TEST_F(OutputFolderTest, ADialogsLastFolderThatCannotBeWrittenIsNotOfferedAgain) {
    const QString last = temp.filePath("last");
    // This chooser accepts instead of cancelling. It names a file in a folder that the test has
    // not created, so the export has to make it.
    window->SetActionExportChooser([last](const QString&, const QString&, std::int32_t) {
        return std::optional<ActionExportRequest>({ActionOutputKind::SpriteSheet, velmora::kAllDirections, 10, 1, 0, last + "/sheet.png"});
    });
    Select(Node("000400", "04.bin"));
    window->ExportActionAs();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    // The remembered folder is the one around the chosen file: last/sheet.png gives last.
    EXPECT_EQ(AskDialogs().Action, last);

    ASSERT_TRUE(QDir(last).removeRecursively());
    // A folder that is merely missing could be created again, so a file takes its place and blocks
    // that.
    QFile file(last);  // a file where the folder was
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(AskDialogs().Action, QDir::toNativeSeparators(exeFolder + "/export"));
}

}  // namespace
