// Writes a starting corpus for fuzz_bin: valid BIN files of several shapes, built by
// the BIN writer, plus a few streams no careful encoder would write.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/format/binwriter.h"

namespace {

using velmora::BinCell;
using velmora::BinFileContents;
using velmora::BinFrameContents;
using Bytes = std::vector<std::uint8_t>;

// Fills count entries from a generator seeded by the caller. The standard fixes what mt19937
// yields, so a seed gives the same palette on every run. The last byte is zero about two times in
// three and random otherwise.
std::vector<velmora::PaletteColour> Palette(int count, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<velmora::PaletteColour> p(static_cast<std::size_t>(count));
    for (auto& c : p) c = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng() % 3 ? 0 : rng())};
    return p;
}

// Draws one of eight kinds per cell: 0 to 2 leave the cell as constructed, 3 to 5 give an index
// with weight 0, 6 and 7 an index with a weight from 1 to 15. The index stays below colors, which
// must be above zero once the frame has cells. A 12 by 20 frame starts at -6, -20; a zero side
// leaves no cells.
BinFrameContents RandomFrame(std::int32_t w, std::int32_t h, int colors, std::uint32_t seed) {
    std::mt19937 rng(seed);
    BinFrameContents f;
    f.InitX = std::int16_t(-w / 2);
    f.InitY = std::int16_t(-h);
    f.Width = w;
    f.Height = h;
    f.Cells.resize(std::size_t(w) * std::size_t(h));
    for (BinCell& c : f.Cells) {
        const auto kind = rng() % 8;
        if (kind < 3) continue;
        c.Index = std::int32_t(rng() % std::uint32_t(colors));
        c.Weight = kind < 6 ? 0 : std::uint8_t(1 + rng() % 15);
    }
    return f;
}

// Sets just the end corner and the stream and leaves Cells alone, so negative sides can pass
// through, where RandomFrame would size its cells by them.
BinFrameContents RawFrame(std::int16_t w, std::int16_t h, Bytes stream) {
    BinFrameContents f;
    f.EndX = w;
    f.EndY = h;
    f.RawStream = std::move(stream);
    return f;
}

// One layout is changed step by step and copied at each push_back. The bounds set first therefore
// hold for all the seeds, and palette and frames must be replaced or cleared before the next copy.
std::vector<BinFileContents> Seeds() {
    std::vector<BinFileContents> seeds;
    BinFileContents s;
    s.MainInitX = -20;
    s.MainInitY = -30;
    s.MainEndX = 20;
    s.MainEndY = 2;

    s.Palette = Palette(5, 1);  // one frame, the worked example's stream
    s.Frames = {RawFrame(4, 2, {0x01, 0x82, 0xA3, 0x02, 0x01, 0x03, 0x04, 0x03})};
    seeds.push_back(s);

    s.Palette = Palette(64, 2);  // a small action
    s.Frames.clear();
    for (std::uint32_t i = 0; i < 5; ++i) s.Frames.push_back(RandomFrame(12 + std::int32_t(i), 20, 64, 10 + i));
    seeds.push_back(s);

    s.Palette = Palette(256, 3);  // wide rows, long runs
    s.Frames = {RandomFrame(300, 4, 256, 20), RandomFrame(1, 40, 256, 21), RandomFrame(0, 3, 256, 22)};
    seeds.push_back(s);

    s.Palette = Palette(3, 4);  // index bytes past the palette, runs past the frame, cut-off streams
    s.Frames = {RawFrame(2, 2, {0x80, 0x00, 0x00, 0x84, 0xFF, 9, 9, 9, 9, 9, 9}),
                RawFrame(3, 1, {0x85, 0x11, 1, 2}), RawFrame(-4, -3, {0x7F, 0x7F}), RawFrame(5, 0, {})};
    seeds.push_back(s);

    s.Palette = Palette(300, 5);  // more colours than an index byte reaches; no frames
    // Without this the raw frames of the seed before would be copied along.
    s.Frames.clear();
    seeds.push_back(s);
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const BinFileContents& layout : Seeds()) {
        const Bytes file = velmora::BuildBinFile(layout);
        // The names run from seed-0.bin to seed-4.bin, so a second run writes over the files of
        // the first.
        const auto path = dir / ("seed-" + std::to_string(n++) + ".bin");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    std::printf("%d seeds written to %s\n", n, dir.string().c_str());
    return 0;
}
