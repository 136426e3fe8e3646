// The scan job on its own, with a document and no window: what a completed, a failing
// and a stopped scan leave in the document and tell the window, and a failure after the
// scan's end that still reaches the window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <optional>

#include "core/format/binwriter.h"
#include "document.h"
#include "heldpool.h"
#include "job.h"
#include "libraryloader.h"
#include "support/exportlibrary.h"

namespace {

namespace fs = std::filesystem;

class LibraryLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        QObject::connect(&loader, &LibraryLoader::Finished, [this](const LibraryLoader::Outcome& o) { outcome = o; });
        QObject::connect(&loader, &LibraryLoader::Failed, [this](const velmora::Error& e) { failure = e; });
    }
    fs::path Root(const char* name) const { return fs::path(temp.filePath(QLatin1String(name)).toStdString()); }
    // Runs a scan of `root` to its end; `then` runs after a completed one.
    void Scan(const fs::path& root, std::function<void()> then = {}) {
        outcome.reset();
        failure.reset();
        loader.Start(root, std::move(then));
        WaitIdle();
    }
    void WaitIdle() {
        QElapsedTimer clock;
        clock.start();
        while (loader.Running() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(loader.Running());
    }
    // A library loaded with an action open in the document, as the window leaves it.
    void LoadWithActionOpen(const fs::path& root) {
        velmora::exporttest::WriteAction(root, "000400", 4, 10);
        Scan(root);
        ASSERT_TRUE(document.LibraryLoaded());
        ASSERT_EQ(document.LoadAction("000400", "04.bin").Status, velmora::LoadStatus::Loaded);
        document.SetFrameIndex(3);
    }

    QTemporaryDir temp;
    Document document;
    LibraryLoader loader{document, nullptr};
    std::optional<LibraryLoader::Outcome> outcome;
    std::optional<velmora::Error> failure;
};

TEST_F(LibraryLoaderTest, ACompletedScanGivesTheDocumentItsLibraryAndTheWindowItsTexts) {
    struct Case {
        const char* Name;
        std::vector<const char*> Bodies;
        QString Status;
        QString Placeholder;
    };
    const Case cases[] = {
        {"none", {}, "Library loaded: 0 bodies", "No bodies in this library: open another folder."},
        {"one", {"000400"}, "Library loaded: 1 body", "Open a body and click an action"},
        {"two", {"000400", "000100"}, "Library loaded: 2 bodies", "Open a body and click an action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path root = Root(c.Name);
        fs::create_directories(root);
        for (const char* body : c.Bodies) velmora::exporttest::WriteAction(root, body, 4, 2);
        bool thenRan = false;
        Scan(root, [this, &thenRan, root] {
            thenRan = true;
            EXPECT_EQ(document.LibraryRoot(), root) << "then runs once the document has the library";
        });
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(thenRan);
        EXPECT_FALSE(failure);
        EXPECT_FALSE(outcome->Failure);
        EXPECT_FALSE(outcome->Stopped);
        EXPECT_EQ(outcome->Status, c.Status);
        EXPECT_EQ(outcome->Placeholder, c.Placeholder);
        EXPECT_EQ(outcome->Roots.size(), c.Bodies.size());
        EXPECT_FALSE(outcome->Log.isEmpty());
        EXPECT_TRUE(document.LibraryLoaded());
        EXPECT_EQ(document.LibraryRoot(), root);
        EXPECT_EQ(document.Index().Present(400, 4), !c.Bodies.empty());
        EXPECT_TRUE(document.ActionKey().isEmpty());
    }
}

TEST_F(LibraryLoaderTest, AFailingRootEmptiesTheDocumentAndNamesTheFile) {
    const fs::path root = Root("library");
    LoadWithActionOpen(root);
    velmora::exporttest::WriteAction(root, "000100", 1, 2);
    const fs::path bad = root / "000100" / "readme.txt";
    velmora::exporttest::ActionLayout(1, 1).Write(bad);
    bool thenRan = false;
    Scan(root, [&thenRan] { thenRan = true; });
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->Failure);
    EXPECT_FALSE(thenRan);
    EXPECT_FALSE(failure) << "a scan that stops on bad input ends normally";
    EXPECT_EQ(outcome->Failure->File(), bad);
    EXPECT_TRUE(QString::fromUtf8(outcome->Failure->what()).startsWith(QDir::toNativeSeparators(QString::fromStdString(bad.string())) + ": "))
        << outcome->Failure->what();
    EXPECT_EQ(outcome->Placeholder, "The library could not be loaded: see the log.");
    EXPECT_FALSE(document.LibraryLoaded());
    EXPECT_TRUE(document.LibraryRoot().empty());
    EXPECT_FALSE(document.HasAction());
    EXPECT_TRUE(document.ActionKey().isEmpty());
    EXPECT_THROW(document.Source(), velmora::Error) << "nothing is loaded from the old library either";
}

// Closing the window stops a scan: nothing of it is shown or said, and the library
// loaded before stays the document's.
TEST_F(LibraryLoaderTest, AStoppedScanIsDroppedQuietly) {
    const fs::path root = Root("library");
    LoadWithActionOpen(root);
    const fs::path other = Root("other");
    velmora::exporttest::WriteAction(other, "000100", 1, 2);
    bool thenRan = false;
    {
        HeldPool pool;
        outcome.reset();
        loader.Start(other, [&thenRan] { thenRan = true; });
        loader.ScanJob()->Cancel();  // before the scan can begin
    }
    WaitIdle();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->Stopped);
    EXPECT_FALSE(outcome->Failure);
    EXPECT_TRUE(outcome->Roots.empty());
    EXPECT_FALSE(thenRan);
    EXPECT_FALSE(failure);
    EXPECT_EQ(document.LibraryRoot(), root);
    EXPECT_FALSE(document.Index().Present(100, 1));
}

// What runs after the scan's end may throw: the window still hears of the end, with
// the Error, so it takes back what it put away for the scan.
TEST_F(LibraryLoaderTest, AFailureAfterTheEndIsToldAsFailed) {
    const fs::path root = Root("library");
    velmora::exporttest::WriteAction(root, "000400", 4, 2);
    Scan(root, [] { throw velmora::Error(velmora::ErrorCode::Missing, "gone: the action"); });
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Code(), velmora::ErrorCode::Missing);
    EXPECT_STREQ(failure->what(), "gone: the action");
    EXPECT_TRUE(document.LibraryLoaded()) << "the scan itself completed";
    EXPECT_FALSE(loader.Running());
}

}  // namespace
