// The two palette text formats: UOFiddler's palette.txt and MulPatcher's palette_<n>.txt.
// One unsigned decimal number per palette entry, every line ended by CR LF.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "types.h"

namespace velmora {

// palette.txt: red in bits 14..10, bit 15 set; colours with red, green and blue
// all above 235 are written as (235, 235, 235).
std::uint16_t UOFiddlerPaletteValue(const TBINColor& c);

// palette_<n>.txt: blue in bits 14..10, bit 15 clear, near-white kept.
std::uint16_t MulPatcherPaletteValue(const TBINColor& c);

std::string UOFiddlerPaletteText(const std::vector<TBINColor>& palette);
std::string MulPatcherPaletteText(const std::vector<TBINColor>& palette);

// Creates or replaces a file with exactly these bytes; throws Error
// "Cannot create file \"<full path>\". <cause>" on failure.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace velmora
