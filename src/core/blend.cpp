#include "blend.h"

namespace velmora {

TColor32 BlendOver(TColor32 f, TColor32) { return f; }
TColor32 CombineWeighted(TColor32 x, TColor32, std::uint32_t) { return x; }
TColor32 MergeWeighted(TColor32 f, TColor32, std::uint32_t) { return f; }

}  // namespace velmora
