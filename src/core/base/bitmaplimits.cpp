#include "core/base/bitmaplimits.h"

#include "core/base/types.h"

namespace velmora {

std::optional<std::string> SizeProblem(std::int64_t width, std::int64_t height, const BitmapLimits& limits) {
    if (width < 0 || height < 0) return std::string("a side is negative");
    if (width > limits.MaxSide || height > limits.MaxSide)
        return "at most " + std::to_string(limits.MaxSide) + " pixels per side";
    if (width * height > limits.MaxPixels) return "at most " + std::to_string(limits.MaxPixels) + " pixels in all";
    return std::nullopt;
}

std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

void CheckBitmapSize(std::int64_t width, std::int64_t height, const BitmapLimits& limits) {
    if (const auto problem = SizeProblem(width, height, limits))
        throw Error("Picture is too large: " + SizeText(width, height) + " (" + *problem + ")");
}

}  // namespace velmora
