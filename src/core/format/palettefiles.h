// 15-bit colours and the two palette text formats: UOFiddler's palette.txt and MulPatcher's palette_<n>.txt.
// One unsigned decimal number per palette entry, every line ended by CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/types.h"

namespace velmora {

// ((byte0 >> 3) << 10) | ((byte1 >> 3) << 5) | (byte2 >> 3); byte 3 is ignored.
std::uint16_t ColorToRgb555(std::uint32_t color);

// palette.txt: red in bits 14..10, bit 15 set; colours with red, green and blue
// all above 235 are written as (235, 235, 235).
std::uint16_t UOFiddlerPaletteValue(const PaletteColour& c);

// palette_<n>.txt: blue in bits 14..10, bit 15 clear, near-white kept.
std::uint16_t MulPatcherPaletteValue(const PaletteColour& c);

std::string UOFiddlerPaletteText(const std::vector<PaletteColour>& palette);
std::string MulPatcherPaletteText(const std::vector<PaletteColour>& palette);

}  // namespace velmora
