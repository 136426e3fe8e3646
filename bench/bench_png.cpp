// Encoding a 2048 x 2048 frame as PNG against zlib's compress2 at level 1 over the same
// 16 MiB of pixel bytes (the bar: at most 1.5 times as long, one thread), with a frame
// of drawn art and one of noise, the worst case. The file's size is set against what
// libpng made of the same picture at level 5 with its own filter choice (the bar: at
// most 1.1 times as large); that encoding runs here too, as the old way's time.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/base/types.h"
#include "core/picture/png.h"

namespace velmora {
namespace {

constexpr std::int32_t kSide = 2048;
constexpr int kLevel = 5;  // what render and the window's picture saver use

// A figure drawn the way the game's art is: shaded bodies of a few materials, 32
// shades each (256 colours in all), dark outlines, soft edges, on a transparent ground.
Bitmap32 ArtFrame() {
    Bitmap32 b{kSide, kSide, std::vector<Rgba32>(std::size_t(kSide) * kSide, 0)};
    std::mt19937 rng(5);
    for (int part = 0; part < 24; ++part) {
        const double cx = 300 + rng() % 1450, cy = 300 + rng() % 1450;
        const double rx = 80 + rng() % 350, ry = 80 + rng() % 350;
        const int material = int(rng() % 8);
        const int red = 40 + material * 25, green = 90 + material * 13, blue = 150 - material * 15;
        for (int y = std::max(0, int(cy - ry)); y < std::min(kSide, int(cy + ry + 1)); ++y)
            for (int x = std::max(0, int(cx - rx)); x < std::min(kSide, int(cx + rx + 1)); ++x) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry, d = dx * dx + dy * dy;
                if (d > 1) continue;
                const double light = 0.5 + 0.5 * (-dx * 0.6 - dy * 0.8) * std::sqrt(1 - d);
                const int shade = std::clamp(int(light * 31), 0, 31);
                auto channel = [&](int c) { return std::uint8_t(std::min(255, c * (16 + shade) / 48)); };
                Rgba32 colour = MakeColor32(channel(red), channel(green), channel(blue), 255);
                if (d > 0.97) colour = MakeColor32(20, 16, 12, 255);         // outline
                if (d > 0.995) colour = MakeColor32(20, 16, 12, 128);        // soft edge
                b.Pixels[std::size_t(y) * kSide + std::size_t(x)] = colour;
            }
    }
    return b;
}

Bitmap32 NoiseFrame() {
    Bitmap32 b{kSide, kSide, std::vector<Rgba32>(std::size_t(kSide) * kSide)};
    std::mt19937 rng(1);
    for (Rgba32& p : b.Pixels) p = Rgba32(rng());
    return b;
}

const Bitmap32& Frame(bool art) {
    static const Bitmap32 artFrame = ArtFrame();
    static const Bitmap32 noiseFrame = NoiseFrame();
    return art ? artFrame : noiseFrame;
}

// How the picture was encoded before: libpng's rows in, its adaptive filters, zlib at 5.
std::vector<std::uint8_t> LibpngEncode(const Bitmap32& bitmap) {
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_compression_level(png, kLevel);
    png_set_IHDR(png, info, png_uint_32(bitmap.Width), png_uint_32(bitmap.Height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(bitmap.Width) * 4);
    for (std::int32_t y = 0; y < bitmap.Height; ++y) {
        for (std::int32_t x = 0; x < bitmap.Width; ++x) {
            const Rgba32 c = bitmap.Pixels[std::size_t(y) * std::size_t(bitmap.Width) + std::size_t(x)];
            row[std::size_t(x) * 4] = RedOf(c);
            row[std::size_t(x) * 4 + 1] = GreenOf(c);
            row[std::size_t(x) * 4 + 2] = BlueOf(c);
            row[std::size_t(x) * 4 + 3] = AlphaOf(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

void BM_PngEncode(benchmark::State& state, bool art) {
    const Bitmap32& frame = Frame(art);
    std::size_t size = 0;
    for (auto _ : state) size = EncodePng(frame, false, true, 0, kLevel, 0).size();
    state.counters["bytes"] = double(size);
    state.counters["size_vs_libpng5"] = double(size) / double(LibpngEncode(frame).size());
}
BENCHMARK_CAPTURE(BM_PngEncode, art, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PngEncode, noise, false)->Unit(benchmark::kMillisecond);

// The baseline: zlib at level 1 over the frame's 16 MiB of pixel bytes as they lie.
void BM_Compress2Level1(benchmark::State& state, bool art) {
    const Bitmap32& frame = Frame(art);
    const auto* raw = reinterpret_cast<const Bytef*>(frame.Pixels.data());
    const uLong rawLength = uLong(frame.Pixels.size() * sizeof(Rgba32));
    std::vector<Bytef> out(compressBound(rawLength));
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        if (compress2(out.data(), &length, raw, rawLength, 1) != Z_OK) state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK_CAPTURE(BM_Compress2Level1, art, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compress2Level1, noise, false)->Unit(benchmark::kMillisecond);

// The old encoding's time, for the record.
void BM_LibpngLevel5(benchmark::State& state, bool art) {
    const Bitmap32& frame = Frame(art);
    std::size_t size = 0;
    for (auto _ : state) size = LibpngEncode(frame).size();
    state.counters["bytes"] = double(size);
}
BENCHMARK_CAPTURE(BM_LibpngLevel5, art, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibpngLevel5, noise, false)->Unit(benchmark::kMillisecond);

// A palette PNG: the frame's colours reduced by libimagequant and each drawn as its
// nearest entry, the reduction GIF frames share; noise is the worst case (millions of
// colours merged into buckets first, then a nearest entry for each).
void BM_PalettePng(benchmark::State& state, bool art) {
    const Bitmap32& frame = Frame(art);
    std::size_t size = 0;
    for (auto _ : state) size = EncodePng(frame, true, false, 0, kLevel, 0).size();
    state.counters["bytes"] = double(size);
}
BENCHMARK_CAPTURE(BM_PalettePng, art, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PalettePng, noise, false)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace velmora
