// The demo creatures' palettes: one ramp of shades per material, from shadow to
// highlight, so that shading is a choice of index within the ramp.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/types.h"

namespace velmora::demo {

struct MaterialLook {
    std::uint8_t Red = 128;    // the colour where the light falls fully and plainly
    std::uint8_t Green = 128;
    std::uint8_t Blue = 128;
    int Shades = 16;           // entries in the ramp
    double Shine = 0;          // strength of the highlight, 0 for matte
    int Gloss = 8;             // tightness of the highlight
    bool WhiteHighlight = false;   // the ramp's top runs to near-white (all channels above 235)
    std::uint8_t Transparency = 0; // the fourth byte of every entry of the ramp
    double Glow = 0;           // light of its own (eyes): lifts the darkest shade
};

struct MaterialRamp {
    int First = 0;   // palette index of the darkest shade
    int Shades = 1;
};

struct DemoPalette {
    std::vector<PaletteColour> Colors;
    std::vector<MaterialRamp> Ramps;  // by material number
    std::vector<MaterialLook> Looks;  // by material number
};

// Lays the ramps out one after another; at most 256 entries in all.
DemoPalette BuildDemoPalette(std::span<const MaterialLook> looks);

// The shade of a material's surface on 0..1, where 0.72 is its plain colour.
constexpr double kPlainShade = 0.72;

// The palette index for a shade; `dither` in -0.5..0.5 breaks up the steps.
int ShadeIndex(const DemoPalette& palette, int material, double shade, double dither);

}  // namespace velmora::demo
