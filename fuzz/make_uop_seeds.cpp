// Writes the starting corpus for fuzz_uop (kept in fuzz/corpus/uop/): small archives
// made by the UOP writer, stored and zlib, one and several blocks, an unused slot.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/format/binwriter.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"

namespace {

// Each frame is 2 by 2 and lists four cells to match: colour 0, colour 1 with weight 3, an index
// of -1 that names no palette entry, and colour 1 with weight 0. The frames differ in nothing but
// their FrameId.
std::vector<std::uint8_t> SmallAnimation(int frames) {
    velmora::BinFileContents layout;
    layout.MainInitX = -2;
    layout.MainInitY = -4;
    layout.MainEndX = 2;
    layout.MainEndY = 0;
    layout.Palette = {{200, 10, 10, 0}, {10, 200, 10, 0}};
    for (int i = 0; i < frames; ++i) {
        velmora::BinFrameContents f;
        f.FrameId = std::uint16_t(i);
        f.InitX = -1;
        f.InitY = -3;
        f.Width = 2;
        f.Height = 2;
        f.Cells = {{0, 0}, {1, 3}, {-1, 0}, {1, 0}};
        layout.Frames.push_back(f);
    }
    return velmora::BuildBinFile(layout);
}

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_uop_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    using velmora::UopCompression;
    using velmora::UopInput;
    // The key is the hash of the name made from body and action, and the action also picks the
    // length: action 4 gives 1 + 4 % 3 = 2 frames, action 5 gives 3.
    auto entry = [](int body, int action, UopCompression c) {
        return UopInput{velmora::UopNameHash(velmora::UopAnimationName(body, action)), SmallAnimation(1 + action % 3), c,
                        0, false};
    };
    // Two slots a block are enough for the one-entry archives, while the five inputs of blocks.uop
    // have to spread over several blocks.
    const velmora::UopWriteOptions tight{.BlockCapacity = 2, .FirstBlock = 0x20};
    Write(dir / "stored-one.uop", velmora::BuildUopArchive({entry(400, 4, UopCompression::Stored)}, tight));
    Write(dir / "zlib-one.uop", velmora::BuildUopArchive({entry(7, 0, UopCompression::Zlib)}, tight));
    // The inputs written out by hand are here: the unused slot in the middle, and three bytes that
    // SmallAnimation did not make, under the plain key 9.
    Write(dir / "blocks.uop",
          velmora::BuildUopArchive({entry(1, 0, UopCompression::Stored), entry(1, 1, UopCompression::Zlib),
                                    {0, {}, UopCompression::Stored, 0, true}, entry(2, 5, UopCompression::Zlib),
                                    {9, {1, 2, 3}, UopCompression::Stored, 8, false}},
                                   tight));
    Write(dir / "empty.uop", velmora::BuildUopArchive({}, tight));
    return 0;
}
