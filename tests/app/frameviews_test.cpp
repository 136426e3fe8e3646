// The views of one frame follow the document on their own: a frame the document moves
// to is drawn into every view, and what drawing it came to (a canvas note, a refused
// canvas) is told by signal, without a window between them.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "core/base/filewrite.h"
#include "core/format/binwriter.h"
#include "core/render/frameview.h"
#include "directionsview.h"
#include "document.h"
#include "filmstrip.h"
#include "frameviews.h"
#include "frameviewwidgets.h"
#include "imageview.h"
#include "window_fixture.h"

namespace {

struct FollowingViews : FrameViewWidgets {
    Document Doc;

    FollowingViews() { Views.Follow(Doc); }

    // Loads `layout` as a file would be, into the document.
    void Take(const velmora::BinFileContents& layout, const QTemporaryDir& temp) {
        const std::filesystem::path file = std::filesystem::path(temp.path().toStdString()) / "04.bin";
        const std::vector<std::uint8_t> bytes = velmora::BuildBinFile(layout);
        velmora::WriteFileBytes(file, std::string(bytes.begin(), bytes.end()));
        velmora::LoadedAnimation animation;
        ASSERT_EQ(velmora::LoadAction(file, animation).Status, velmora::LoadStatus::Loaded);
        Doc.TakeAnimation(std::move(animation), 0);
    }
};

TEST(FrameViewsFollowTheDocument, AFrameTheDocumentMovesToIsDrawnIntoEveryView) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    FollowingViews views;
    views.Take(SolidLayout(10, 4, 3, 1), temp);
    // Taking an animation draws nothing: an export's end shows its own last frame.
    EXPECT_TRUE(views.Frame->Bitmap().Empty());

    QSignalSpy shown(&views.Views, &FrameViews::Shown);
    QSignalSpy noted(&views.Views, &FrameViews::CanvasNoted);
    for (const std::int32_t index : {3, 7, 3}) {
        views.Doc.SetFrameIndex(index);
        const velmora::FrameView expected = velmora::RenderFrameView(views.Doc.Animation(), index, views.Doc.Settings());
        EXPECT_EQ(views.Frame->Bitmap().Pixels, expected.Frame.Pixels) << index;
        EXPECT_EQ(views.Canvas->Bitmap().Pixels, expected.Canvas.Pixels) << index;
        EXPECT_EQ(views.Lines->toPlainText().split('\n').first().toStdString(), expected.InfoLines.front()) << index;
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.takeLast().at(0).toInt(), index);
    }
    EXPECT_TRUE(noted.isEmpty());
}

TEST(FrameViewsFollowTheDocument, ACanvasOverTheLimitsIsNotedAndTheFrameStillShows) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    FollowingViews views;
    auto layout = SolidLayout(1, 4, 2, 7);
    layout.MainInitX = -32768;
    layout.MainInitY = -32768;
    layout.MainEndX = 32767;
    layout.MainEndY = 32767;
    views.Take(layout, temp);

    QSignalSpy noted(&views.Views, &FrameViews::CanvasNoted);
    int failures = 0;
    QObject::connect(&views.Views, &FrameViews::DrawFailed, [&failures](const velmora::Error&) { ++failures; });
    views.Doc.SetFrameIndex(0);
    ASSERT_EQ(noted.size(), 1);
    EXPECT_TRUE(noted.first().at(0).toString().startsWith("No canvas for this frame: Picture is too large")) << noted.first().at(0).toString().toStdString();
    EXPECT_EQ(views.Frame->Bitmap().Width, 4);
    EXPECT_TRUE(views.Canvas->Bitmap().Empty());
    EXPECT_EQ(failures, 0);
}

}  // namespace
