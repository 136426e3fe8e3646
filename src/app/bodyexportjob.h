// The work of the body exports for a Job: one body as the tree's two menu items export
// it (the views following the frames written), or several bodies at once on the
// engine of export-all. The work owns copies of everything it reads (the library
// source, the presence table, the settings), so nothing of the window is shared with it.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/export/bodyexport.h"
#include "core/export/libraryexport.h"
#include "core/render/frameview.h"
#include "job.h"

// Called on the user-interface thread.
struct BodyExportHandlers {
    std::function<void(const QString& line)> LogLine;
    // The newest frame written, as the views show it, with its box on the canvas; frames
    // written meanwhile are skipped.
    std::function<void(const velmora::FrameView& view, std::int32_t index, const QRect& box)> FrameShown;
    // A frame larger than its canvas: shows the message; the export waits until `dismissed` is called.
    std::function<void(const velmora::FrameView& view, const QString& refusal, std::function<void()> dismissed)> CanvasRefused;
};

struct BodyExportOutcome {
    velmora::BodyExportResult Result;
    // The last frame written, as the views show it (none when no frame was written).
    std::optional<velmora::FrameView> LastView;
};

// One body. `done` runs on the user-interface thread when the export has ended.
Job::Work BodyExportWork(std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index,
                         velmora::BodyExportRequest request, BodyExportHandlers handlers,
                         std::function<void(BodyExportOutcome)> done);

struct BodiesExportOutcome {
    velmora::LibraryExportSummary Summary;
    std::int64_t Pictures = 0;
    std::int64_t Palettes = 0;
    std::size_t ListsWritten = 0;  // liste.txt files: bodies that were exported whole
    // The bodies that failed, each with the Error it ended on.
    std::vector<velmora::Error> Errors;
    std::size_t Bodies = 0;
};

// Several bodies, `threads` at a time. Progress reports frames and bodies
// ("3 / 12 bodies"); log lines of each body come as it ends.
Job::Work BodiesExportWork(std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index,
                           velmora::BodyExportRequest request, std::vector<std::string> bodies, std::size_t threads,
                           std::function<void(const QString& line)> logLine,
                           std::function<void(BodiesExportOutcome)> done);
