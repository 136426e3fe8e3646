/*
 * Draws synthetic actions and keeps libraries of them on disk for benchmarks to read. A layout
 * starts as an empty canvas and gets frames whose cells come from a callback; it can then be
 * encoded and parsed back in memory. KeptLibrary instead writes whatever bytes its own callback
 * returns, one file per action. The drawing uses no clock or random source, so the same arguments
 * give the same pixels.
 */
#include "benchactions.h"

#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "core/library/libraryscan.h"

namespace velmora::bench {

BinFileContents EmptyAction(std::int16_t side) {
    BinFileContents layout;
    layout.MainInitX = std::int16_t(-side / 2);
    layout.MainInitY = std::int16_t(-side);
    // The ends are inclusive: side 150 gives x from -75 to 74 and y from -150 to -1. Subtracting
    // side / 2 keeps the full width for an odd side too.
    layout.MainEndX = std::int16_t(side - side / 2 - 1);
    layout.MainEndY = -1;
    return layout;
}

BinFrameContents DrawnFrame(std::int16_t x, std::int16_t y, std::int32_t w, std::int32_t h,
                            const std::function<BinCell(std::int32_t, std::int32_t)>& cell) {
    BinFrameContents frame;
    frame.InitX = x;
    frame.InitY = y;
    frame.Width = w;
    frame.Height = h;
    frame.Cells.reserve(std::size_t(w) * std::size_t(h));
    for (std::int32_t row = 0; row < h; ++row)
        for (std::int32_t col = 0; col < w; ++col) frame.Cells.push_back(cell(col, row));
    return frame;
}

BinFileContents SwayingAction(bool edges) {
    BinFileContents layout = EmptyAction(150);
    for (int i = 0; i < 256; ++i)
        layout.Palette.push_back({std::uint8_t(60 + i * 3 / 4), std::uint8_t(20 + i / 3), std::uint8_t(i / 5), 0});
    for (int f = 0; f < 50; ++f) {
        // The centre sways over 65..74 while the frame itself shifts by up to 4 across and 2 down,
        // so its far corner gets no further than (73, -4), still on the canvas.
        const int cx = 70 + (f % 10) - 5;
        layout.Frames.push_back(DrawnFrame(std::int16_t(-70 + f % 5), std::int16_t(-145 + f % 3), 140, 140,
                                           [&](std::int32_t x, std::int32_t y) {
                                               const int dx = x - cx, dy = y - 70;
                                               const int d = dx * dx * 4 + dy * dy * 3;
                                               BinCell cell;
                                               // At the centre d is 0 and the sum can reach 263,
                                               // which the mask wraps to 7 so that it stays within
                                               // the 256 palette entries.
                                               if (d < 16000) cell.Index = (255 - d / 70 + ((x * 7 + y * 3 + f) % 9)) & 0xFF;
                                               if (edges && d >= 15000 && d < 16000)
                                                   cell.Weight = std::uint8_t(1 + (x + y) % 15);
                                               return cell;
                                           }));
    }
    return layout;
}

LoadedAnimation Loaded(const BinFileContents& layout) {
    LoadedAnimation anim;
    if (ParseBinFile(BuildBinFile(layout), anim).Status != LoadStatus::Loaded)
        throw std::runtime_error("a benchmark's action does not load");
    return anim;
}

const std::filesystem::path& KeptLibrary(const std::string& name, int bodies, int actions,
                                         const std::function<std::vector<std::uint8_t>(int body, int action)>& action) {
    namespace fs = std::filesystem;
    static std::mutex mutex;
    static std::map<std::string, fs::path> made;
    // Held through the whole build, so a second thread waits and then finds the finished library;
    // `action` must not call KeptLibrary itself, or it would deadlock.
    const std::lock_guard lock(mutex);
    if (const auto it = made.find(name); it != made.end()) return it->second;
    const fs::path finished = fs::temp_directory_path() / name;
    // A folder that exists is taken as it is, without comparing counts or content, so changed
    // content needs a new name.
    if (!fs::is_directory(finished)) {
        const fs::path building = finished.string() + ".building-" + std::to_string(getpid());
        fs::remove_all(building);
        for (int body = 0; body < bodies; ++body) {
            const fs::path folder = building / BodyFolderName(100 + body);
            fs::create_directories(folder);
            for (int a = 0; a < actions; ++a) {
                const std::vector<std::uint8_t> bytes = action(body, a);
                std::ofstream(folder / ActionFileName(a), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
        }
        std::error_code ec;
        fs::rename(building, finished, ec);
        if (ec) fs::remove_all(building);  // another run finished first
    }
    // Map entries do not move, so the reference stays valid when more libraries are added.
    return made.emplace(name, finished).first->second;
}

}  // namespace velmora::bench
