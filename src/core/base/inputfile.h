// Reading a whole input file the user named: only a regular file is read. A FIFO, a
// device or a socket named as a picture or a JSON would block for ever or never end,
// so it is refused before anything is read from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <stop_token>

#include "core/base/workobserver.h"

namespace velmora {

// The file's bytes. Throws Error naming the file: Read when it cannot be opened, is not
// a regular file or reading fails, TooLarge past `maxBytes` (checked
// before reading), Cancelled (with `cancelledText`) once `stop` asks to stop.
std::string ReadInputFile(const std::filesystem::path& path, std::uint64_t maxBytes, const std::string& tooLargeWhat,
                          std::stop_token stop = {}, const std::string& cancelledText = "Reading was cancelled.");

// The first `most` bytes of the file (fewer when it is shorter), with the same refusals.
std::string ReadInputFileStart(const std::filesystem::path& path, std::size_t most);

// What a file that is not a regular one is, for the refusal: "a FIFO", "a folder", "a socket", ...
std::string FileKindText(unsigned mode);

}  // namespace velmora
