// Files for the CLI tests: a scratch folder per test and a small animation built with
// the BIN writer, whose numbers the tests know.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/format/animdata.h"
#include "core/format/binwriter.h"

namespace velmora::clitest {

// A fresh, empty folder that is removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Three frames on a 21 x 21 canvas (box -10, -20 .. 10, 0):
//   0: 4 x 2 at (-5, -10), with edge pixels, a near-white and a see-through entry;
//   1: corners given end before start: Width -4, Height -3, a 4 x 3 bitmap;
//   2: 30 x 2, wider than the canvas, so the canvas view refuses it.
BinFileContents SampleSpec();

// The sample written to `folder`/sample.bin; returns the path.
std::string WriteSample(const TempFolder& folder);

// The animation as the core loads it from bytes.
LoadedAnimation ParseSample(const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::clitest
