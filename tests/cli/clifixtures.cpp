#include "clifixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmora::clitest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-cli-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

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

std::string WriteSample(const TempFolder& folder) {
    const std::string path = folder / "sample.bin";
    WriteBytes(path, BuildBinFile(SampleSpec()));
    return path;
}

LoadedAnimation ParseSample(const std::vector<std::uint8_t>& bytes) {
    LoadedAnimation anim;
    if (ParseBinFile(bytes, anim).Status != LoadStatus::Loaded) throw std::runtime_error("sample does not load");
    return anim;
}

}  // namespace velmora::clitest
