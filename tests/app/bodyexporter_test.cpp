// The body exports on their own, with a document and no window: the choice of "Export
// bodies..." guarded and remembered, a cancelled export ending with what it left, and
// the last frame of a one-body export left in the document without an action key.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>

#include "bodyexporter.h"
#include "core/library/animationsource.h"
#include "document.h"
#include "heldpool.h"
#include "job.h"
#include "pathtext.h"
#include "support/exportlibrary.h"

namespace {

namespace fs = std::filesystem;

// Runs a BodyExporter against a small library written to a temporary folder, with a chooser
// function in place of the dialog. SetUp writes and scans two bodies and hands them to the
// document; a test then picks a choice through Chosen or starts an export directly. An export's
// result arrives through Finished into ended, so a test calls WaitIdle before it reads ended. The
// chooser records in offered what the exporter proposed, which is how remembered choices are
// checked.
class BodyExporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        for (const char* body : {"000400", "000401"}) velmora::exporttest::WriteAction(root, body, 0, 6);
        auto source = velmora::OpenAnimationSource(root);
        velmora::AnimIndex index;
        // The scan comes before the moves below, because source and index belong to the document
        // afterwards.
        ASSERT_TRUE(source->Scan(index).Completed);
        document.SetLibrary(std::move(source), std::move(index));
        // Connected without a context object, the lambda runs directly inside the emission, so
        // ended is set before the emitting code goes on.
        QObject::connect(&exporter, &BodyExporter::Finished, [this](const BodyExporter::Ended& e) { ended = e; });
    }
    BodyExporter::Input Input() const { return {.Root = root, .Settings = {}, .Outputs = Folder("exe/")}; }
    QString Folder(const char* name) const { return temp.filePath(QLatin1String(name)); }
    // Pumps this thread's events until the exporter is idle, for at most 30 seconds so that a
    // stuck export fails instead of hanging. The assertion leaves just this helper, so the caller
    // goes on and has to check ended itself.
    void WaitIdle() {
        QElapsedTimer clock;
        clock.start();
        while (exporter.Running() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(exporter.Running());
    }
    // Answers "Export bodies..." with `answer`, noting what it was offered.
    void Answer(std::optional<BodiesExportChoice> answer) {
        // answer is captured by copy because the chooser outlives this call.
        exporter.SetChooser([this, answer](const QStringList&, int, const BodiesExportChoice& last) {
            offered = last;
            return answer;
        });
    }

    // Declared first because root is built from it; members are destroyed in reverse order, so the
    // folder outlives the document and the exporter.
    QTemporaryDir temp;
    fs::path root = fs::path(temp.filePath("library").toStdString());
    Document document;
    QWidget parent;
    // Built from document and parent, so both have to stay declared above it.
    BodyExporter exporter{document, &parent};
    std::optional<BodyExporter::Ended> ended;
    BodiesExportChoice offered;

    // What the exporter hands on when asked (nothing: the user cancelled).
    std::optional<BodiesExportChoice> Chosen(const QStringList& selected = {}) {
        // The callback writes to this local by reference, so Choose has to hand the choice on
        // before it returns; a cancel leaves the optional empty.
        std::optional<BodiesExportChoice> chosen;
        exporter.Choose(Folder("exe/"), selected, 2, [&chosen](const BodiesExportChoice& choice) { chosen = choice; });
        return chosen;
    }
};

TEST_F(BodyExporterTest, TheChoiceIsGuardedAndRememberedAcrossRuns) {
    const QString out = Folder("out");
    Answer(BodiesExportChoice{false, velmora::ExportKind::PlainBmp, out, 3});
    ASSERT_TRUE(Chosen());
    EXPECT_EQ(offered.Folder, Folder("exe/export")) << "the first run offers the folder beside the executable";

    // The library itself, a body folder in it and a folder that does not exist yet must all be
    // refused.
    for (const fs::path& inside : {root, root / "000400", root / "new"}) {
        SCOPED_TRACE(inside.string());
        Answer(BodiesExportChoice{true, velmora::ExportKind::MulPatcher, QString::fromStdString(inside.string()), 1});
        // The try spans choosing and exporting, so the refusal may come from either; reaching
        // ADD_FAILURE means that neither threw.
        try {
            const std::optional<BodiesExportChoice> choice = Chosen({"000400"});
            ASSERT_TRUE(choice);
            exporter.ExportBodies(Input(), *choice, {"000400"}, {"000400"});
            ADD_FAILURE() << "the library was accepted as the output";
        } catch (const velmora::Error& error) {
            EXPECT_EQ(error.Code(), velmora::ErrorCode::GuardRefused);
        }
    }
    // Cancelling shows what is remembered without changing it: here root/new, the last of the
    // three refused folders.
    Answer(std::nullopt);
    EXPECT_FALSE(Chosen());
    EXPECT_EQ(offered.Folder, QString::fromStdString((root / "new").string())) << "a refused choice comes back to be corrected";

    Answer(BodiesExportChoice{false, velmora::ExportKind::PlainBmp, out, 3});
    ASSERT_TRUE(Chosen());
    Answer(std::nullopt);  // cancelled: the last choice stays
    EXPECT_FALSE(Chosen());
    EXPECT_EQ(offered.Folder, out);
    EXPECT_EQ(offered.Kind, velmora::ExportKind::PlainBmp);

    // An INI file in the temporary folder keeps the user's own settings out of the test; next is a
    // fresh exporter, so the choice reaches it through this store.
    QSettings store(temp.filePath("settings.ini"), QSettings::IniFormat);
    exporter.Store(store);
    BodyExporter next(document, &parent);
    next.Restore(store);
    next.SetChooser([this](const QStringList&, int, const BodiesExportChoice& last) {
        offered = last;
        return std::optional<BodiesExportChoice>();
    });
    next.Choose(Folder("exe/"), {}, 2, [](const BodiesExportChoice&) {});
    EXPECT_EQ(offered.Folder, out);
    EXPECT_EQ(offered.Kind, velmora::ExportKind::PlainBmp);
}

// Cancelled before the first body began: the export ends, says so and wrote nothing.
TEST_F(BodyExporterTest, ACancelledExportEndsWithWhatItLeft) {
    const QString out = Folder("out");
    {
        // The block matters: the job is started and cancelled while pool lives, and pool is gone
        // before WaitIdle needs the job to end.
        HeldPool pool;
        exporter.ExportBodies(Input(), {false, velmora::ExportKind::PlainBmp, out, 2}, {}, {"000400", "000401"});
        exporter.ExportJob()->Cancel();
    }
    WaitIdle();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->OneBody);
    EXPECT_TRUE(ended->Status.startsWith("Export cancelled: ")) << ended->Status.toStdString();
    EXPECT_TRUE(ended->BodyErrors.empty());
    EXPECT_TRUE(velmora::exporttest::FileNames(fs::path(out.toStdString()) / "000400").empty());
}

TEST_F(BodyExporterTest, AOneBodyExportLeavesItsLastFrameInTheDocumentWithoutAKey) {
    // Puts another body's action on record first, so that the empty key at the end shows that the
    // export cleared it.
    ASSERT_EQ(document.LoadAction("000401", "00.bin").Status, velmora::LoadStatus::Loaded);
    exporter.ExportBody(Input(), "000400", velmora::ExportKind::PlainBmp, {});
    WaitIdle();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->OneBody);
    EXPECT_FALSE(ended->Failure);
    ASSERT_TRUE(ended->LastView);
    EXPECT_GE(ended->LastIndex, 0);
    EXPECT_TRUE(document.ActionKey().isEmpty()) << "the next frame chosen loads its own action";
    EXPECT_TRUE(document.HasAction());
    EXPECT_EQ(document.FrameIndex(), ended->LastIndex);
    EXPECT_EQ(document.Animation().FrameCount, 6);
    // The folder follows from Outputs in Input: exe/ plus export and the body's name, written with
    // native separators.
    EXPECT_EQ(ended->Folder, QDir::toNativeSeparators(Folder("exe/export/000400")));
    EXPECT_TRUE(ended->Status.startsWith("Exported ")) << ended->Status.toStdString();
}

}  // namespace
