/*
 * Draws one body's actions and passes them to KeptLibrary, which asks for the files only when the
 * folder is not there yet. Each picture follows from its action and frame numbers alone, so a
 * rebuilt library holds the same pixels.
 */
#include "exportbody.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <system_error>

#include "benchactions.h"
#include "core/format/binwriter.h"
#include "core/library/libraryscan.h"

namespace velmora::bench {

namespace {

namespace fs = std::filesystem;

// Frame k of an action: an ellipse that breathes between 140 and 160 pixels, shaded
// from its centre, with an edge pixel of varying weight where it meets the background.
BinFrameContents CreatureFrame(int action, int k) {
    BinFrameContents frame;
    frame.FrameId = std::uint16_t(k);
    // Action 3, frame 2 gives 157 x 159 at (-78, -159); even 160 x 160 fits the canvas set in
    // CreatureAction.
    frame.Width = 140 + (k * 7 + action) % 21;
    frame.Height = 140 + (k * 5 + action * 3) % 21;
    frame.InitX = std::int16_t(-frame.Width / 2);
    frame.InitY = std::int16_t(-frame.Height);
    const double cx = frame.Width / 2.0, cy = frame.Height / 2.0;
    for (int y = 0; y < frame.Height; ++y) {
        bool inside = false;
        for (int x = 0; x < frame.Width; ++x) {
            const double dx = (x - cx) / cx, dy = (y - cy) / cy;
            // The wave term shifts r by at most 0.08, which makes the outline uneven.
            const double r = std::sqrt(dx * dx + dy * dy) + 0.08 * std::sin(x * 0.3 + k) * std::cos(y * 0.2);
            if (r >= 1.0) {
                frame.Cells.push_back({-1, 0});
                inside = false;
                continue;
            }
            // The remainder keeps shades within 1..254: r = 0.5 with a band term of 20 gives 121.
            const int shade = 1 + int((1.0 - r) * 200 + (x / 9 + y / 7 + k) % 5 * 10) % 254;
            // The first drawn pixel of a run counts as edge whatever its r; the threshold catches
            // the rest of the rim.
            const bool edge = !inside || r > 0.97;
            frame.Cells.push_back({shade, std::uint8_t(edge ? 1 + (x + y + k) % 15 : 0)});
            inside = true;
        }
    }
    return frame;
}

BinFileContents CreatureAction(int action) {
    BinFileContents layout;
    layout.MainInitX = -90;
    layout.MainInitY = -170;
    layout.MainEndX = 90;
    layout.MainEndY = 10;
    for (int i = 0; i < 256; ++i)
        layout.Palette.push_back({std::uint8_t(i), std::uint8_t((i * 3 + action * 10) & 255), std::uint8_t(255 - i), 0});
    for (int k = 0; k < kExportFramesPerAction; ++k) layout.Frames.push_back(CreatureFrame(action, k));
    return layout;
}

}  // namespace

const fs::path& ExportBodyLibrary() {
    return KeptLibrary("velmora-bench-export-body", 1, kExportActions,
                       [](int, int action) { return BuildBinFile(CreatureAction(action)); });
}

}  // namespace velmora::bench
