// Animated WebP: lossless, so every pixel reads back exactly, alpha included.
#include <gtest/gtest.h>

#include <string>

#include "animreadback.h"
#include "core/picture/webp.h"

namespace velmora {
namespace {

using testing::ReadWebpBack;

Bitmap32 Pattern(std::int32_t w, std::int32_t h, std::uint32_t seed) {
    Bitmap32 b;
    b.Width = w;
    b.Height = h;
    for (std::int32_t i = 0; i < w * h; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Transparent, faint and opaque pixels, as the blend modes draw them.
        const std::uint32_t kind = (seed >> 28) % 4;
        const std::uint32_t rgb = (seed >> 4) & 0xFFFFFFu;
        b.Pixels.push_back(kind == 0 ? 0u : kind == 1 ? (0x02000000u | rgb) : kind == 2 ? (0xFE000000u | rgb) : (0xFF000000u | rgb));
    }
    return b;
}

TEST(AnimatedWebp, EveryFrameReadsBackExactlyAtItsTime) {
    const struct {
        std::string Name;
        std::vector<Bitmap32> Frames;
        std::int32_t DurationMs;
    } cases[] = {
        {"one frame", {Pattern(7, 5, 1)}, 100},
        {"changing frames", {Pattern(16, 9, 2), Pattern(16, 9, 3), Pattern(16, 9, 4)}, 33},
        {"a frame repeated, then all transparent",
         {Pattern(8, 8, 5), Pattern(8, 8, 5), Bitmap32{8, 8, std::vector<Rgba32>(64, 0u)}}, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto webp = ReadWebpBack(EncodeAnimatedWebp(c.Frames, c.DurationMs));
        ASSERT_TRUE(webp.has_value());
        EXPECT_EQ(webp->Width, c.Frames[0].Width);
        EXPECT_EQ(webp->Height, c.Frames[0].Height);
        EXPECT_TRUE(webp->Lossless);
        ASSERT_FALSE(webp->Frames.empty());
        // libwebp writes a single frame as a still picture, and merges a frame that
        // repeats the one before into it with both durations; so every frame is
        // looked for at the time it should show.
        if (c.Frames.size() > 1) {
            EXPECT_EQ(webp->LoopCount, 0u);
            EXPECT_EQ(webp->Frames.back().EndMs, std::int32_t(c.Frames.size()) * c.DurationMs);
        }
        std::size_t shown = 0;
        for (std::size_t f = 0; f < c.Frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const std::int32_t start = std::int32_t(f) * c.DurationMs;
            while (c.Frames.size() > 1 && shown < webp->Frames.size() && webp->Frames[shown].EndMs <= start) ++shown;
            ASSERT_LT(shown, webp->Frames.size());
            // Colour under alpha 0 is not part of what a player shows.
            for (std::size_t i = 0; i < c.Frames[f].Pixels.size(); ++i) {
                const Rgba32 expected = c.Frames[f].Pixels[i];
                const Rgba32 actual = webp->Frames[shown].Shown.Pixels[i];
                if (AlphaOf(expected) == 0)
                    ASSERT_EQ(AlphaOf(actual), 0) << "pixel " << i;
                else
                    ASSERT_EQ(actual, expected) << "pixel " << i;
            }
        }
    }
}

TEST(AnimatedWebp, RefusesWhatItCannotStore) {
    const Bitmap32 small = Pattern(2, 2, 9);
    const struct {
        std::string Name;
        std::vector<Bitmap32> Frames;
        std::int32_t DurationMs;
        int Effort;
    } cases[] = {
        {"no frames", {}, 100, 4},
        {"an empty frame", {Bitmap32{}}, 100, 4},
        {"frames of two sizes", {small, Pattern(3, 2, 1)}, 100, 4},
        {"zero duration", {small}, 0, 4},
        {"effort 10", {small}, 100, 10},
        {"wider than WebP allows", {Bitmap32{16384, 1, std::vector<Rgba32>(16384, 0u)}}, 100, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(EncodeAnimatedWebp(c.Frames, c.DurationMs, c.Effort), Error);
    }
}

}  // namespace
}  // namespace velmora
