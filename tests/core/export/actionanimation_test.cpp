// One direction as GIF and WebP, read back with giflib and libwebp's demuxer.
#include <gtest/gtest.h>

#include <string>

#include "support/errorcode.h"
#include "../picture/animreadback.h"
#include "actionfixture.h"
#include "core/export/actionanimation.h"
#include "core/picture/gif.h"
#include "core/picture/scale.h"

namespace velmora {
namespace {

using testing::ActionAnimation;
using testing::ActionVariant;
using testing::ExpectedOnCanvas;

// GIF counts delays in hundredths of a second and WebP in milliseconds, so the two round a rate
// differently. At 30 frames per second, 100 / 30 rounds to 3 hundredths, which plays at 33.33,
// while 1000 / 30 rounds to 33 ms. At 60, 1.67 rounds to 2 and plays at 50. At 100 the delay would
// be 1 and is raised to 2, so the note names 50 again.
TEST(FrameTiming, GifDelaysAreWholeHundredthsOfAtLeastTwo) {
    const struct {
        std::int32_t Fps;
        std::int32_t GifDelay;
        std::int32_t WebpMs;
        std::string NoteStart;  // "" when the GIF keeps the rate
    } cases[] = {
        {10, 10, 100, ""},
        {1, 100, 1000, ""},
        {25, 4, 40, ""},
        {50, 2, 20, ""},
        {30, 3, 33, "The GIF plays at 33.33 frames per second, not 30: "},
        {7, 14, 143, "The GIF plays at 7.14 frames per second, not 7: "},
        {60, 2, 17, "The GIF plays at 50 frames per second, not 60: "},
        {100, 2, 10, "The GIF plays at 50 frames per second, not 100: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fps);
        const FrameTiming timing = TimingForRate(c.Fps);
        EXPECT_EQ(timing.GifDelay, c.GifDelay);
        EXPECT_EQ(timing.WebpDurationMs, c.WebpMs);
        const std::string note = GifRateNote(c.Fps, timing);
        // Only the start of the note is compared, so its closing words may change. An empty
        // NoteStart matches whatever note comes back, so the next check is what proves that an
        // exact rate gives none.
        EXPECT_EQ(note.substr(0, c.NoteStart.size()), c.NoteStart);
        EXPECT_EQ(note.empty(), c.NoteStart.empty()) << note;
    }
    // The table accepts 1 and 100, and their neighbours 0 and 101 are refused here, which pins
    // both ends of the range.
    EXPECT_EQ(ThrownCode([&] { TimingForRate(0); }), ErrorCode::BadValue);
    EXPECT_EQ(ThrownCode([&] { TimingForRate(101); }), ErrorCode::BadValue);
}

// Options are filled by position as direction, frames per second and zoom: {4, 25, 3} is direction
// 4 at 25 frames per second, enlarged three times.
struct AnimationCase {
    std::string Name;
    std::int32_t FrameCount;
    ActionVariant Variant;
    AnimationOptions Options;
    RenderSettings Settings;
};

// The fixture alters frame FrameCount / 2, which is frame 5 of 10. With two frames a direction
// that is the second frame of direction 2, so the altered cases ask for direction 2; another
// direction would leave the altered frame out. Five frames leave a single one to encode.
std::vector<AnimationCase> AnimationCases() {
    RenderSettings combine;
    combine.Mode = BlendMode::Combine;
    RenderSettings combineOld;
    combineOld.Mode = BlendMode::CombineOld;
    return {
        {"direction 0", 10, ActionVariant::InsideBox, {0, 10, 1}, {}},
        {"direction 4, zoom 3", 15, ActionVariant::InsideBox, {4, 25, 3}, {}},
        {"a frame larger than the canvas", 10, ActionVariant::OneTooLarge, {2, 10, 2}, combine},
        {"an empty frame", 10, ActionVariant::OneEmpty, {2, 10, 1}, combineOld},
        {"one frame a direction", 5, ActionVariant::InsideBox, {1, 10, 1}, {}},
    };
}

// Slots and canvas come from PlanAction, which has its own tests; the pixels are placed by the
// fixture's arithmetic. Scaling follows placing, so the whole canvas grows: 40 x 40 at zoom 3
// becomes 120 x 120.
std::vector<Bitmap32> ExpectedFrames(const LoadedAnimation& anim, const AnimationCase& c) {
    const ActionPlan plan = PlanAction(anim, c.Options.Direction);
    std::vector<Bitmap32> frames;
    for (const FrameSlot& slot : plan.Slots)
        frames.push_back(ScaleNearest(ExpectedOnCanvas(anim, slot.FileIndex, plan.Canvas, c.Settings), c.Options.Zoom));
    return frames;
}

TEST(ActionAnimation, GifShowsEveryFrameOfTheDirectionInItsPaletteColours) {
    for (const AnimationCase& c : AnimationCases()) {
        SCOPED_TRACE(c.Name);
        const LoadedAnimation anim = ActionAnimation({c.FrameCount, c.Variant});
        const AnimationResult result = EncodeActionAnimation(anim, AnimationFormat::Gif, c.Options, c.Settings);
        const std::vector<Bitmap32> expected = ExpectedFrames(anim, c);
        const auto gif = testing::ReadGifBack(result.Bytes);
        ASSERT_TRUE(gif.has_value());
        EXPECT_EQ(result.FrameCount, expected.size());
        EXPECT_EQ(gif->Width, expected[0].Width);
        EXPECT_EQ(gif->Height, expected[0].Height);
        EXPECT_EQ(gif->LoopCount, 0);
        // Fatal on a mismatch, because the loop below indexes the file's frames by the expected
        // ones.
        ASSERT_EQ(gif->Frames.size(), expected.size());
        for (std::size_t f = 0; f < expected.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            EXPECT_EQ(gif->Frames[f].Delay, TimingForRate(c.Options.FramesPerSecond).GifDelay);
            // The fixture has few colours, so the palette is exact: only alpha is lost.
            for (std::size_t i = 0; i < expected[f].Pixels.size(); ++i) {
                const Rgba32 e = expected[f].Pixels[i];
                // A GIF pixel is either opaque or transparent. From kGifOpaqueAlpha up, the colour
                // is kept and the alpha byte becomes 255; below it the whole pixel must read back
                // as 0, colour included.
                ASSERT_EQ(gif->Frames[f].Shown.Pixels[i], AlphaOf(e) >= kGifOpaqueAlpha ? (e | 0xFF000000u) : 0u)
                    << "pixel " << i;
            }
        }
    }
}

TEST(ActionAnimation, WebpShowsEveryFrameOfTheDirectionExactly) {
    for (const AnimationCase& c : AnimationCases()) {
        SCOPED_TRACE(c.Name);
        const LoadedAnimation anim = ActionAnimation({c.FrameCount, c.Variant});
        const AnimationResult result = EncodeActionAnimation(anim, AnimationFormat::Webp, c.Options, c.Settings);
        const std::vector<Bitmap32> expected = ExpectedFrames(anim, c);
        const auto webp = testing::ReadWebpBack(result.Bytes);
        ASSERT_TRUE(webp.has_value());
        EXPECT_TRUE(webp->Lossless);
        EXPECT_EQ(webp->Width, expected[0].Width);
        const std::int32_t duration = TimingForRate(c.Options.FramesPerSecond).WebpDurationMs;
        // Timing and looping are checked only for a real sequence. Three frames at 25 per second
        // last 40 ms each, so the last must end at 120 ms.
        if (expected.size() > 1) {
            EXPECT_EQ(webp->Frames.back().EndMs, std::int32_t(expected.size()) * duration);
            EXPECT_EQ(webp->LoopCount, 0u);
        }
        // The file may hold fewer frames than were drawn, since equal neighbours can be stored as
        // one longer frame. Frames are therefore matched by time: shown moves on while its frame
        // has ended by f * duration. With 100 ms steps, a first frame ending at 200 serves f = 0
        // and 1, and one ending at 100 serves only f = 0.
        std::size_t shown = 0;
        for (std::size_t f = 0; f < expected.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            while (expected.size() > 1 && shown < webp->Frames.size() &&
                   webp->Frames[shown].EndMs <= std::int32_t(f) * duration)
                ++shown;
            ASSERT_LT(shown, webp->Frames.size());
            // Colour under alpha 0 is not part of what a player shows.
            for (std::size_t i = 0; i < expected[f].Pixels.size(); ++i) {
                const Rgba32 e = expected[f].Pixels[i];
                const Rgba32 actual = webp->Frames[shown].Shown.Pixels[i];
                if (AlphaOf(e) == 0)
                    ASSERT_EQ(AlphaOf(actual), 0) << "pixel " << i;
                else
                    ASSERT_EQ(actual, e) << "pixel " << i;
            }
        }
    }
}

// Frames drawn ahead on other threads give the file drawing each when asked gives.
TEST(ActionAnimation, FramesDrawnAheadGiveTheSameFile) {
    // Forty frames give direction 2 eight of them, more than the four threads allowed below, so
    // frames have to queue for a thread.
    const LoadedAnimation anim = ActionAnimation({40});
    for (const AnimationFormat format : {AnimationFormat::Gif, AnimationFormat::Webp})
        for (const std::int32_t zoom : {1, 3}) {
            SCOPED_TRACE(std::to_string(int(format)) + " zoom " + std::to_string(zoom));
            ActionLimits one, four;
            one.MaxThreads = 1;
            four.MaxThreads = 4;
            const AnimationOptions options{2, 10, zoom};
            EXPECT_EQ(EncodeActionAnimation(anim, format, options, {}, four).Bytes,
                      EncodeActionAnimation(anim, format, options, {}, one).Bytes);
        }
}

TEST(ActionAnimation, RefusesOptionsOutsideTheirLimits) {
    const struct {
        std::string Name;
        std::int32_t FrameCount;
        AnimationOptions Options;
    } cases[] = {
        {"every direction at once", 10, {kAllDirections, 10, 1}},
        {"a direction beyond the frames", 4, {0, 10, 1}},
        {"direction 5", 10, {5, 10, 1}},
        {"zoom 0", 10, {0, 10, 0}},
        {"zoom 17", 10, {0, 10, 17}},
        {"no frame rate", 10, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const LoadedAnimation anim = ActionAnimation({c.FrameCount});
        EXPECT_THROW(EncodeActionAnimation(anim, AnimationFormat::Gif, c.Options, {}), Error);
        EXPECT_THROW(EncodeActionAnimation(anim, AnimationFormat::Webp, c.Options, {}), Error);
    }
    // The budget counts pixels after zooming: each 40 x 40 canvas becomes 80 x 80, and the two
    // frames of direction 0 need 12800 against a limit of 12799.
    ActionLimits small;
    small.MaxTotalPixels = 2 * 40 * 40 * 4 - 1;  // two frames at zoom 2 need one pixel more
    EXPECT_EQ(ThrownCode([&] { EncodeActionAnimation(ActionAnimation(), AnimationFormat::Gif, {0, 10, 2}, {}, small); }), ErrorCode::TooLarge);
}

}  // namespace
}  // namespace velmora
