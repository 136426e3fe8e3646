// The filmstrip on its own: the room of each frame, how thumbnails reach the list, what
// another action or Clear leaves of a strip still being made, and how it and the
// palette panel follow a document without a window between them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "core/format/animdata.h"
#include "core/format/binwriter.h"
#include "document.h"
#include "filmstrip.h"
#include "palettepanel.h"

namespace {

// An action of `frames` opaque frames of w x h pixels, every pixel of palette entry 1,
// whose red is `red`: the action a thumbnail comes from shows in its colour.
std::shared_ptr<const velmora::LoadedAnimation> Action(int frames, int w, int h, std::uint8_t red) {
    velmora::BinFileContents layout;
    layout.MainEndX = std::int16_t(w + 2);
    layout.MainEndY = std::int16_t(h + 2);
    for (int i = 0; i < 4; ++i) layout.Palette.push_back({red, std::uint8_t(40 * i), 90, 0});
    for (int k = 0; k < frames; ++k) {
        velmora::BinFrameContents frame;
        frame.FrameId = std::uint16_t(k);
        frame.Width = std::int16_t(w);
        frame.Height = std::int16_t(h);
        frame.Cells.assign(std::size_t(w) * std::size_t(h), velmora::BinCell{1, 0});
        layout.Frames.push_back(frame);
    }
    auto animation = std::make_shared<velmora::LoadedAnimation>();
    const std::vector<std::uint8_t> bytes = velmora::BuildBinFile(layout);
    EXPECT_EQ(velmora::ParseBinFile(bytes, *animation).Status, velmora::LoadStatus::Loaded);
    return animation;
}

class FilmstripTest : public ::testing::Test {
protected:
    void SetUp() override {
        strip.resize(400, strip.minimumSizeHint().height());
        strip.show();
    }
    // Turns the event loop until `done`, one pass at a time, calling `each` after every pass.
    template <typename Each>
    bool TurnUntil(const std::function<bool()>& done, Each each) {
        QElapsedTimer clock;
        clock.start();
        QTimer wake;  // so that a pass never waits long for an event
        wake.start(20);
        while (!done()) {
            if (clock.elapsed() > 20000) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            each();
        }
        return true;
    }
    bool WaitIdle() {
        return TurnUntil([this] { return !strip.Busy(); }, [] {});
    }
    std::vector<QRect> ItemRects() const {
        std::vector<QRect> rects;
        for (int row = 0; row < strip.count(); ++row) rects.push_back(strip.visualItemRect(strip.item(row)));
        return rects;
    }
    // The red of the first painted pixel of frame `index`'s thumbnail; -1 when it is blank.
    int ThumbnailRed(int index) const {
        const QImage image = strip.FrameItem(index)->icon().pixmap(strip.iconSize()).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 0) return image.pixelColor(x, y).red();
        return -1;
    }

    Filmstrip strip;
};

// A thumbnail that arrives takes the room its frame had from the start: nothing moves,
// so no number or picture is left painted where it was (the fault: cells that shrank to
// their thumbnails left each frame's number twice on the screen). Every cell lies whole
// inside a strip of its least height.
TEST_F(FilmstripTest, ThumbnailsOfAnyShapeTakeTheRoomTheirFramesHadFromTheStart) {
    struct Case {
        const char* Name;
        int W, H;
    };
    const Case cases[] = {{"smaller than a thumbnail", 5, 3},
                          {"wide", 300, 20},
                          {"tall", 12, 240},
                          {"the thumbnail's size", Filmstrip::kThumbnailSide - 2, Filmstrip::kThumbnailSide - 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        strip.ShowAction(Action(10, c.W, c.H, 200), {});
        const std::vector<QRect> waiting = ItemRects();
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(strip.ThumbnailCount(), 10);
        EXPECT_EQ(ItemRects(), waiting);
        const QRect viewport = strip.viewport()->rect();
        for (const QRect& rect : waiting) {
            EXPECT_GE(rect.top(), viewport.top());
            EXPECT_LE(rect.bottom(), viewport.bottom()) << "a cell taller than the strip scrolls it";
        }
        for (int i = 0; i < 10; ++i) {
            const QIcon icon = strip.FrameItem(i)->icon();
            ASSERT_FALSE(icon.isNull()) << i;
            EXPECT_EQ(icon.availableSizes().value(0), strip.iconSize()) << i;
            EXPECT_EQ(ThumbnailRed(i), 200) << i;
        }
    }
}

// Thumbnails are put in place a few per turn of the event loop, so that painting,
// input and timers run between however fast the worker makes them; Completed comes
// once, when the last is in place.
TEST_F(FilmstripTest, ThumbnailsArriveAFewPerTurnOfTheEventLoop) {
    QSignalSpy completed(&strip, &Filmstrip::Completed);
    strip.ShowAction(Action(50, 150, 150, 90), {});
    int before = 0, largestStep = 0;
    ASSERT_TRUE(TurnUntil([this] { return strip.ThumbnailCount() == 50 && !strip.Busy(); },
                          [&] {
                              largestStep = std::max(largestStep, strip.ThumbnailCount() - before);
                              before = strip.ThumbnailCount();
                          }));
    EXPECT_GT(largestStep, 0);
    EXPECT_LE(largestStep, Filmstrip::kThumbnailsPerTurn);
    EXPECT_EQ(completed.count(), 1);
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(strip.FrameItem(i)->icon().isNull()) << i;
}

// Another action, or Clear, while a strip is made: nothing of the first lands in what
// the strip shows now, and the strip is not left busy.
TEST_F(FilmstripTest, AnotherActionOrClearDropsTheThumbnailsOfTheFirst) {
    strip.ShowAction(Action(50, 150, 150, 30), {});
    QCoreApplication::processEvents();  // the first worker under way, perhaps some handed over
    strip.ShowAction(Action(5, 20, 20, 220), {});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(strip.FrameCount(), 5);
    EXPECT_EQ(strip.ThumbnailCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ThumbnailRed(i), 220) << i;

    strip.ShowAction(Action(50, 150, 150, 30), {});
    QCoreApplication::processEvents();
    strip.Clear();
    ASSERT_TRUE(WaitIdle());
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.count(), 0);
    EXPECT_EQ(strip.FrameCount(), 0);
    EXPECT_EQ(strip.ThumbnailCount(), 0);
}

// The strip and the palette panel follow the document's signals alone: an action
// opened fills them (made once, though the palette comes with it), a darker palette
// remakes the thumbnails in its colours with the mark kept, settings that change the
// look remake them while the same settings with every frame shown do not, and a
// document that shows nothing empties both.
TEST_F(FilmstripTest, TheStripAndThePalettePanelFollowTheDocument) {
    Document doc;
    PalettePanel panel;
    strip.Follow(doc);
    panel.Follow(doc);
    QSignalSpy made(&strip, &Filmstrip::Completed);

    doc.TakeAnimation(*Action(10, 6, 5, 160), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(strip.FrameCount(), 10);
    EXPECT_EQ(strip.ThumbnailCount(), 10);
    EXPECT_EQ(made.count(), 1);
    EXPECT_EQ(ThumbnailRed(7), 160);
    EXPECT_EQ(panel.Palette(), doc.Animation().BinPalette);
    ASSERT_EQ(panel.Palette().size(), 4u);

    strip.SetCurrentFrame(7);
    doc.DarkenPalette();
    EXPECT_EQ(panel.Palette()[1].Red, 160 * 15 / 16);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(made.count(), 2);
    EXPECT_EQ(ThumbnailRed(7), 160 * 15 / 16);
    EXPECT_EQ(strip.CurrentFrame(), 7);
    doc.ResetPalette();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ThumbnailRed(7), 160);
    EXPECT_EQ(panel.Palette(), doc.Animation().BinPalette);
    EXPECT_EQ(made.count(), 3);

    const struct {
        const char* Name;
        velmora::BlendMode Mode;
        int NormalColour;
        bool Remade;
    } settings[] = {
        {"the same settings again", velmora::BlendMode::Normal, 235, false},
        {"another blend mode", velmora::BlendMode::Alpha, 235, true},
        {"another normal colour", velmora::BlendMode::Alpha, 100, true},
        {"as before", velmora::BlendMode::Alpha, 100, false},
    };
    for (const auto& c : settings) {
        SCOPED_TRACE(c.Name);
        const qsizetype before = made.count();
        velmora::RenderSettings chosen = doc.Settings();
        chosen.Mode = c.Mode;
        chosen.NormalColor = c.NormalColour;
        doc.SetSettings(chosen);
        doc.SetFrameIndex(3);
        EXPECT_EQ(strip.Busy(), c.Remade);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(made.count(), before + (c.Remade ? 1 : 0));
        EXPECT_EQ(strip.ThumbnailCount(), 10);
    }

    doc.ClearShown();
    EXPECT_EQ(strip.FrameCount(), 0);
    EXPECT_EQ(strip.count(), 0);
    EXPECT_FALSE(strip.Busy());
    EXPECT_TRUE(panel.Palette().empty());
}

}  // namespace
