/*
 * Turns the palette into 256-entry lookup tables, so that drawing a pixel needs no blend decision
 * of its own. Both builders pass a per-entry rule to TableOf, which applies it to the addressable
 * entries; one makes finished full pixels, the other the starting colours for edge pixels.
 */
#include "core/render/pixelrules.h"

#include <algorithm>

#include "core/render/blendmath.h"

namespace velmora {
namespace {

constexpr Rgba32 Opaque(const PaletteColour& entry) { return MakeColor32(entry.Red, entry.Green, entry.Blue, 255); }

constexpr Rgba32 Translucent(const PaletteColour& entry) {
    return MakeColor32(entry.Red, entry.Green, entry.Blue, std::uint8_t(255 - entry.Transparency));
}

// "Normal" modes: an entry brighter than NormalColor in all three channels is
// replaced; NormalColor is signed, so a negative level replaces every entry.
constexpr Rgba32 BrightReplaced(const PaletteColour& entry, std::int32_t normalColor, Rgba32 replacement) {
    // All three comparisons are strict: at level 200, (201, 201, 201) is replaced but (201, 201,
    // 200) is kept.
    const bool brighter = std::int32_t(entry.Red) > normalColor && std::int32_t(entry.Green) > normalColor &&
                          std::int32_t(entry.Blue) > normalColor;
    return brighter ? replacement : Opaque(entry);
}

// The mode is chosen once per table, so each loop is a plain per-entry rule.
template <class Rule>
PixelTable TableOf(const LoadedAnimation& anim, Rule rule) {
    // Zeroed first, so an index past the palette yields a fully transparent pixel.
    PixelTable table{};
    const std::size_t count = AddressableColorCount(anim);
    const PaletteColour* entries = anim.BinPalette.data();
    for (std::size_t i = 0; i < count; ++i) table[i] = rule(entries[i]);
    return table;
}

}  // namespace

std::size_t AddressableColorCount(const LoadedAnimation& anim) {
    // A negative ColorCount is raised to 0 before the cast, which would otherwise turn it into a
    // huge count.
    const std::size_t declared = std::size_t(std::max<std::int32_t>(anim.ColorCount, 0));
    return std::min({declared, anim.BinPalette.size(), std::size_t(256)});
}

PixelTable BuildFullPixelTable(const LoadedAnimation& anim, const RenderSettings& settings) {
    const std::int32_t level = settings.NormalColor;
    switch (settings.Mode) {
        case BlendMode::Normal: {
            // The grey takes only the low byte, while the comparison uses the whole level: at -1
            // every entry is replaced by grey 255, which is white.
            const auto g = std::uint8_t(level & 0xFF);
            const Rgba32 grey = MakeColor32(g, g, g, 255);
            return TableOf(anim, [=](const PaletteColour& e) { return BrightReplaced(e, level, grey); });
        }
        case BlendMode::NormalBlack:
            return TableOf(anim, [=](const PaletteColour& e) { return BrightReplaced(e, level, kOpaqueBlack); });
        case BlendMode::Combine:
            return TableOf(anim, [](const PaletteColour& e) {
                const Rgba32 v = Translucent(e);
                // This compares packed numbers, not brightness: alpha weighs most, then red. Any
                // Transparency above 0 puts alpha below 255 and so gives black; among opaque
                // entries (21, 0, 0) is kept, while (16, 255, 255) turns black.
                return v > kCombineThreshold ? v : kOpaqueBlack;
            });
        case BlendMode::CombineOld:
            return TableOf(anim, [](const PaletteColour& e) { return blendmath::BlendOver(Opaque(e), 0); });
        case BlendMode::Alpha:
            break;
    }
    return TableOf(anim, Opaque);
}

PixelTable BuildEdgeSourceTable(const LoadedAnimation& anim, BlendMode mode) {
    if (mode == BlendMode::CombineOld)
        return TableOf(anim, [](const PaletteColour& e) { return MakeColor32(e.Transparency, e.Red, e.Green, e.Blue); });
    return TableOf(anim, Translucent);
}

}  // namespace velmora
