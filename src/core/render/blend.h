// The three weighted blends the decoder relies on, as exact integer formulas.
#pragma once

#include <cstdint>

#include "core/base/types.h"

namespace velmora {

// Each channel: (B x (256 - a) + F x a + 128) >> 8, with a = F's alpha.
TColor32 BlendOver(TColor32 f, TColor32 b);

// Each channel: (Y x (256 - w) + X x w + 128) >> 8, w in 0..255.
TColor32 CombineWeighted(TColor32 x, TColor32 y, std::uint32_t w);

// For an opaque B: a = round(m x alpha(F) / 255); colour channels
// (B x (256 - a) + F x a + 128) >> 8; alpha 255.
TColor32 MergeWeighted(TColor32 f, TColor32 b, std::uint32_t m);

}  // namespace velmora
