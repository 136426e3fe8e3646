#include "exportlibrary.h"

#include <algorithm>
#include <system_error>

#include "core/library/libraryscan.h"
#include "support/filebytes.h"

namespace velmora::exporttest {

namespace fs = std::filesystem;

BinFileContents ActionSpec(std::int32_t action, std::int32_t frames) {
    BinFileContents layout;
    layout.MainInitX = -8;
    layout.MainInitY = -12;
    layout.MainEndX = 7;
    layout.MainEndY = 3;
    for (std::int32_t c = 0; c < 6; ++c)
        layout.Palette.push_back({std::uint8_t(action * 7 + c * 40), std::uint8_t(200 - c * 30),
                                std::uint8_t(action * 11 + c), std::uint8_t(c == 5 ? 128 : 0)});
    for (std::int32_t i = 0; i < frames; ++i) {
        BinFrameContents frame;
        frame.FrameId = std::uint16_t(i);
        frame.Width = 2 + i % 4;
        frame.Height = 1 + i % 3;
        frame.InitX = std::int16_t(-4 + i % 3);
        frame.InitY = std::int16_t(-10 + i % 2);
        for (std::int32_t p = 0; p < frame.Width * frame.Height; ++p) {
            const std::int32_t index = (p + i + action) % 7 - 1;  // -1: a skipped pixel
            frame.Cells.push_back({index, std::uint8_t(p == 0 && index >= 0 ? 6 : 0)});
        }
        layout.Frames.push_back(std::move(frame));
    }
    return layout;
}

void WriteSpec(const fs::path& file, const BinFileContents& layout) { testsupport::WriteFileBytes(file, BuildBinFile(layout)); }

fs::path WriteAction(const fs::path& root, const std::string& bodyFolder, std::int32_t action, std::int32_t frames) {
    const fs::path file = root / bodyFolder / ActionFileName(action);
    WriteSpec(file, ActionSpec(action, frames));
    return file;
}

std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace velmora::exporttest
