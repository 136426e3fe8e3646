// The status bar's where-you-are fields and the items that depend on them, without a
// window: they follow the document (folder, palette, where the user is; exports
// offered), its model's animation type and the zoom, and leave the items alone while a
// job holds them.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <fstream>
#include <functional>

#include "core/format/binwriter.h"
#include "core/render/zoom.h"
#include "core/library/animationsource.h"
#include "document.h"
#include "frameviewwidgets.h"
#include "shownnames.h"
#include "statusfields.h"
#include "viewoptions.h"
#include "window_fixture.h"

namespace {

// Checks StatusFields against a Document, ViewOptions and the picture views, with no main window.
// FollowingFields owns bare labels and actions and hands them over; Follow then ties the fields to
// the document, the options and the canvas, and from there on a test changes those and reads label
// texts and enabled states. One test walks from an empty folder through a body, an action and its
// frames to the zoom; the other covers the palette and the time a job holds the items.
struct FollowingFields {
    QWidget Parent;
    QLabel* Folder = new QLabel(&Parent);
    QLabel* Body = new QLabel(&Parent);
    QLabel* Action = new QLabel(&Parent);
    QLabel* Frame = new QLabel(&Parent);
    QLabel* Zoom = new QLabel(&Parent);
    QAction* ExportAction = new QAction(&Parent);
    QAction* ExportBodies = new QAction(&Parent);
    QAction* ResetPalette = new QAction(&Parent);
    FrameViewWidgets Pictures;
    Document Doc;
    ViewOptions Options;
    // Declared last, so it is built after the labels, actions, document and views it works with
    // and destroyed before them.
    StatusFields Fields{{Folder, Body, Action, Frame, Zoom}, {ExportAction, ExportBodies, ResetPalette}, &Parent};

    FollowingFields() { Fields.Follow({.Doc = &Doc, .Options = &Options, .Canvas = Pictures.Canvas, .Views = &Pictures.Views}); }

    void ExpectItems(bool exportAction, bool exportBodies, bool resetPalette) const {
        EXPECT_EQ(ExportAction->isEnabled(), exportAction);
        EXPECT_EQ(ExportBodies->isEnabled(), exportBodies);
        EXPECT_EQ(ResetPalette->isEnabled(), resetPalette);
    }
};

TEST(StatusFieldsTest, TheFieldsFollowTheLibraryTheSelectionTheTypeAndTheZoom) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    FollowingFields f;
    EXPECT_EQ(f.Zoom->text(), "zoom 1x");
    for (const QLabel* field : {f.Folder, f.Body, f.Action, f.Frame}) EXPECT_TRUE(field->text().isEmpty());
    f.ExpectItems(false, false, false);

    const std::filesystem::path root(temp.path().toStdString());
    f.Doc.SetLibrary(velmora::OpenAnimationSource(root), {});
    EXPECT_EQ(f.Folder->text(), ShownPath(root));
    f.ExpectItems(false, false, false);  // no bodies to export yet
    // The listing is made by hand: only 04.bin gets a file below, so opening 99.bin later fails.
    const std::vector<velmora::TreeNode> bodies = {{"000400", {{"04.bin", {}}, {"99.bin", {}}}}, {"000401", {}}};
    f.Doc.ListBodies(bodies);
    f.ExpectItems(false, true, false);
    ASSERT_TRUE(std::filesystem::create_directory(root / "000400"));
    const std::vector<std::uint8_t> action = SolidLayout(50, 2, 2, 1).Bytes();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // step opens it.
    std::ofstream(root / "000400" / "04.bin", std::ios::binary).write(reinterpret_cast<const char*>(action.data()), std::streamsize(action.size()));

    const struct {
        const char* Name;
        // Steps build on each other, so their order matters: the second opens 04.bin, the third
        // shows its frame 12, and the fourth changes the action's name through the type alone.
        std::function<void()> Do;
        const char* Body;
        const char* Action;
        const char* Frame;
        bool ExportAction;
    } steps[] = {
        {"a body", [&f] { f.Doc.ChooseBody("000400"); }, "body 000400", "", "", false},
        {"an action that opens, its frames listed", [&f] { f.Doc.OpenAction("000400", "04.bin"); }, "body 000400",
         "04.bin \u2014 Attack 1", "", true},
        {"one of its frames", [&f] { f.Doc.ShowFrame(12); }, "body 000400", "04.bin \u2014 Attack 1",
         "frame 12 of 50 (direction 1, 3 of 10)", true},
        {"another animation type", [&f] { f.Doc.Model().SetAnimationType(velmora::AnimationType::Animal); }, "body 000400",
         "04.bin \u2014 Alert", "frame 12 of 50 (direction 1, 3 of 10)", true},
        {"an action no table names, not there to open", [&f] { f.Doc.OpenAction("000400", "99.bin"); }, "body 000400", "99.bin", "",
         false},
        {"nothing", [&f, &bodies] { f.Doc.ListBodies(bodies); }, "", "", "", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Do();
        EXPECT_EQ(f.Body->text(), QString::fromUtf8(step.Body));
        EXPECT_EQ(f.Action->text(), QString::fromUtf8(step.Action));
        EXPECT_EQ(f.Frame->text(), QString::fromUtf8(step.Frame));
        // Parent is never shown, so isVisible would be false for each label; isVisibleTo asks
        // whether the label would appear if Parent did.
        for (const QLabel* field : {f.Body, f.Action, f.Frame}) EXPECT_EQ(field->isVisibleTo(&f.Parent), !field->text().isEmpty());
        f.ExpectItems(step.ExportAction, true, false);
    }

    f.Options.SetZoom({false, 4});
    EXPECT_EQ(f.Zoom->text(), "zoom 4x");
    f.Options.SetZoom({true, 4});
    EXPECT_TRUE(f.Zoom->text().startsWith("zoom fit (")) << f.Zoom->text().toStdString();

    // A fitted picture's scale follows the view's size, and so does the field.
    velmora::Bitmap32 picture{.Width = 40, .Height = 40, .Pixels = std::vector<velmora::Rgba32>(1600, 0xFF102030u)};
    f.Pictures.Canvas->SetZoom({true, 4});
    f.Pictures.Canvas->SetBitmap(picture);
    // A hidden widget gets its resize event only once it is shown, so without this the two sizes
    // below would not reach the view.
    f.Pictures.Parent.show();
    f.Pictures.Canvas->resize(90, 90);
    // The picture is 40 pixels square and grows by whole steps: at most 90 / 40 = 2x here, at most
    // 300 / 40 = 7x after the second resize.
    const QString smaller = f.Zoom->text();
    f.Pictures.Canvas->resize(300, 300);
    EXPECT_NE(f.Zoom->text(), smaller);
    EXPECT_EQ(f.Zoom->text(), QStringLiteral("zoom ") + QString::fromStdString(velmora::ZoomText({true, 4}, f.Pictures.Canvas->Scale())));
}

TEST(StatusFieldsTest, ResetPaletteFollowsTheDocumentAndAHeldJobKeepsTheItemsAsTheyWere) {
    FollowingFields f;
    velmora::LoadedAnimation animation;
    const std::vector<std::uint8_t> bytes = SolidLayout(5, 4, 3, 1).Bytes();
    ASSERT_EQ(velmora::ParseBinFile(bytes, animation).Status, velmora::LoadStatus::Loaded);
    // Hands over a parsed animation directly, without a library, so both export items stay off and
    // ResetPalette alone changes.
    f.Doc.TakeAnimation(std::move(animation), 0);
    f.ExpectItems(false, false, false);
    f.Doc.DarkenPalette();
    f.ExpectItems(false, false, true);
    f.Doc.ResetPalette();
    f.ExpectItems(false, false, false);

    // A job disables every item and gives them back as they were; the fields go on.
    f.Fields.HoldItems(true);
    // The test plays the job's part and turns the item off; without the hold, darkening the
    // palette would turn it on again.
    f.ResetPalette->setEnabled(false);
    f.Doc.DarkenPalette();
    f.Options.SetZoom({false, 2});
    EXPECT_EQ(f.Zoom->text(), "zoom 2x");
    EXPECT_FALSE(f.ResetPalette->isEnabled());
    f.Fields.HoldItems(false);
    // Release goes by the document as it is now: ResetPalette was off before the hold, and is on
    // because the palette was darkened meanwhile.
    f.ExpectItems(false, false, true);
}

}  // namespace
