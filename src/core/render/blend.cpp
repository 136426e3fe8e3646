/*
 * Forwards each blend to its inline formula in blendmath, so callers of either form get the same
 * result.
 */
#include "core/render/blend.h"

#include "core/render/blendmath.h"

namespace velmora {

TColor32 BlendOver(TColor32 f, TColor32 b) { return blendmath::BlendOver(f, b); }

TColor32 CombineWeighted(TColor32 x, TColor32 y, std::uint32_t w) { return blendmath::CombineWeighted(x, y, w); }

TColor32 MergeWeighted(TColor32 f, TColor32 b, std::uint32_t m) { return blendmath::MergeWeighted(f, b, m); }

}  // namespace velmora
