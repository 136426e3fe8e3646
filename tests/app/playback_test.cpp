// Playing an action: frames advance on each tick of a fake clock, loop within the
// chosen direction, follow in the tree, and stop when another action opens or a file fails.
#include <QPushButton>
#include <QTest>

#include "window_fixture.h"
#include "support/handclock.h"

namespace {

using velmora::testsupport::HandClock;

class PlaybackTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteAction("000400", "04.bin", SolidLayout(10, 4, 3, 1));  // 2 frames per direction
        WriteAction("000400", "05.bin", SolidLayout(3, 4, 3, 2));
        LoadLibrary();
        auto fake = std::make_unique<HandClock>();
        clock = fake.get();
        window->SetFrameClock(std::move(fake));
    }
    int SelectedFrame() const {
        const QModelIndex row = Tree()->SelectedRow();
        return row.isValid() && row.parent().parent().isValid() ? Text(row).toInt() : -1;
    }
    std::vector<int> Play(int ticks) {
        std::vector<int> seen;
        for (int i = 0; i < ticks; ++i) {
            clock->Fire();
            seen.push_back(SelectedFrame());
            EXPECT_EQ(window->Doc().FrameIndex(), seen.back()) << "the views follow the tree";
        }
        return seen;
    }
    HandClock* clock = nullptr;
};

TEST_F(PlaybackTest, PlaysTheOpenedActionInOrderAndLoops) {
    ShowFrameOf("000400", "04.bin", 7);
    window->SetFramesPerSecond(25);
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(window->Playing());
    EXPECT_EQ(clock->interval, 40);
    EXPECT_EQ(Find<QPushButton>("btnPlay")->text(), "Pause");
    EXPECT_EQ(Play(5), (std::vector<int>{8, 9, 0, 1, 2}));
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, Expected("000400/04.bin", 2).Frame.Pixels);

    window->SetFramesPerSecond(60);
    EXPECT_EQ(clock->interval, 17);
    window->SetFramesPerSecond(0);
    EXPECT_EQ(clock->interval, 1000) << "no slower than 1 frame per second";

    Find<QPushButton>("btnPlay")->click();  // pause
    EXPECT_FALSE(window->Playing());
    EXPECT_FALSE(clock->running);
    QTest::keyClick(Tree(), Qt::Key_Down);  // stepping still works when paused
    EXPECT_EQ(SelectedFrame(), 3);
}

struct DirectionCase {
    int direction;
    int startFrame;
    std::vector<int> expected;
};

class PlaybackDirectionTest : public PlaybackTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(PlaybackDirectionTest, LoopsWithinTheChosenDirection) {
    ShowFrameOf("000400", "04.bin", GetParam().startFrame);
    window->SetPlayDirection(GetParam().direction);
    window->PlayPause();
    EXPECT_EQ(Play(int(GetParam().expected.size())), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Directions, PlaybackDirectionTest,
                         ::testing::Values(DirectionCase{0, 0, {1, 0, 1, 0}}, DirectionCase{2, 0, {4, 5, 4, 5}},
                                           DirectionCase{4, 9, {8, 9, 8}}, DirectionCase{-1, 8, {9, 0, 1}}));

TEST_F(PlaybackTest, StartingOnAnActionNodeShowsItsFirstFrameAtOnce) {
    Select(Node("000400", "04.bin"));
    window->SetPlayDirection(3);
    window->PlayPause();
    EXPECT_EQ(SelectedFrame(), 6);
    EXPECT_EQ(window->Doc().FrameIndex(), 6);
}

TEST_F(PlaybackTest, StopsWhenAnotherActionOpens) {
    ShowFrameOf("000400", "04.bin", 0);
    window->PlayPause();
    Play(2);
    Select(Node("000400", "05.bin"));
    EXPECT_FALSE(window->Playing());
    EXPECT_FALSE(clock->running);
    EXPECT_EQ(Find<QPushButton>("btnPlay")->text(), "Play");

    ShowFrameOf("000400", "05.bin", 0);
    window->PlayPause();
    Select(Node("000400", "04.bin", "3"));  // a frame of another action
    EXPECT_FALSE(window->Playing());
}

// Playback follows the document's opened action: an action chosen again after another
// is played from its first frame, and Space plays the opened action from the frame shown
// even while a body is selected; choosing a body while playing ends the play.
TEST_F(PlaybackTest, PlaysTheActionTheDocumentHasOpen) {
    ShowFrameOf("000400", "04.bin", 3);
    ShowFrameOf("000400", "05.bin", 1);
    Select(Node("000400", "04.bin"));  // listed already: opened again, nothing added
    EXPECT_EQ(Children(Node("000400", "04.bin")), 10);
    EXPECT_EQ(window->Doc().ActionKey(), QByteArray("000400\\04.bin"));
    window->PlayPause();
    ASSERT_TRUE(window->Playing());
    EXPECT_EQ(SelectedFrame(), 0);
    EXPECT_EQ(Tree()->SelectedRow().parent(), Node("000400", "04.bin"));
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, Expected("000400/04.bin", 0).Frame.Pixels);
    EXPECT_EQ(Play(2), (std::vector<int>{1, 2}));

    Select(Node("000400", "04.bin"));  // the same action chosen as a whole: from its start again
    EXPECT_TRUE(window->Playing());
    EXPECT_EQ(Play(1), (std::vector<int>{0}));

    Select(Node("000400"));
    EXPECT_FALSE(window->Playing()) << "the user left the action";
    EXPECT_FALSE(clock->running);
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(window->Playing());
    EXPECT_EQ(Play(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(Tree()->SelectedRow(), Node("000400", "04.bin", "2"));
}

TEST_F(PlaybackTest, StopsAtAFrameThatCannotBeShownWithOneMessage) {
    auto layout = SolidLayout(3, 4, 4, 7);
    layout.Frames[2].Width = 30;  // wider than the 9-pixel canvas
    layout.Frames[2].Cells.assign(30 * 4, velmora::BinCell{2, 0});
    WriteAction("000400", "06.bin", layout);
    LoadLibrary();
    ShowFrameOf("000400", "06.bin", 0);
    window->PlayPause();
    Play(4);
    EXPECT_FALSE(window->Playing());
    EXPECT_EQ(messages->Messages.size(), 1u) << "the box does not come back on every tick";
}

TEST_F(PlaybackTest, NothingToPlayWithoutAnOpenedAction) {
    Select(Node("000400"));
    window->PlayPause();
    EXPECT_FALSE(window->Playing());
    EXPECT_FALSE(clock->running);
}

}  // namespace
