/*
 * Lays out a small three-frame animation, writes it to disk for commands that take a path, and
 * parses bytes back into the loaded form.
 */
#include "clifixtures.h"

#include <stdexcept>

namespace velmora::clitest {

BinLayout SampleLayout() {
    BinLayout layout;
    layout.Box(-10, -20, 10, 0)
        .Colours({{10, 20, 30, 0}, {240, 250, 245, 0}, {200, 100, 50, 0}, {100, 150, 200, 128}})
        .Frame(-5, -10, 4, 2, {kEmpty, Px(2, 10), Px(1), Px(3), Px(3, 3), kEmpty, kEmpty, kEmpty})
        .Solid(5, -3, 4, 3, 2)
        .End(1, -6)
        .Solid(-15, -2, 30, 2, 0);
    return layout;
}

std::string WriteSample(const ScratchFolder& folder) {
    const std::string path = folder / "sample.bin";
    SampleLayout().Write(path);
    return path;
}

LoadedAnimation ParseSample(const std::vector<std::uint8_t>& bytes) {
    LoadedAnimation anim;
    // Throwing ends the calling test, so none goes on with an animation that did not load.
    if (ParseBinFile(bytes, anim).Status != LoadStatus::Loaded) throw std::runtime_error("sample does not load");
    return anim;
}

}  // namespace velmora::clitest
