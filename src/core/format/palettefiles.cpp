/*
 * Packs palette colours into 15-bit values and prints them as text, one number per line. Both text
 * formats share one template and differ only in the function that turns an entry into its number.
 */
#include "core/format/palettefiles.h"

#include "core/base/types.h"

namespace velmora {

std::uint16_t ColorToRgb555(std::uint32_t color) {
    const std::uint32_t b0 = color & 0xFF;
    const std::uint32_t b1 = (color >> 8) & 0xFF;
    const std::uint32_t b2 = (color >> 16) & 0xFF;
    return std::uint16_t(((b0 >> 3) << 10) | ((b1 >> 3) << 5) | (b2 >> 3));
}

namespace {

constexpr std::uint8_t kNearWhite = 235;

}  // namespace

std::uint16_t UOFiddlerPaletteValue(const PaletteColour& c) {
    // All three channels must be above 235: (240, 240, 240) becomes (235, 235, 235) and gives
    // 63421 with bit 15 set, while (240, 240, 235) keeps its values.
    const bool nearWhite = c.Red > kNearWhite && c.Green > kNearWhite && c.Blue > kNearWhite;
    const std::uint32_t packed = nearWhite
        ? std::uint32_t(kNearWhite) | (std::uint32_t(kNearWhite) << 8) | (std::uint32_t(kNearWhite) << 16)
        : std::uint32_t(c.Red) | (std::uint32_t(c.Green) << 8) | (std::uint32_t(c.Blue) << 16);
    return std::uint16_t(ColorToRgb555(packed) | 0x8000);
}

std::uint16_t MulPatcherPaletteValue(const PaletteColour& c) {
    return ColorToRgb555(MakeColor32(c.Red, c.Green, c.Blue, 255));
}

namespace {

template <typename ValueOf>
std::string PaletteText(const std::vector<PaletteColour>& palette, ValueOf valueOf) {
    std::string text;
    // A 16-bit value has at most five digits, plus CR LF, so the text never outgrows this
    // reservation.
    text.reserve(palette.size() * 7);
    for (const PaletteColour& c : palette) {
        text += std::to_string(valueOf(c));
        text += "\r\n";
    }
    return text;
}

}  // namespace

std::string UOFiddlerPaletteText(const std::vector<PaletteColour>& palette) {
    return PaletteText(palette, UOFiddlerPaletteValue);
}

std::string MulPatcherPaletteText(const std::vector<PaletteColour>& palette) {
    return PaletteText(palette, MulPatcherPaletteValue);
}

}  // namespace velmora
