// One opened action written as one of the outputs "Export action as..." offers: a sprite
// sheet with its JSON description, a GIF or WebP animation of one direction, or a folder
// of PNG frames; and the confirmation that names what was written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/base/filewrite.h"
#include "core/export/actionframes.h"
#include "core/format/animdata.h"
#include "core/render/rendersettings.h"

namespace velmora {

enum class ActionOutputKind { SpriteSheet = 0, Gif = 1, Webp = 2, PngFrames = 3 };

struct ActionOutputRequest {
    ActionOutputKind Kind = ActionOutputKind::SpriteSheet;
    std::int32_t Direction = kAllDirections;  // GIF and WebP take one of 0..4
    std::int32_t FramesPerSecond = 10;
    std::int32_t Zoom = 1;
    std::int32_t Spacing = 0;
    std::filesystem::path Output;       // the sheet, the animation, or the frames' folder
    std::filesystem::path SheetJson;    // the sheet's description
    std::filesystem::path LibraryRoot;  // never written; empty: no library to guard
    WriteOptions Write;                 // handed to every file written
};

// Writes the output (making the folder of a chosen file when missing) and returns the
// confirmation naming what was written. Throws Error (code Cancelled when a stop is
// asked through `observer`), before anything is written when the output lies in the library.
std::string WriteActionOutput(const LoadedAnimation& anim, const ActionOrigin& origin, const RenderSettings& settings,
                              const ActionOutputRequest& request, const WorkObserver& observer = {});

}  // namespace velmora
