// File > "Build action from frames...": an exported sheet or frames folder built back
// into a BIN action as a job, the built file opened where the author sees it, and the
// outputs the build must refuse.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include <functional>

#include "actionbuilddialog.h"
#include "actionbuildjob.h"
#include "core/export/actionoutput.h"
#include "core/picture/png.h"
#include "core/render/frameview.h"
#include "support/filebytes.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;

using velmora::testsupport::ReadFileBytes;

fs::path PathOf(const QString& text) { return fs::path(text.toStdString()); }

// An action whose colours are all opaque, so that its pictures hold every pixel as drawn.
velmora::BinFileContents OpaqueAction() {
    auto layout = SolidLayout(10, 6, 5, 80);
    for (velmora::PaletteColour& colour : layout.Palette) colour.Transparency = 0;
    return layout;
}

class ActionBuildTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteAction("000400", "04.bin", OpaqueAction());
        LoadLibrary();
        authoring = temp.filePath(QStringLiteral("authoring"));
        ASSERT_TRUE(QDir().mkpath(authoring));
    }

    velmora::LoadedAnimation Loaded(const fs::path& file) const {
        velmora::LoadedAnimation anim;
        EXPECT_EQ(velmora::LoadAction(file, anim).Status, velmora::LoadStatus::Loaded) << file;
        return anim;
    }

    // The library's action written as the exports write it, colours as they are.
    QString Exported(velmora::ActionOutputKind kind, const QString& name) {
        velmora::ActionOutputRequest request;
        request.Kind = kind;
        request.Output = PathOf(authoring + "/" + name);
        if (kind == velmora::ActionOutputKind::SpriteSheet) request.SheetJson = PathOf(authoring + "/000400_04_sheet.json");
        velmora::RenderSettings settings;
        settings.NormalColor = 255;
        velmora::WriteActionOutput(Loaded(LibraryPath("000400/04.bin")), velmora::ActionOriginOfPath(LibraryPath("000400/04.bin")),
                                   settings, request);
        return kind == velmora::ActionOutputKind::SpriteSheet ? authoring + "/000400_04_sheet.json" : authoring + "/" + name;
    }

    // Chooses `request` as the dialog would and waits for the build and what follows it.
    void Build(const ActionBuildRequest& request) {
        window->SetActionBuildChooser([this, request](const ActionBuildRequest& last, const QString& folder) {
            askedLast = last;
            askedFolder = folder;
            return std::optional<ActionBuildRequest>(request);
        });
        Item("actBuildAction")->trigger();
        ASSERT_TRUE(WaitIdle());
    }

    // Five 4 x 4 frames flattened onto green, a 2 x 2 block of red in each.
    QString WriteFlattenedFrames(const QString& name) const {
        const QString folder = authoring + "/" + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        for (int k = 0; k < 5; ++k) {
            velmora::Bitmap32 picture{4, 4, std::vector<velmora::Rgba32>(16, 0xFF00FF00u)};
            for (int i : {5, 6, 9, 10}) picture.Pixels[std::size_t(i)] = 0xFFC00000u;
            velmora::WritePngFile(picture, true, 0, PathOf(folder + QString("/f%1.png").arg(k)), 6, 0);
        }
        return folder;
    }

    QString authoring;
    ActionBuildRequest askedLast;
    QString askedFolder;
};

// Frames of more than 256 colours are quantized to one palette; the status bar says how
// close the colours came.
TEST_F(ActionBuildTest, AQuantizedBuildSaysItsColourQuality) {
    const QString folder = authoring + "/many";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int k = 0; k < 5; ++k) {
        // A transparent row below: a picture with none would be taken for one flattened onto a colour.
        velmora::Bitmap32 picture{16, 17, {}};
        for (int i = 0; i < 256; ++i)
            picture.Pixels.push_back(0xFF000000u | std::uint32_t(k * 50) << 16 | std::uint32_t(i) << 8 | std::uint32_t(255 - i));
        picture.Pixels.resize(16 * 17, 0u);
        velmora::WritePngFile(picture, true, 0, PathOf(folder + QString("/f%1.png").arg(k)), 6, 0);
    }
    Build({folder, "0,0", false, false, false, temp.filePath("mods/000400/00.bin"), false, {}});
    ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    EXPECT_TRUE(StatusText().contains(": 5 frames, quantized 1280 colours to 256: PSNR ")) << StatusText().toStdString();
}

// Pictures flattened onto a colour build with that colour as the key colour, and frames
// of different sizes when they are said to be cropped: the window hands both to the build.
TEST_F(ActionBuildTest, TheKeyColourAndCroppedFramesReachTheBuild) {
    const QString flat = WriteFlattenedFrames("flat");
    velmora::WritePngFile(velmora::Bitmap32{2, 2, std::vector<velmora::Rgba32>(4, 0xFF00FF00u)}, true, 0, PathOf(flat + "/f9.png"), 6, 0);
    const QString output = temp.filePath("mods/000400/00.bin");
    Build({flat, "2,4", false, false, true, output, false, "00ff00"});
    ASSERT_EQ(messages->Errors.size(), 1u);
    EXPECT_TRUE(messages->Errors.front().contains("--cropped-frames")) << messages->Errors.front().toStdString();
    messages->Errors.clear();
    Build({flat, "2,4", false, false, true, output, true, "00ff00"});
    ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    const velmora::LoadedAnimation built = Loaded(PathOf(output));
    ASSERT_EQ(built.FrameCount, 6);
    EXPECT_EQ(built.BinPalette.size(), 1u);
    EXPECT_EQ(built.DrawFrames[0].Width, 2);
    EXPECT_EQ(built.DrawFrames[0].InitCoordsX, -1);
}

struct InputCase {
    std::string Name;
    velmora::ActionOutputKind Kind;
    QString Exported;
    bool DropJson;  // a frames folder without the JSON beside it
    QString Anchor;
};

// Each input an author hands back builds an action that opens in its own library at
// once, showing the first frame as the original shows it, and the status bar says what
// was written and how the colours came through.
TEST_F(ActionBuildTest, BuildsEachInputAndOpensTheBuiltAction) {
    const std::vector<InputCase> cases = {
        {"sheet", velmora::ActionOutputKind::SpriteSheet, "000400_04_sheet.png", false, {}},
        {"frames folder", velmora::ActionOutputKind::PngFrames, "000400_04_frames", false, {}},
        {"frames folder with an anchor", velmora::ActionOutputKind::PngFrames, "000400_04_bare", true, "6,5"},
    };
    const velmora::LoadedAnimation original = Loaded(LibraryPath("000400/04.bin"));
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString input = Exported(c.Kind, c.Exported);
        if (c.DropJson) {
            for (const QString& json : QDir(input).entryList({"*.json"}, QDir::Files)) {
                ASSERT_TRUE(QDir(input).remove(json));
            }
        }
        const QString output = temp.filePath(QString::fromStdString("overlay-" + std::to_string(&c - cases.data())) + "/000400/04.bin");
        Build({input, c.Anchor, false, false, false, output, false, {}});
        ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();

        const velmora::LoadedAnimation built = Loaded(PathOf(output));
        EXPECT_EQ(built.FrameCount, original.FrameCount);
        EXPECT_EQ(QDir::fromNativeSeparators(Find<QLineEdit>("libraryField")->text()), QFileInfo(output).absoluteDir().absolutePath().section('/', 0, -2));
        const QModelIndex selected = Tree()->SelectedRow();
        ASSERT_TRUE(selected.isValid());
        EXPECT_EQ(Text(selected), "0");
        EXPECT_EQ(Text(selected.parent()), "04.bin");
        velmora::RenderSettings shown;
        shown.NormalColor = 235;
        const velmora::FrameView expected = velmora::RenderFrameView(original, 0, shown);
        EXPECT_EQ(View("frameView")->Bitmap().Pixels, expected.Frame.Pixels);
        // Without the JSON the canvas is the smallest that holds the frames, not the original's.
        if (!c.DropJson) {
            EXPECT_EQ(View("canvasView")->Bitmap().Pixels, expected.Canvas.Pixels);
        }
        EXPECT_TRUE(StatusText().startsWith("Built " + QDir::toNativeSeparators(output))) << StatusText().toStdString();
        EXPECT_TRUE(StatusText().endsWith(": 10 frames, 10 colours, kept exactly Open folder")) << StatusText().toStdString();
        EXPECT_TRUE(Find<QLabel>("statusMessage")->text().contains(QUrl::fromLocalFile(QFileInfo(output).absolutePath()).toString()));
    }
}

// A build written outside a library's layout is shown alone: its frames beside the
// tree, the library loaded before left as it was.
TEST_F(ActionBuildTest, AFileOutsideALibraryIsShownAlone) {
    const QString input = Exported(velmora::ActionOutputKind::SpriteSheet, "000400_04_sheet.png");
    const QString output = temp.filePath("loose/creature.bin");
    Build({input, {}, false, false, false, output, false, {}});
    ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    EXPECT_EQ(Find<QLineEdit>("libraryField")->text(), rootText);
    EXPECT_EQ(FramesListed(), 10);
    EXPECT_FALSE(View("frameView")->Bitmap().Empty());
    EXPECT_TRUE(StatusText().startsWith("Built ")) << StatusText().toStdString();
}

// Nothing is written where the build must not write or cannot read; the error names the
// cause and the status bar says nothing was written.
TEST_F(ActionBuildTest, RefusesWhatItMustNotWrite) {
    const QString sheet = Exported(velmora::ActionOutputKind::SpriteSheet, "000400_04_sheet.png");
    const QString bare = Exported(velmora::ActionOutputKind::PngFrames, "bare_frames");
    for (const QString& json : QDir(bare).entryList({"*.json"}, QDir::Files)) ASSERT_TRUE(QDir(bare).remove(json));
    const QString flat = WriteFlattenedFrames("flat");
    const std::vector<std::uint8_t> libraryFile = ReadFileBytes(LibraryPath("000400/04.bin"));
    struct Case {
        std::string Name;
        ActionBuildRequest Request;
        QString Cause;
        QString Output;
    };
    const std::vector<Case> cases = {
        {"into the loaded library", {sheet, {}, false, false, false, rootText + "/000400/04.bin", false, {}}, "Cannot write", {}},
        {"a new action inside the loaded library", {sheet, {}, false, false, false, rootText + "/000401/00.bin", false, {}}, "Cannot write",
         rootText + "/000401/00.bin"},
        {"over the input", {sheet, {}, false, false, false, sheet, false, {}}, "Cannot write", {}},
        {"frames without their anchor", {bare, {}, false, false, false, temp.filePath("out/000400/04.bin"), false, {}}, "anchor",
         temp.filePath("out/000400/04.bin")},
        {"an anchor that is no point", {sheet, "6;5", false, false, false, temp.filePath("out2/000400/04.bin"), false, {}}, "6;5",
         temp.filePath("out2/000400/04.bin")},
        {"an input that is not there", {temp.filePath("none.json"), {}, false, false, false, temp.filePath("out3/a.bin"), false, {}},
         "none.json", temp.filePath("out3/a.bin")},
        {"pictures flattened onto a colour", {flat, "2,4", false, false, false, temp.filePath("out4/a.bin"), false, {}},
         "(--key-color RRGGBB)", temp.filePath("out4/a.bin")},
        {"a key colour that is no colour", {flat, "2,4", false, false, false, temp.filePath("out5/a.bin"), false, "green"},
         "green", temp.filePath("out5/a.bin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        messages->Errors.clear();
        const std::vector<std::uint8_t> sheetJson = ReadFileBytes(PathOf(sheet));
        Build(c.Request);
        ASSERT_EQ(messages->Errors.size(), 1u);
        EXPECT_TRUE(messages->Errors.front().contains(c.Cause)) << messages->Errors.front().toStdString();
        EXPECT_EQ(StatusText(), "The build failed: nothing was written.");
        EXPECT_EQ(ReadFileBytes(LibraryPath("000400/04.bin")), libraryFile);
        EXPECT_EQ(ReadFileBytes(PathOf(sheet)), sheetJson);
        if (!c.Output.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.Output));
        }
    }
}

// The dialog starts from the last build and suggests an output named for the input's
// action, a body folder of its own, and asks for the anchor only where the input gives none.
TEST_F(ActionBuildTest, DialogSuggestsTheOutputAndAsksForTheAnchorWhereNeeded) {
    const QString sheet = Exported(velmora::ActionOutputKind::SpriteSheet, "000400_04_sheet.png");
    const QString frames = Exported(velmora::ActionOutputKind::PngFrames, "000400_04_frames");
    const QString bare = Exported(velmora::ActionOutputKind::PngFrames, "creature");
    for (const QString& json : QDir(bare).entryList({"*.json"}, QDir::Files)) ASSERT_TRUE(QDir(bare).remove(json));
    struct Case {
        QString Input;
        QString Output;
        bool AnchorNeeded;
    };
    // Renamed by the user: the JSON still names the body and the action.
    const QString renamedSheet = temp.filePath("authoring/walk.json");
    ASSERT_TRUE(QFile::copy(sheet, renamedSheet));
    const QString renamedFrames = Exported(velmora::ActionOutputKind::PngFrames, "walk");
    const QString into = temp.filePath("into");
    const std::vector<Case> cases = {
        {sheet, into + "/000400/04.bin", false},
        {frames, into + "/000400/04.bin", false},
        {bare, into + "/creature.bin", true},
        {renamedSheet, into + "/000400/04.bin", false},
        {renamedFrames, into + "/000400/04.bin", false},
    };
    ActionBuildDialog dialog({{}, "3,4", true, false, true, {}, true, "00FF00"}, into);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Input.toStdString());
        dialog.SetInput(c.Input);
        EXPECT_EQ(QDir::fromNativeSeparators(dialog.Request().Output), c.Output);
        EXPECT_EQ(dialog.findChild<QLabel*>("lblBuildAnchorNote")->text().startsWith("Needed"), c.AnchorNeeded);
        EXPECT_EQ(dialog.Request().Anchor, "3,4");
        EXPECT_TRUE(dialog.Request().Edges);
        EXPECT_TRUE(dialog.Request().AllowPartialDirections);
        EXPECT_TRUE(dialog.Request().CroppedFrames);
        EXPECT_EQ(dialog.Request().KeyColour, "00FF00");
    }
    // An output the user typed stays when the input changes.
    auto* output = dialog.findChild<QLineEdit*>("edtBuildOutput");
    output->setText("/chosen/a.bin");
    emit output->textEdited(output->text());
    dialog.SetInput(sheet);
    EXPECT_EQ(dialog.Request().Output, "/chosen/a.bin");
    // The note shows its placeholders as typed, not as markup.
    bool noteShown = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        noteShown = noteShown || (label->text().startsWith("Kept as <body>/<action>.bin") && label->textFormat() == Qt::PlainText);
    EXPECT_TRUE(noteShown);
}

// A mistake the dialog can show where it is keeps the dialog open with the field marked;
// mended, the dialog closes with the request.
TEST_F(ActionBuildTest, DialogStaysOpenWithTheFieldMarkedForAFixableMistake) {
    const QString sheet = Exported(velmora::ActionOutputKind::SpriteSheet, "000400_04_sheet.png");
    ActionBuildDialog dialog({sheet, "6;5", false, false, false, {}, false, {}}, temp.filePath("into"));
    dialog.show();
    auto* input = dialog.findChild<QLineEdit*>("edtBuildInput");
    auto* anchor = dialog.findChild<QLineEdit*>("edtBuildAnchor");
    auto* output = dialog.findChild<QLineEdit*>("edtBuildOutput");
    auto* keyColour = dialog.findChild<QLineEdit*>("edtBuildKeyColour");
    auto* error = dialog.findChild<QLabel*>("lblBuildError");
    struct Case {
        const char* Name;
        std::function<void()> Mistake;
        QLineEdit* Marked;
        QString Said;
    };
    const std::vector<Case> cases = {
        {"an anchor that is no point", [] {}, anchor, "6;5"},
        {"an input that is not there", [&] { input->setText(temp.filePath("none.json")); }, input, "none.json"},
        {"no output", [&] {
             input->setText(sheet);
             output->setText("");
             emit output->textEdited("");
         }, output, "BIN file"},
        {"a key colour that is no colour", [&] {
             output->setText(temp.filePath("into/000400/04.bin"));
             emit output->textEdited(output->text());
             keyColour->setText("00GG00");
         }, keyColour, "00GG00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Mistake();
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(c.Marked->styleSheet().isEmpty());
        EXPECT_TRUE(error->text().contains(c.Said)) << error->text().toStdString();
        if (c.Marked == anchor) {
            anchor->setText("6,5");
            emit anchor->textEdited("6,5");
            EXPECT_TRUE(anchor->styleSheet().isEmpty()) << "the mark goes with the edit";
            EXPECT_TRUE(error->text().isEmpty());
        }
    }
    keyColour->setText("00ff00");
    emit keyColour->textEdited(keyColour->text());
    EXPECT_TRUE(keyColour->styleSheet().isEmpty()) << "the mark goes with the edit";
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Request().Anchor, "6,5");
    EXPECT_EQ(dialog.Request().KeyColour, "00ff00");
}

// The next build starts from the last one's choices, its output suggested beside the
// last output's body folder.
TEST_F(ActionBuildTest, RemembersTheLastBuild) {
    const QString sheet = Exported(velmora::ActionOutputKind::SpriteSheet, "000400_04_sheet.png");
    Build({sheet, {}, true, true, false, temp.filePath("mods/000400/04.bin"), false, {}});
    EXPECT_EQ(askedFolder, exeFolder + "/build");
    Build({sheet, {}, false, false, false, temp.filePath("mods/000400/05.bin"), false, {}});
    EXPECT_EQ(QDir::fromNativeSeparators(askedFolder), temp.filePath("mods"));
    EXPECT_TRUE(askedLast.Edges);
    EXPECT_TRUE(askedLast.Dither);
    EXPECT_EQ(askedLast.Output, temp.filePath("mods/000400/04.bin"));
}

// A name that starts as the exports name an action gives the body and the action by the
// scan's rule, and the output is named as the library names them, so that the scan reads
// what the build writes.
TEST(SuggestedBuildOutput, ReadsTheActionFromTheNameAsTheScanReadsABody) {
    const QString into = QStringLiteral("/into");
    const struct {
        const char* Input;
        const char* Output;
    } cases[] = {
        {"/nowhere/000400_04_sheet.png", "/into/000400/04.bin"},
        {"/nowhere/000400_04_d0_00.png", "/into/000400/04.bin"},
        {"/nowhere/400_4.png", "/into/000400/04.bin"},  // once "400/4.bin", whose "4." stops a scan
        {"/nowhere/+100_4_sheet.png", "/into/000100/04.bin"},
        {"/nowhere/400_04x.png", "/into/400_04x.bin"},
        {"/nowhere/ 400_4.png", "/into/ 400_4.bin"},
        {"/nowhere/-5_4.png", "/into/-5_4.bin"},
        {"/nowhere/99999999999_4.png", "/into/99999999999_4.bin"},
        {"/nowhere/400.png", "/into/400.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QDir::fromNativeSeparators(SuggestedBuildOutput(QString::fromUtf8(c.Input), into)), QString::fromUtf8(c.Output))
            << c.Input;
}

// Where the next build is suggested: a body folder the scan takes is one here too.
TEST(InLibraryLayout, TakesTheBodyFoldersTheScanTakes) {
    EXPECT_TRUE(InLibraryLayout(QStringLiteral("/lib/000400/04.bin")));
    EXPECT_TRUE(InLibraryLayout(QStringLiteral("/lib/+400/04.BIN")));
    EXPECT_FALSE(InLibraryLayout(QStringLiteral("/lib/ 400/04.bin")));
    EXPECT_FALSE(InLibraryLayout(QStringLiteral("/lib/400/04.png")));
    EXPECT_FALSE(InLibraryLayout(QStringLiteral("/lib/400/walk.bin")));
}

}  // namespace
