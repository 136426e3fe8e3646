// One palette of at most 256 colours for many opaque colours, through libimagequant
// (the library behind pngquant), and the nearest palette entry of a colour.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/cancel.h"

namespace velmora {

struct ColourCount {
    std::uint32_t Colour = 0;  // 0x00RRGGBB
    std::uint32_t Count = 0;   // pixels of that colour
};

// At most `maxColours` (1..256) opaque colours, 0x00RRGGBB, that stand for the
// histogram. The same histogram always gives the same palette. Past 2^18 distinct
// colours they are first merged into buckets of 5 bits a channel (count-weighted means). Throws Error when
// libimagequant fails, and Error of code Cancelled (kQuantizeCancelledText) soon after
// `cancel` asks to stop.
std::vector<std::uint32_t> QuantizeColours(std::span<const ColourCount> histogram, std::size_t maxColours,
                                           const CancelToken& cancel = {});

inline constexpr const char* kQuantizeCancelledText = "Reducing the colours was cancelled.";

// The index of the entry closest to (r, g, b) by the sum of squared channel
// differences; the first of equally close entries. `palette` must not be empty.
std::size_t NearestColour(std::span<const std::uint32_t> palette, int r, int g, int b);

}  // namespace velmora
