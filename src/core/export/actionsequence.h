// An action as a folder of PNG pictures, one per frame on the common canvas,
// named so that they sort: <body>_<action>_d<direction>_<index>.png.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/export/actionframes.h"
#include "core/format/animdata.h"
#include "core/render/rendersettings.h"

namespace velmora {

// The file name of one frame: "000400_04_d2_07.png"; the frames past the five
// directions are "dx". The index has as many digits as the largest index of the
// output needs, at least two.
std::string SequenceFileName(const std::string& stem, const FrameSlot& slot, std::int32_t indexDigits);

// Digits for the indices of these slots (at least two).
std::int32_t SequenceIndexDigits(const std::vector<FrameSlot>& slots);

// The small JSON beside the frames: where they came from, the common canvas, where the
// animation's origin lies on it (its anchor) and the animation's box (MainInitX ..
// MainEndY), which a build from the folder reads back.
std::string FrameSequenceJson(const LoadedAnimation& anim, const ActionOrigin& origin, std::int32_t direction,
                              const CommonCanvas& canvas);

// Its name in the folder: "000400_04.json".
std::string FrameSequenceJsonName(const ActionOrigin& origin);

// Draws every chosen frame and writes it as a PNG into `folder` (created when missing),
// one file at a time, and the JSON beside them (FrameSequenceJsonName): all of them to
// temporaries first, put in place together (CommitTogether), the JSON last. Returns the pictures written. Throws Error as PlanAction does (before anything is written) and
// naming the file that cannot be written.
std::vector<std::filesystem::path> WriteFrameSequence(const LoadedAnimation& anim, const ActionOrigin& origin,
                                                      std::int32_t direction, const RenderSettings& settings,
                                                      const std::filesystem::path& folder,
                                                      const ActionLimits& limits = {},
                                                      const WorkObserver& observer = {}, int compressionLevel = kPngCompression,
                                                      const WriteOptions& write = {});

}  // namespace velmora
