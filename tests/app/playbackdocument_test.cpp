// Playback on its own, following a document with no window: where it starts from (the
// frame shown, or the first of the direction while only the action is open), that it
// ends as soon as the document opens another action or none, and what it clamps.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <vector>

#include "core/library/animationsource.h"
#include "core/library/directions.h"
#include "document.h"
#include "playback.h"
#include "support/exportlibrary.h"
#include "support/handclock.h"

namespace {

namespace fs = std::filesystem;
using velmora::testsupport::HandClock;

class PlaybackDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        const fs::path root(temp.path().toStdString());
        velmora::exporttest::WriteAction(root, "000400", 4, 10);  // 2 frames per direction
        velmora::exporttest::WriteAction(root, "000400", 5, 3);
        auto source = velmora::OpenAnimationSource(root);
        velmora::AnimIndex index;
        ASSERT_TRUE(source->Scan(index).Completed);
        document.SetLibrary(std::move(source), std::move(index));
        auto fake = std::make_unique<HandClock>();
        clock = fake.get();
        playback.SetClock(std::move(fake));
        // The window shows each frame due, which moves the document to it.
        QObject::connect(&playback, &Playback::FrameDue, [this](int frame) { document.SetFrameIndex(frame); });
    }
    void Open(const char* action) { ASSERT_EQ(document.LoadAction("000400", action).Status, velmora::LoadStatus::Loaded); }
    std::vector<int> Play(int ticks) {
        std::vector<int> seen;
        for (int i = 0; i < ticks; ++i) {
            clock->Fire();
            seen.push_back(document.FrameIndex());
        }
        return seen;
    }

    QTemporaryDir temp;
    Document document;
    Playback playback{document, nullptr};
    HandClock* clock = nullptr;
};

TEST_F(PlaybackDocumentTest, StartsFromTheFrameShownOrTheFirstOfTheDirection) {
    struct Case {
        const char* Name;
        int Direction;
        int Shown;  // -1: only the action is open
        bool WholeAgain;  // the action chosen again as a whole after the frame was shown
        std::vector<int> Expected;  // the frame at once, then one per tick
    };
    const Case cases[] = {
        {"action open, all directions", velmora::kAllDirections, -1, false, {0, 1, 2}},
        {"action open, direction 3", 3, -1, false, {6, 7, 6}},
        {"frame shown", velmora::kAllDirections, 8, false, {8, 9, 0}},
        {"frame shown outside the direction", 1, 7, false, {7, 2, 3}},
        {"chosen again as a whole", 4, 3, true, {8, 9, 8}},
        {"a direction that is none plays all", 9, 9, false, {9, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Open("04.bin");
        if (c.Shown >= 0) document.SetFrameIndex(c.Shown);
        if (c.WholeAgain) document.ChooseWholeAction();
        playback.SetDirection(c.Direction);
        ASSERT_TRUE(playback.Start());
        EXPECT_EQ(playback.PlayingKey(), QByteArray("000400\\04.bin"));
        std::vector<int> seen{document.FrameIndex()};
        for (int frame : Play(int(c.Expected.size()) - 1)) seen.push_back(frame);
        EXPECT_EQ(seen, c.Expected);
        playback.Stop();
    }
}

TEST_F(PlaybackDocumentTest, EndsAsSoonAsTheDocumentOpensAnotherActionOrNone) {
    QSignalSpy playing(&playback, &Playback::PlayingChanged);
    EXPECT_FALSE(playback.Start()) << "no action open";
    EXPECT_FALSE(clock->running);

    Open("04.bin");
    ASSERT_TRUE(playback.Start());
    Play(2);
    Open("04.bin");  // the same action read again: the play goes on, from its start
    EXPECT_TRUE(playback.Playing());
    EXPECT_EQ(Play(1), std::vector<int>{0});

    Open("05.bin");
    EXPECT_FALSE(playback.Playing()) << "at once, not at the next tick";
    EXPECT_FALSE(clock->running);
    EXPECT_TRUE(playback.PlayingKey().isEmpty());

    ASSERT_TRUE(playback.Start());
    document.ClearShown();
    EXPECT_FALSE(playback.Playing());

    Open("05.bin");
    ASSERT_TRUE(playback.Start());
    document.CloseLibrary();
    EXPECT_FALSE(playback.Playing());
    EXPECT_EQ(playing.count(), 6) << "each start and each end told once";
}

TEST_F(PlaybackDocumentTest, TheRateIsClampedAndTakesEffectWhilePlaying) {
    Open("04.bin");
    const std::pair<int, int> rates[] = {{-5, 1}, {0, 1}, {1, 1}, {30, 30}, {60, 60}, {61, 60}, {1000, 60}};
    for (const auto& [asked, kept] : rates) {
        playback.SetFramesPerSecond(asked);
        EXPECT_EQ(playback.FramesPerSecond(), kept) << asked;
    }
    ASSERT_TRUE(playback.Start());
    EXPECT_EQ(clock->interval, 17);
    playback.SetFramesPerSecond(4);
    EXPECT_EQ(clock->interval, 250);
}

}  // namespace
