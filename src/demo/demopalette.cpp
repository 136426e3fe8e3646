/*
 * Turns each material's look into a run of palette entries from dark to light, and later picks the
 * entry within a run that suits a shade. The colours are worked out once, when the palette is
 * built; choosing an index afterwards is arithmetic on the ramp alone.
 */
#include "demo/demopalette.h"

#include <algorithm>

#include "demo/demomath.h"

namespace velmora::demo {

namespace {

struct Rgb {
    double R, G, B;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {Lerp(a.R, b.R, t), Lerp(a.G, b.G, t), Lerp(a.B, b.B, t)}; }

std::uint8_t ToByte(double v) { return std::uint8_t(Clamp(std::floor(v + 0.5), 0, 255)); }

// Shadows lean towards a cool violet and the light towards a warm white, as painted
// sprites do; the plain colour sits at kPlainShade.
Rgb ShadeColor(const MaterialLook& look, double t) {
    const Rgb base{double(look.Red), double(look.Green), double(look.Blue)};
    // Glow 0 starts the ramp at 16% of the base colour, tinted 35% violet; Glow 1 starts it at 66%
    // with no tint.
    const double darkness = 0.16 + 0.5 * look.Glow;
    const Rgb dark = Mix(Rgb{base.R * darkness, base.G * darkness, base.B * darkness}, Rgb{14, 10, 28}, 0.35 * (1 - look.Glow));
    if (t <= kPlainShade) return Mix(dark, base, t / kPlainShade);
    const double u = (t - kPlainShade) / (1 - kPlainShade);
    const Rgb light = look.WhiteHighlight ? Rgb{250, 248, 242} : Mix(base, Rgb{255, 246, 225}, 0.45);
    return Mix(base, light, u);
}

}  // namespace

DemoPalette BuildDemoPalette(std::span<const MaterialLook> looks) {
    DemoPalette palette;
    for (const MaterialLook& look : looks) {
        // Two shades at least, because the loop below divides by shades - 1.
        const int shades = std::max(2, look.Shades);
        palette.Ramps.push_back({int(palette.Colors.size()), shades});
        palette.Looks.push_back(look);
        for (int i = 0; i < shades; ++i) {
            const Rgb c = ShadeColor(look, double(i) / double(shades - 1));
            palette.Colors.push_back({ToByte(c.R), ToByte(c.G), ToByte(c.B), look.Transparency});
        }
    }
    if (palette.Colors.size() > 256) palette.Colors.resize(256);
    return palette;
}

int ShadeIndex(const DemoPalette& palette, int material, double shade, double dither) {
    const MaterialRamp& ramp = palette.Ramps[std::size_t(material)];
    // With 16 shades, shade 0.72 and no dither this is 10.8 + 0.5, so step 11; a dither of -0.45
    // gives 10.85 and step 10.
    const double at = Clamp(shade, 0, 1) * double(ramp.Shades - 1) + 0.5 + dither;
    const int step = int(Clamp(std::floor(at), 0, double(ramp.Shades - 1)));
    return std::min(255, ramp.First + step);
}

}  // namespace velmora::demo
