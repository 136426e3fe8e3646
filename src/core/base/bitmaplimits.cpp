/*
 * Tests a size against the limits in a fixed order and turns the first one broken into the text of
 * an Error.
 */
#include "core/base/bitmaplimits.h"

#include <optional>

#include "core/base/types.h"

namespace velmora {
namespace {

// Why a size is refused, or nothing when it fits.
std::optional<std::string> SizeProblem(std::int64_t width, std::int64_t height, const BitmapLimits& limits) {
    if (width < 0 || height < 0) return std::string("a side is negative");
    if (width > limits.MaxSide || height > limits.MaxSide)
        return "at most " + std::to_string(limits.MaxSide) + " pixels per side";
    // The sides are checked first, which keeps this product small: at most 16384 x 16384 with the
    // default limits. A size exactly at the limit passes, so 16384 x 4096 (67108864) fits and
    // 16384 x 4097 does not.
    if (width * height > limits.MaxPixels) return "at most " + std::to_string(limits.MaxPixels) + " pixels in all";
    return std::nullopt;
}

}  // namespace

std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

void CheckBitmapSize(std::int64_t width, std::int64_t height, const BitmapLimits& limits, std::string_view subject) {
    if (const auto problem = SizeProblem(width, height, limits))
        throw Error(ErrorCode::TooLarge,
                    std::string(subject) + " is too large: " + SizeText(width, height) + " (" + *problem + ")");
}

}  // namespace velmora
