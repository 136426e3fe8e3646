// Whole files in and out for tests. A file that cannot be read or written throws, naming
// it, so a missing output fails the test instead of comparing as empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testsupport {

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);

// Writes `bytes` as `path`, making the folders on its way.
void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::testsupport
