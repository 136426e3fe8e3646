// One "Export action as..." request and its work: the core writes the chosen output
// off the user-interface thread while a progress dialog shows how far it is.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/export/actionframes.h"
#include "core/export/actionoutput.h"
#include "core/format/animdata.h"
#include "core/render/rendersettings.h"


using ActionOutputKind = velmora::ActionOutputKind;

struct ActionExportRequest {
    ActionOutputKind Kind = ActionOutputKind::SpriteSheet;
    std::int32_t Direction = velmora::kAllDirections;  // GIF and WebP take one of 0..4
    std::int32_t FramesPerSecond = 10;
    std::int32_t Zoom = 1;
    std::int32_t Spacing = 0;
    QString Output;  // the sheet (the JSON goes beside it), the animation, or the frames' folder
};

// Everything the work needs, copied so that the window can load another action meanwhile.
struct ActionExportJob {
    velmora::LoadedAnimation Animation;
    velmora::ActionOrigin Origin;
    velmora::RenderSettings Settings;
    ActionExportRequest Request;
    std::filesystem::path LibraryRoot;  // never written; empty: no library to guard
};

// Does the work and returns the confirmation naming what was written. Throws
// velmora::Error (code Cancelled when a stop is asked through `observer`).
QString RunActionExport(const ActionExportJob& job, const velmora::WorkObserver& observer = {});

// The sprite sheet's description: the sheet's path with .json.
QString SheetJsonPath(const QString& sheetPath);

