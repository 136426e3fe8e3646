/*
 * Generates small, repeatable action files for export tests and lists what a folder holds. Pixels
 * and colours follow from the action and frame numbers alone, so equal arguments give equal
 * layouts.
 */
#include "exportlibrary.h"

#include <algorithm>
#include <system_error>

#include "core/library/libraryscan.h"

namespace velmora::exporttest {

namespace fs = std::filesystem;

testsupport::BinLayout ActionLayout(std::int32_t action, std::int32_t frames) {
    testsupport::BinLayout layout;
    layout.Box(-8, -12, 7, 3).Colours(6, [&](std::int32_t c) {
        // The casts wrap at 256: action 10 with entry 5 gives 270, stored as 14. Entry 5 alone
        // gets 128 as its last component.
        return PaletteColour{std::uint8_t(action * 7 + c * 40), std::uint8_t(200 - c * 30), std::uint8_t(action * 11 + c),
                         std::uint8_t(c == 5 ? 128 : 0)};
    });
    for (std::int32_t i = 0; i < frames; ++i) {
        const std::int32_t width = 2 + i % 4;
        layout.Pattern(std::int16_t(-4 + i % 3), std::int16_t(-10 + i % 2), width, 1 + i % 3,
                       [&](std::int32_t col, std::int32_t row) {
                           const std::int32_t p = row * width + col;
                           // The index runs from -1 to 5, matching the six colours. For action 1,
                           // frame 0, the two pixels get 0 and 1.
                           const std::int32_t index = (p + i + action) % 7 - 1;  // -1: a skipped pixel
                           return BinCell{index, std::uint8_t(p == 0 && index >= 0 ? 6 : 0)};
                       });
    }
    return layout;
}

fs::path WriteAction(const fs::path& root, const std::string& bodyFolder, std::int32_t action, std::int32_t frames) {
    const fs::path file = root / bodyFolder / ActionFileName(action);
    ActionLayout(action, frames).Write(file);
    return file;
}

std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error code replaces exceptions: a folder that cannot be opened yields an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace velmora::exporttest
