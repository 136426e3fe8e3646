#include "clifixtures.h"

#include <stdexcept>

namespace velmora::clitest {

namespace {

BinFrameContents Grid(std::int16_t x, std::int16_t y, std::int32_t w, std::int32_t h, std::vector<BinCell> cells) {
    BinFrameContents f;
    f.InitX = x;
    f.InitY = y;
    f.Width = w;
    f.Height = h;
    f.Cells = std::move(cells);
    return f;
}

}  // namespace

BinFileContents SampleSpec() {
    BinFileContents layout;
    layout.MainInitX = -10;
    layout.MainInitY = -20;
    layout.MainEndX = 10;
    layout.MainEndY = 0;
    layout.Palette = {{10, 20, 30, 0}, {240, 250, 245, 0}, {200, 100, 50, 0}, {100, 150, 200, 128}};
    layout.Frames.push_back(Grid(-5, -10, 4, 2, {{-1, 0}, {2, 10}, {1, 0}, {3, 0}, {3, 3}, {-1, 0}, {-1, 0}, {-1, 0}}));
    BinFrameContents backwards = Grid(5, -3, 4, 3, std::vector<BinCell>(12, BinCell{2, 0}));
    backwards.FrameId = 1;
    backwards.EndX = 1;
    backwards.EndY = -6;
    layout.Frames.push_back(backwards);
    BinFrameContents wide = Grid(-15, -2, 30, 2, std::vector<BinCell>(60, BinCell{0, 0}));
    wide.FrameId = 2;
    layout.Frames.push_back(wide);
    return layout;
}

std::string WriteSample(const ScratchFolder& folder) {
    const std::string path = folder / "sample.bin";
    WriteFileBytes(path, BuildBinFile(SampleSpec()));
    return path;
}

LoadedAnimation ParseSample(const std::vector<std::uint8_t>& bytes) {
    LoadedAnimation anim;
    if (ParseBinFile(bytes, anim).Status != LoadStatus::Loaded) throw std::runtime_error("sample does not load");
    return anim;
}

}  // namespace velmora::clitest
