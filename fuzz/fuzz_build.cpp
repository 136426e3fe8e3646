// Feeds the build's inputs: a sheet's JSON (Velmora's or Aseprite's) and the PNG it
// names, both from the fuzzer's bytes, then builds the action and loads the file it
// gives. Lying sizes, cells off the sheet, broken PNGs and odd tags must end in an
// Error; a file that is built must load.
//
// Input: one byte of options (bit 0 edges, bit 1 dither), two bytes little-endian of
// JSON length, the JSON, then the PNG.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "core/authoring/actioninput.h"
#include "core/format/animdata.h"
#include "core/picture/actionbin.h"
#include "core/picture/pngread.h"
#include "fuzztarget.h"

int velmora::fuzz::FuzzBuild(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t flags = data[0];
    const std::size_t jsonLength = std::size_t(data[1]) | (std::size_t(data[2]) << 8);
    if (jsonLength > size - 3) return 0;
    const std::string_view json(reinterpret_cast<const char*>(data + 3), jsonLength);
    const std::span<const std::uint8_t> png(data + 3 + jsonLength, size - 3 - jsonLength);

    velmora::BuildInputOptions options;
    options.Picture.MaxSide = 512;
    options.Picture.MaxPixels = 1 << 16;
    options.MaxTotalPixels = 1 << 17;
    try {
        const velmora::BuildInput input = velmora::ParseSheetInput(
            json, "fuzz.json", [&](const std::string&) { return velmora::DecodePng(png, options.Picture); }, options);
        if (input.Frames.size() > 1000) return 0;
        velmora::ActionBuildOptions build;
        build.Edges = (flags & 1) != 0;
        build.Dither = (flags & 2) != 0;
        build.AllowPartialDirections = true;
        build.Box = input.Box;
        const velmora::BuiltAction built = velmora::BuildActionBin(input.Frames, build);
        velmora::LoadedAnimation anim;
        if (velmora::ParseBinFile(built.File, anim).Status != velmora::LoadStatus::Loaded) std::abort();
        if (anim.FrameCount != std::int32_t(input.Frames.size()) || anim.BinPalette.size() > 256) std::abort();
    } catch (const velmora::Error&) {
    }
    return 0;
}

VELMORA_FUZZ_ENTRY(velmora::fuzz::FuzzBuild)
