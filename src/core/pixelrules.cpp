/*
 * Works out what colour a palette entry yields under each blend mode. Full pixels and the sources
 * of edge pixels are computed once per palette entry into tables, so drawing can look them up by
 * index. Two modes finish their edge pixels separately, because the result also depends on the
 * pixel's weight m.
 */
#include "pixelrules.h"

#include <algorithm>

#include "blend.h"

namespace velmora {
namespace {

// "Normal" modes: an entry brighter than NormalColor in all three channels is
// replaced; NormalColor is signed, so a negative level replaces every entry.
TColor32 NormalPixel(const TBINColor& entry, std::int32_t normalColor, TColor32 replacement) {
    const bool brighter = std::int32_t(entry.Red) > normalColor && std::int32_t(entry.Green) > normalColor &&
                          std::int32_t(entry.Blue) > normalColor;
    // All three channels must be strictly above the level: at level 200, an entry of 201, 201, 200
    // keeps its own colour.
    return brighter ? replacement : MakeColor32(entry.Red, entry.Green, entry.Blue, 255);
}

// Transparency is the inverse of alpha: 0 gives alpha 255 and 255 gives alpha 0.
TColor32 TranslucentColor(const TBINColor& entry) {
    return MakeColor32(entry.Red, entry.Green, entry.Blue, std::uint8_t(255 - entry.Transparency));
}

TColor32 FullPixel(const TBINColor& entry, const RenderSettings& settings) {
    switch (settings.Mode) {
        case bmNormal: {
            // Only the low byte makes the grey, so a level of -1 replaces every entry with 255,
            // white.
            const auto grey = std::uint8_t(settings.NormalColor & 0xFF);
            return NormalPixel(entry, settings.NormalColor, MakeColor32(grey, grey, grey, 255));
        }
        case bmNormalBlack:
            return NormalPixel(entry, settings.NormalColor, kOpaqueBlack);
        case bmCombine: {
            const TColor32 v = TranslucentColor(entry);
            // This compares whole 32-bit values with alpha in the top byte, so alpha decides first
            // and the colour channels only break ties.
            return v > kCombineThreshold ? v : kOpaqueBlack;
        }
        case bmCombineOld:
            // Blending over 0 at alpha 255 still weighs by 255/256, so a channel of 200 becomes
            // 199 and the alpha becomes 254.
            return BlendOver(MakeColor32(entry.Red, entry.Green, entry.Blue, 255), 0);
        case bmAlpha:
            break;
    }
    return MakeColor32(entry.Red, entry.Green, entry.Blue, 255);
}

TColor32 EdgeSource(const TBINColor& entry, BlendMode mode) {
    // The arguments are shifted by one place: Transparency goes in as red, Red as green, Green as
    // blue and Blue as alpha.
    if (mode == bmCombineOld) return MakeColor32(entry.Transparency, entry.Red, entry.Green, entry.Blue);
    return TranslucentColor(entry);
}

}  // namespace

std::size_t AddressableColorCount(const LoadedAnimation& anim) {
    // A negative count is treated as 0 before the conversion to an unsigned type, where it would
    // become huge.
    const std::size_t declared = std::size_t(std::max<std::int32_t>(anim.ColorCount, 0));
    return std::min({declared, anim.BinPalette.size(), std::size_t(256)});
}

// A range check, so it depends on bmNormal and bmAlpha being the lowest and highest modes.
bool IsKnownBlendMode(BlendMode mode) { return mode >= bmNormal && mode <= bmAlpha; }

PixelTable BuildFullPixelTable(const LoadedAnimation& anim, const RenderSettings& settings) {
    // Zero-filled first, so indices past the addressable colours give a fully transparent pixel.
    PixelTable table{};
    const std::size_t count = AddressableColorCount(anim);
    for (std::size_t i = 0; i < count; ++i) table[i] = FullPixel(anim.BinPalette[i], settings);
    return table;
}

PixelTable BuildEdgeSourceTable(const LoadedAnimation& anim, BlendMode mode) {
    PixelTable table{};
    const std::size_t count = AddressableColorCount(anim);
    for (std::size_t i = 0; i < count; ++i) table[i] = EdgeSource(anim.BinPalette[i], mode);
    return table;
}

TColor32 CombineEdgePixel(TColor32 source, std::uint32_t m, TColor32 scrollBar) {
    // The merge formula holds for an opaque scrollBar only, and its result has alpha 255.
    const TColor32 w = MergeWeighted(source, scrollBar, m);
    return w > kCombineThreshold ? w : kOpaqueBlack;
}

// Mixing with 0 scales alpha along with the colours: a channel of 200 at m = 10 gives (2000 + 128)
// >> 8 = 8.
TColor32 CombineOldEdgePixel(TColor32 source, std::uint32_t m) { return CombineWeighted(source, 0, m); }

}  // namespace velmora
