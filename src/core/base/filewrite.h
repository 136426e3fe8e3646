// Writing a whole output file at once, with the error texts the user sees.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>

namespace velmora {

// The absolute, normalised path as shown in error texts (the path as given if that fails).
std::string FullPathText(const std::filesystem::path& path);

// Creates or replaces the file and writes the pieces one after the other. Throws Error
// "Cannot create file \"<full path>\". <cause>" when the file cannot be created and
// "Cannot write file \"<full path>\". <cause>" when writing or closing fails.
void WriteWholeFile(const std::filesystem::path& path,
                    std::initializer_list<std::span<const std::byte>> pieces);

// Creates or replaces a file with exactly these bytes, as WriteWholeFile does.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace velmora
