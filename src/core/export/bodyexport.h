// The two folder exports of one body: the MulPatcher folder (pictures by classic slot,
// a palette file per direction, liste.txt) and the plain dump of every action's frames.
//
// One call exports one body and owns everything it uses (the loaded animations, the
// bitmap, the index lines), so calls for different bodies may run side by side on
// worker threads. The caller hears about the export through the observer, which it may
// leave empty, and can stop it between two frames through the observer's stop token.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/filewrite.h"
#include "core/base/types.h"
#include "core/base/workobserver.h"
#include "core/format/animdata.h"
#include "core/library/actiontables.h"
#include "core/library/animationsource.h"
#include "core/library/animindex.h"
#include "core/render/rendersettings.h"

namespace velmora {

enum class ExportKind {
    MulPatcher,  // remapped onto the classic actions of a type, with palettes and liste.txt
    PlainBmp,    // actions 0 to 99 as they are, pictures only
};

struct BodyExportRequest {
    const AnimationSource* Source = nullptr;  // the library; never written
    const AnimIndex* Index = nullptr;         // the last scan's presence table
    std::string BodyName;                     // the body folder as the scan names it: "000400"
    ExportKind Kind = ExportKind::MulPatcher;
    AnimationType Type = AnimationType::Monster;  // MulPatcher only
    RenderSettings Settings;
    BitmapLimits Limits;
    // The export folder is OutputRoot / BodyName; it is created when missing.
    std::filesystem::path OutputRoot;
    // What the export keeps loaded of the body's sources from its plan to their turn;
    // the others are loaded again at their turn, so a body of large actions holds one
    // at a time.
    std::uint64_t KeptSourceBytes = std::uint64_t(64) << 20;
    WriteOptions Write;  // handed to every file written
};

struct ExportProgress {
    std::int32_t ActionsDone = 0;   // actions whose frames are all written (or that had none to write)
    std::int32_t ActionsTotal = 0;  // actions that get a log line
    std::int64_t FramesDone = 0;
    std::int64_t FramesTotal = 0;   // pictures the export will write
};

// A picture that has just been written. The references live for the callback only.
struct ExportedFrame {
    const LoadedAnimation& Animation;
    std::int32_t FrameIndex;  // in the animation
    const Bitmap32& Frame;    // the frame bitmap, as written
    std::int32_t Slot;
    std::int32_t FrameInDirection;
    const std::filesystem::path& File;
};

// Told of each picture right after it is written, on the exporting thread; one that
// blocks holds the export up (one that shows each frame may do so on purpose).
using FrameWrittenSink = std::function<void(const ExportedFrame&)>;

enum class ExportOutcome {
    Done,       // every file and the closing lines were written
    Cancelled,  // stopped between two frames on request: no liste.txt, no closing lines
    Failed,     // stopped on an error (Failure): no liste.txt, no closing lines
};

struct BodyExportResult {
    ExportOutcome Outcome = ExportOutcome::Failed;
    std::vector<std::string> Log;    // every log line, in order
    // Failed: what stopped it, the text naming the file and the cause; Cancelled: the
    // stop, code Cancelled.
    std::optional<Error> Failure;
    std::vector<std::string> Notes;  // source files whose leftover frames were dropped
    std::filesystem::path Folder;    // the export folder
    ExportProgress Progress;         // how far it came
    std::int64_t PalettesWritten = 0;
    // The last source file that loaded, for a caller that goes on showing it, and
    // the last frame exported from it (-1 when none was).
    std::optional<LoadedAnimation> LastAnimation;
    std::int32_t LastFrameIndex = -1;
};

// The line that closes both exports, before and after "Done.".
inline constexpr const char* kExportRuleLine = "---------------------------------";
inline constexpr const char* kExportCancelledLine = "Export cancelled.";

// Plain exports cover actions 0 to 99, five slots each.
inline constexpr std::int32_t kPlainExportSlots = 500;

// Exports one body. The observer hears each log line as it is made and the frames
// written of the frames planned, first with the totals before any file, with the
// actions' count as the item ("actions 3/22"); the stop is checked between two frames.
// Problems with the request or the files end in Outcome Failed with their Error as
// Failure; files written before the problem stay.
BodyExportResult ExportBody(const BodyExportRequest& request, const WorkObserver& observer = {},
                            const FrameWrittenSink& frameWritten = {});

// The three lines liste.txt holds for one picture.
void AppendIndexLines(std::int32_t slot, std::int32_t frameInDirection, std::int32_t frameWidth,
                      std::string& out);

}  // namespace velmora
