// Actions for the output tests, built with the BIN writer: a walking figure whose
// frames move inside the animation's box, with variants that break the box.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/base/types.h"
#include "core/export/actionframes.h"
#include "core/format/animdata.h"
#include "support/binlayout.h"
#include "support/filebytes.h"
#include "support/scratchfolder.h"

namespace velmora::testing {

enum class ActionVariant {
    InsideBox,    // every frame inside the box: the frame view's canvas is the common one
    OneTooLarge,  // one frame wider than the box's canvas
    OneBeforeBox, // one frame starting left of the box's first corner
    OneEmpty,     // one frame of zero height; the rest inside the box
};

struct ActionLayoutOptions {
    std::int32_t FrameCount = 10;
    ActionVariant Variant = ActionVariant::InsideBox;
    std::int32_t Colours = 6;  // palette entries the frames use
};

// Box (-20, -40) .. (19, -1): a canvas of 40 x 40, origin at (20, 40) on it.
// Frame i is 6 x 8 (with edge pixels and holes) at (-10 + i % 3, -30 + i % 2).
testsupport::BinLayout ActionLayout(const ActionLayoutOptions& options = {});
LoadedAnimation ActionAnimation(const ActionLayoutOptions& options = {});

// Frame `index` decoded and placed, independently of the outputs' code, where its
// coordinates put it on `canvas`.
Bitmap32 ExpectedOnCanvas(const LoadedAnimation& anim, std::int32_t index, const CommonCanvas& canvas,
                          const RenderSettings& settings = {});

// The w x h block of `picture` at (x, y).
Bitmap32 Crop(const Bitmap32& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

using testsupport::ReadFileBytes;
using testsupport::ScratchFolder;

}  // namespace velmora::testing
