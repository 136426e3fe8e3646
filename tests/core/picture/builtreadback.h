// Reading built actions back for the build tests: the run stream of a frame as the
// grid it encodes, the frames of a BIN file as the pictures an author would edit, and
// the comparison of two files' canvases in every blend mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/format/animdata.h"
#include "core/format/binwriter.h"
#include "core/picture/actionbin.h"

namespace velmora::testing {

LoadedAnimation ParseBuilt(const std::vector<std::uint8_t>& bytes);

// The cells frame `index`'s runs encode, |width| x |height|, row by row. Fails the test
// when the stream is not the smallest one the grammar allows for those cells.
std::vector<BinCell> ReadRunsBack(const LoadedAnimation& anim, std::int32_t index);

// The same file with every edge pixel made full and every palette entry's Transparency
// 0, so that each blend mode draws it as the pictures show it.
std::vector<std::uint8_t> WithoutEdges(const std::vector<std::uint8_t>& bytes);

// Every frame on the animation's canvas in "normal" with normal colour 255 (colours as
// they are), anchored where the canvas puts the animation's origin.
std::vector<ActionPicture> CanvasPictures(const LoadedAnimation& anim);

// Same frame count, and every frame's canvas equal in all five blend modes.
void ExpectSameCanvases(const LoadedAnimation& expected, const LoadedAnimation& actual);

// A generated action without edge pixels: frames of varying size inside the box, a
// palette with repeated and unused colours, holes and a row longer than one run.
std::vector<std::uint8_t> GeneratedAction(std::uint32_t seed, std::int32_t frames);

// The distinct colours the frames use (by red, green, blue).
std::size_t ColoursUsed(const LoadedAnimation& anim);

}  // namespace velmora::testing
