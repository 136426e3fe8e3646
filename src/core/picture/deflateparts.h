// One zlib stream deflated in parts on several threads. Each part is deflated on its
// own (libdeflate, which has no way to flush mid-stream) and ended at a byte-aligned
// point that another part can follow, as a sync flush would; the last part ends the
// stream. The parts lose only each other's history, which costs a fraction of a
// percent for parts of a MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

class WorkShare;

// Makes the raw deflate stream in bytes[0, length), complete with a final block, one
// that another may follow: clears its last block's final bit and appends an empty
// stored block, which ends on a byte. Returns the new length (at most length + 5),
// or std::nullopt when the stream cannot be read to its end within `length`. Reads
// and writes only bytes[0, capacity).
std::optional<std::size_t> OpenDeflateEnd(std::uint8_t* bytes, std::size_t length, std::size_t capacity);

// The zlib stream of `data` at libdeflate level `level`, with the header
// libdeflate_zlib_compress gives it, deflated in parts of `partBytes` (the last takes
// the rest) on the threads of `share`. Throws std::bad_alloc.
std::vector<std::uint8_t> ZlibInParts(std::span<const std::uint8_t> data, int level, std::size_t partBytes,
                                      WorkShare& share);

}  // namespace velmora
