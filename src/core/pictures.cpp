/*
 * Every function here ignores its arguments and returns at once: with empty bytes, no value or
 * false, or without writing a file.
 */
#include "pictures.h"

namespace velmora {

std::vector<std::uint8_t> EncodeBmp(const Bitmap32&) { return {}; }
void SaveBitmapAsBmp(const Bitmap32&, const std::filesystem::path&) {}
std::optional<std::vector<std::uint8_t>> BitmapToPng(const Bitmap32&, bool, bool, std::uint32_t, int, int) { return std::nullopt; }
bool SaveBitmapAsPng(const Bitmap32&, bool, TColor32, const std::filesystem::path&, int, int) noexcept { return false; }

}  // namespace velmora
