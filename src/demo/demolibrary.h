// The demo library: a few procedurally drawn, animated creatures written as a small
// animation library (<dir>/<six-digit body>/<two-digit action>.bin), so that a
// first-time user has something worth opening. The bytes are the same on every run
// and on every machine: the drawing uses no library randomness and no library
// trigonometry, only its own integer-seeded arithmetic.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/filewrite.h"

namespace velmora {

struct DemoFile {
    std::string BodyFolder;  // "000100"
    std::string FileName;    // "04.bin"
    std::vector<std::uint8_t> Bytes;
};

// Hands every file of the demo library to `sink`, one at a time, bodies in ascending
// order and each body's actions in ascending order.
void ForEachDemoFile(const std::function<void(const DemoFile&)>& sink);

// Writes the demo library into `dir`, creating it and its parents when missing.
// Files of the same names are replaced; nothing outside `dir` is written (a body
// folder or file that is a link is refused). A `dir` that holds a library or archives
// other than an earlier demo's, or lies inside one, is refused before anything is
// written (the output guard's refusal). Returns the number of files written.
// Throws Error naming the file on any failure.
std::size_t WriteDemoLibrary(const std::filesystem::path& dir, const WriteOptions& write = {});

// The name of the archive WriteDemoArchive writes.
inline constexpr const char* kDemoArchiveName = "AnimationFrame1.uop";

// Writes the same files as entries of one zlib-compressed UOP archive,
// `dir`/AnimationFrame1.uop, creating `dir` when missing, refused as WriteDemoLibrary
// refuses a folder. Returns the number of entries.
std::size_t WriteDemoArchive(const std::filesystem::path& dir, const WriteOptions& write = {});

}  // namespace velmora
