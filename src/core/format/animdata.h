// The BIN animation file and the loaded animation.
//
// File layout (little-endian, offsets from the first byte of the file):
//   header       40 bytes at 0
//     0  char[4] "AMOU"          8  int32 FileSize (end of the pixel stream)
//     16 int16 MainInitX  18 MainInitY  20 MainEndX  22 MainEndY
//     24 int32 ColorCount 28 int32 PaletteOffset
//     32 int32 FrameCount 36 int32 FrameTableOffset   (4 and 12: not read)
//   palette      ColorCount x 4 bytes (Red, Green, Blue, Transparency) at PaletteOffset
//   frame table  FrameCount x 16 bytes at FrameTableOffset
//     0 uint16 FrameId  4 int16 InitX  6 InitY  8 EndX  10 EndY
//     12 int32 DataOffset, counted from the first byte of this entry
//   pixel stream from PixelBase = FrameTableOffset + 16 x FrameCount up to FileSize
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/types.h"

namespace velmora {

constexpr std::size_t kBinHeaderSize = 40;
constexpr std::size_t kBinFrameEntrySize = 16;

// A BIN file as loaded: header fields, palette, frame table and pixel stream. A
// successful load replaces it whole.
struct LoadedAnimation {
    std::int16_t MainInitX = 0;
    std::int16_t MainInitY = 0;
    std::int16_t MainEndX = 0;
    std::int16_t MainEndY = 0;
    std::int32_t ColorCount = 0;
    std::vector<PaletteColour> BinPalette;  // exactly ColorCount entries
    std::int32_t FrameCount = 0;
    std::int32_t FrameTableOffset = 0;
    std::vector<FrameRecord> DrawFrames;  // exactly FrameCount entries
    std::int64_t PixelBase = 0;
    std::vector<std::uint8_t> PixelData;  // the file's bytes from PixelBase up to FileSize
};

enum class LoadStatus {
    Loaded,        // the animation was replaced
    NoFile,        // nothing exists at the path (or it is a folder): silent
    NotAnimation,  // wrong magic: the text is "This is not UOSA BIN file!" (NotABin)
    Damaged,       // layout broken: the text starts "Damaged UOSA BIN file: " (Damaged)
    ReadError,     // the file exists but could not be read: the text names the file (Read, or
                   // the archive's own code for an action inside one)
};

// A load's outcome: callers that go on past a rejected file (a scan's log, the folder
// exports) branch on Status; the Error says why whenever the file was there but not loaded.
struct LoadResult {
    LoadStatus Status = LoadStatus::NoFile;
    std::optional<Error> Failure;  // for NotAnimation, Damaged and ReadError

    // For NotAnimation and Damaged, the log line; else the error's text.
    std::string Text() const { return Failure ? std::string(Failure->what()) : std::string(); }
};

// The Error that ends a caller's work when the load did not succeed: a read error as the
// loader told it, a rejected or damaged file as "<name>: <log line>", and nothing at the
// path as "<name>: <missing>" (Missing).
Error LoadFailure(const LoadResult& result, const std::string& name, const std::string& missing);

inline constexpr const char* kNotBinFileLine = "This is not UOSA BIN file!";
inline constexpr const char* kDamagedPrefix = "Damaged UOSA BIN file: ";

// The largest animation the loader accepts. A real action file is well under 10 MB; a
// header whose FileSize (or palette) reaches past this is refused as damaged before
// anything is allocated, so a lying header cannot make the loader take gigabytes.
struct BinLimits {
    std::int64_t MaxFileSize = std::int64_t(256) * 1024 * 1024;
};

// Parses a whole file held in memory. On anything but Loaded, `anim` is untouched.
LoadResult ParseBinFile(std::span<const std::uint8_t> bytes, LoadedAnimation& anim,
                        const BinLimits& limits = {});

// Reads only what the header names - the palette, the frame table and the pixel stream
// up to FileSize - each straight into its place in the animation, so loading takes
// about FileSize bytes of memory. Bytes behind FileSize are never read. A file longer
// than 2 GiB is refused unread. On anything but Loaded, `anim` is untouched.
LoadResult LoadAction(const std::filesystem::path& path, LoadedAnimation& anim,
                       const BinLimits& limits = {});

}  // namespace velmora
