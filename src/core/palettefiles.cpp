/*
 * Converts palette colours to 16-bit values, joins them into text one number per line, and writes
 * bytes to disk. Both text functions run the same template and differ only in the value function
 * they pass, so line layout is shared while the colour rules stay separate.
 */
#include "palettefiles.h"

#include <span>

#include "filewrite.h"
#include "utils.h"

namespace velmora {

namespace {

constexpr std::uint8_t kNearWhite = 235;

}  // namespace

std::uint16_t UOFiddlerPaletteValue(const TBINColor& c) {
    // All three channels must exceed 235: (240, 240, 240) is lowered, while (255, 255, 200) keeps
    // its values.
    const bool nearWhite = c.Red > kNearWhite && c.Green > kNearWhite && c.Blue > kNearWhite;
    const std::uint32_t packed = nearWhite
        ? std::uint32_t(kNearWhite) | (std::uint32_t(kNearWhite) << 8) | (std::uint32_t(kNearWhite) << 16)
        : std::uint32_t(c.Red) | (std::uint32_t(c.Green) << 8) | (std::uint32_t(c.Blue) << 16);
    return std::uint16_t(ColorToRgb555(packed) | 0x8000);
}

std::uint16_t MulPatcherPaletteValue(const TBINColor& c) {
    return ColorToRgb555(MakeColor32(c.Red, c.Green, c.Blue, 255));
}

namespace {

template <typename ValueOf>
std::string PaletteText(const std::vector<TBINColor>& palette, ValueOf valueOf) {
    std::string text;
    // A 16-bit value has at most five digits, plus CR LF.
    text.reserve(palette.size() * 7);
    for (const TBINColor& c : palette) {
        text += std::to_string(valueOf(c));
        text += "\r\n";
    }
    return text;
}

}  // namespace

std::string UOFiddlerPaletteText(const std::vector<TBINColor>& palette) {
    return PaletteText(palette, UOFiddlerPaletteValue);
}

std::string MulPatcherPaletteText(const std::vector<TBINColor>& palette) {
    return PaletteText(palette, MulPatcherPaletteValue);
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    WriteWholeFile(path, {std::as_bytes(std::span(bytes.data(), bytes.size()))});
}

}  // namespace velmora
