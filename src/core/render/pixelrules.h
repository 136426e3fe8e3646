// What one palette entry becomes in the frame bitmap under each blend mode.
// The decoder turns these rules into lookup tables once per frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/base/types.h"
#include "core/format/animdata.h"
#include "core/render/blendmath.h"
#include "core/render/rendersettings.h"

namespace velmora {

// Indexed by the stream's one-byte palette index.
using PixelTable = std::array<Rgba32, 256>;

// Dark colours at or below this packed value are drawn black by the "Combine" mode.
constexpr Rgba32 kCombineThreshold = 0xFF141414u;
constexpr Rgba32 kOpaqueBlack = 0xFF000000u;

// The entries an index byte can reach: the palette as far as both ColorCount and
// the loaded entries go, and never beyond the 256 values of a byte.
std::size_t AddressableColorCount(const LoadedAnimation& anim);

// The finished full pixel of every index; indices without a palette entry stay 0.
PixelTable BuildFullPixelTable(const LoadedAnimation& anim, const RenderSettings& settings);

// The colour an edge pixel starts from before its weight is applied: for "Combine"
// the entry with alpha 255 - Transparency, for "Combine (old)" the entry's bytes
// rotated (alpha from Blue, red from Transparency, green from Red, blue from Green).
// Indices without a palette entry stay 0. Other modes do not use it.
PixelTable BuildEdgeSourceTable(const LoadedAnimation& anim, BlendMode mode);

// An edge pixel of weight m (1..15) under "Combine": the scroll-bar colour moved
// towards the source by m/256 of its alpha, black when not above the threshold.
// The scroll-bar colour comes spread (blendmath::SpreadChannels), as it is the same for
// every edge pixel of a frame.
inline Rgba32 CombineEdgePixel(Rgba32 source, std::uint32_t m, std::uint64_t spreadScrollBar) {
    const Rgba32 w = blendmath::MergeWeightedSpread(source, spreadScrollBar, m);
    return w > kCombineThreshold ? w : kOpaqueBlack;
}

// An edge pixel of weight m (1..15) under "Combine (old)": the rotated source
// faded towards transparent black.
inline Rgba32 CombineOldEdgePixel(Rgba32 source, std::uint32_t m) {
    return blendmath::CombineWeighted(source, 0, m);
}

}  // namespace velmora
