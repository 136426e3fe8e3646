// Reads a PNG back for the picture tests: the chunk list and IHDR as written,
// and the pixels expanded to Rgba32 (palette and tRNS resolved, alpha 255
// where the file has none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/types.h"

namespace velmora::testing {

struct ReadBackPng {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    int BitDepth = 0;
    int ColourType = 0;
    int Interlace = 0;
    std::vector<std::string> Chunks;   // chunk types in file order
    std::size_t PaletteSize = 0;       // PLTE entries
    std::vector<std::uint8_t> Alphas;  // tRNS bytes
    std::vector<Rgba32> Pixels;      // row by row from the top
};

// Nothing when the bytes are not a PNG that libpng decodes completely.
std::optional<ReadBackPng> ReadPngBack(const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::testing
