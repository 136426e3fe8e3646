// PNG pictures: true colour with or without alpha, or a palette picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/base/types.h"

namespace velmora {

// The PNG file in memory. Throws Error saying why a picture cannot be encoded (an empty
// bitmap, a level outside 0..9, an interlace method other than 0 or 1, no memory).
// transparentColor is a system colour value 0x00BBGGRR; it matters only for a palette
// picture (convertTo8Bit). interlaceMethod: 0 none, 1 Adam7.
std::vector<std::uint8_t> EncodePng(const Bitmap32& bitmap, bool convertTo8Bit, bool transparent,
                                    std::uint32_t transparentColor, int compressionLevel, int interlaceMethod);

// Writes a true-colour PNG (alpha from the bitmap when `transparent`), creating or
// replacing the file. Throws Error naming the file and the cause; nothing is created
// for a picture that cannot be encoded.
void WritePngFile(const Bitmap32& bitmap, bool transparent, Rgba32 transparentColor,
                  const std::filesystem::path& fileName, int compressionLevel, int interlaceMethod,
                  const WriteOptions& write = {});

// Where the rows of a picture too large to hold at once come from: asked for each y
// from 0 to the height - 1 in order, once each, it gives the row's `width` pixels,
// valid until the next call. It may throw; the encoding then stops with that exception.
using PngRowSource = std::function<const Rgba32*(std::int32_t y)>;

class AtomicFileWriter;
class WorkShare;

// Encodes a true-colour picture with alpha into `file` as `rows` hands the rows over:
// the bytes of EncodePng(picture, false, true, 0, compressionLevel, 0), holding the
// filtered rows (one byte more per row than the picture's four per pixel) up to 64 MiB
// and a band of them beyond. With a `share`, filtered rows held whole are deflated in
// parts on its threads: the same pixels in other bytes, the same bytes for any number
// of threads. `file` is left to its owner to commit. Throws Error naming the file.
void WritePngRows(std::int32_t width, std::int32_t height, const PngRowSource& rows, AtomicFileWriter& file,
                  int compressionLevel, WorkShare* share = nullptr);

// Filtered pixel data up to this many bytes (64 MiB unless set) is deflated in one
// piece, that of larger pictures band by band; tests lower it to reach the second way
// with small pictures. std::nullopt restores the default.
void SetPngWholeDataLimitForTesting(std::optional<std::size_t> bytes);

// Filtered pixel data deflated on several threads goes in parts of this many bytes
// (1 MiB unless set); tests lower it to split small pictures. std::nullopt restores
// the default.
void SetPngPartBytesForTesting(std::optional<std::size_t> bytes);

}  // namespace velmora
