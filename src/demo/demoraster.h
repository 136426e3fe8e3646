// Draws a demo scene the way the game's camera sees it: from the front and above,
// without perspective. Every pixel is sampled 4 x 4 times, which gives the share of
// the pixel the figure covers (its edge weight) and a smooth shade.
#pragma once

#include <vector>

#include "demo/demopalette.h"
#include "demo/demoscene.h"

namespace velmora::demo {

constexpr int kSamplesPerSide = 4;
constexpr int kSamplesPerPixel = kSamplesPerSide * kSamplesPerSide;

struct DemoPixel {
    int Material = -1;   // -1: nothing covers the pixel
    double Shade = 0;    // 0..1, see kPlainShade
    int Coverage = 0;    // covered samples, 0..kSamplesPerPixel
};

// Screen pixels with x to the right and y downwards; pixel (0, 0) of the image is
// screen pixel (Left, Top). The creature's origin lies at screen (0, 0).
struct DemoImage {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<DemoPixel> Pixels;

    const DemoPixel& At(int x, int y) const { return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
};

// `facing` turns the creature about the vertical: 0 faces the viewer, a quarter turn
// (pi / 2) faces right, pi faces away.
DemoImage RasterizeScene(const Scene& scene, const DemoPalette& palette, double facing);

// The image cut down to the pixels that something covers (empty when nothing does).
DemoImage CropToFigure(const DemoImage& image);

}  // namespace velmora::demo
