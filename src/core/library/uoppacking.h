// Between the two forms of a library: UOP archives unpacked into a folder of extracted
// files (<dir>/<body folder>/<action file>), and a folder packed into one archive.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/format/uoparchive.h"

namespace velmora {

struct PackingSummary {
    std::size_t Files = 0;          // files written (unpack) or entries packed (pack)
    std::vector<std::string> Log;   // notes for the user: replaced entries, names left out
};

// Writes every animation of the archives (later archives replacing earlier ones, as the
// library scan has it) to `outDir`/%06d/%02d.bin, byte for byte the entries; creates the
// folders, replaces files of the same names, refuses to write through a link. Reads one
// entry at a time. Throws Error naming the archive or the file on any failure.
PackingSummary UnpackArchives(const std::vector<std::filesystem::path>& archives, const std::filesystem::path& outDir,
                              const UopLimits& limits = {}, const WriteOptions& write = {});

// Packs the extracted library `root` into the archive `archive`. Body folders 0 to 4095
// and action files named as a library names them ("04.bin", any letter case) become
// entries; every other file is left out with a note. Refuses an archive inside `root`.
// Throws Error naming the file on any failure.
PackingSummary PackLibrary(const std::filesystem::path& root, const std::filesystem::path& archive,
                           UopCompression compression, const UopLimits& limits = {}, const WriteOptions& write = {});

}  // namespace velmora
