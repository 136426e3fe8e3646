// The two sheet readers behind ParseSheetInput, and what they share.
#pragma once

#include "core/authoring/actioninput.h"
#include "core/authoring/jsonfields.h"

namespace velmora {

// Counts the frames and their pixels against the options' limits as they are read.
class FrameBudget {
public:
    FrameBudget(const JsonFields& fields, const BuildInputOptions& options) : fields_(fields), options_(options) {}
    void Add(std::int64_t width, std::int64_t height);

private:
    const JsonFields& fields_;
    const BuildInputOptions& options_;
    std::int64_t pixels_ = 0;
    std::size_t frames_ = 0;
};

// The w x h block of `sheet` at (x, y), pixels outside the sheet transparent.
Bitmap32 CutOut(const Bitmap32& sheet, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

// The refusal of a frame whose size is not `reference`'s, naming both sizes and the
// way to build cropped frames: "<frame> is W x H pixels, not the W x H of <reference>: ...".
std::string FrameSizeRefusal(const std::string& frame, std::int64_t width, std::int64_t height,
                             const std::string& reference, std::int64_t referenceWidth, std::int64_t referenceHeight);

// What a stopped read says; the build tells its own stop.
inline constexpr const char* kInputCancelledText = "Reading the input was cancelled.";

// A frames folder whose JSON was already read and parsed (when the user named the JSON).
struct ParsedJson {
    std::filesystem::path Path;
    const InputJson* Json = nullptr;
};
BuildInput ReadFramesFolderWith(const std::filesystem::path& folder, const BuildInputOptions& options, const ParsedJson& known);

BuildInput ReadVelmoraSheet(const InputJson& json, const JsonFields& fields, const SheetPictureLoader& load,
                             const BuildInputOptions& options);
BuildInput ReadAsepriteSheet(const InputJson& json, const JsonFields& fields, const SheetPictureLoader& load,
                              const BuildInputOptions& options);

}  // namespace velmora
