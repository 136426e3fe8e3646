/*
 * Decides what kind of input an author gave and hands it to the matching reader. A folder goes
 * straight to the folder reader; a file is parsed once, and its top-level fields choose between
 * the frames folder around it, an Aseprite sheet and a Velmora sheet. Sheet readers fetch their
 * picture through a callback, which lets ReadBuildInput note each PNG path for GuardBuildInputs.
 * The frame limits, the cutting of cells and the parsing of anchors and key colours are here too.
 */
#include "core/authoring/actioninput.h"

#include <charconv>
#include <new>

#include "core/authoring/sheetreaders.h"
#include "core/base/filewrite.h"
#include "core/base/inputfile.h"
#include "core/base/integertext.h"
#include "core/export/jsonnames.h"
#include "core/picture/pngread.h"

namespace velmora {

namespace fs = std::filesystem;

// Charges one frame to the running totals. The sides are checked before they are multiplied, which
// keeps the product small. Reaching a limit exactly is allowed: with the default total of
// 134217728 pixels, 128 frames of 1024 x 1024 fit, if the side limit admits them, and one more is
// refused.
void FrameBudget::Add(std::int64_t width, std::int64_t height) {
    if (++frames_ > kMaxActionFrames) fields_.Fail("more frames than a BIN file holds (" + std::to_string(kMaxActionFrames) + ")");
    if (width > options_.Picture.MaxSide || height > options_.Picture.MaxSide)
        fields_.Fail("a frame of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is larger than " +
                     std::to_string(options_.Picture.MaxSide) + " pixels a side");
    pixels_ += width * height;
    if (pixels_ > options_.MaxTotalPixels)
        fields_.Fail("the frames hold more than " + std::to_string(options_.MaxTotalPixels) + " pixels together");
}

std::string FrameSizeRefusal(const std::string& frame, std::int64_t width, std::int64_t height,
                             const std::string& reference, std::int64_t referenceWidth, std::int64_t referenceHeight) {
    return frame + " is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, not the " +
           std::to_string(referenceWidth) + " x " + std::to_string(referenceHeight) + " of " + reference +
           ": a frame of another size moves the creature in it. If the frames are cropped on purpose, each placed by "
           "its own anchor, allow cropped frames (--cropped-frames).";
}

// The cell keeps its full size when it reaches past the sheet, and what lies outside stays 0. With
// a sheet 100 wide, x = 90 and w = 20, ten columns are copied and ten stay 0. Only the right and
// bottom edges are clipped, so x and y must not be negative.
Bitmap32 CutOut(const Bitmap32& sheet, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    Bitmap32 cell{w, h, std::vector<Rgba32>(std::size_t(w) * std::size_t(h), 0u)};
    for (std::int32_t row = 0; row < h && y + row < sheet.Height; ++row) {
        const std::int32_t columns = std::max(0, std::min(w, sheet.Width - x));
        const auto source = sheet.Pixels.begin() + std::ptrdiff_t(y + row) * sheet.Width + x;
        std::copy(source, source + columns, cell.Pixels.begin() + std::ptrdiff_t(row) * w);
    }
    return cell;
}

namespace {

std::string ReadJsonText(const fs::path& path, const BuildInputOptions& options) {
    return ReadInputFile(path, options.MaxJsonBytes, "a sheet's JSON", options.Stop, kInputCancelledText);
}

// The sheet's picture as the JSON names it; a name that was not UTF-8 was written with
// each such byte as a character U+0080 to U+00FF, so that form is looked for too.
fs::path PictureNamed(const fs::path& folder, const std::string& imageName) {
    const fs::path named = folder / fs::path(imageName);
    std::error_code ec;
    if (fs::exists(named, ec)) return named;
    const std::string bytes = NameFromJsonLatin1(imageName);
    // An empty result is skipped because joining it to the folder would find the folder itself.
    if (!bytes.empty() && fs::exists(folder / fs::path(bytes), ec)) return folder / fs::path(bytes);
    return named;
}

// Velmora's frames JSON: a canvas and an anchor, no list of frames.
bool IsFramesJson(const InputJson& json) { return json.contains("canvas") && json.contains("anchor") && !json.contains("frames"); }

}  // namespace

namespace {

BuildInput ReadSheetJson(const InputJson& json, const JsonFields& fields, const SheetPictureLoader& load,
                         const BuildInputOptions& options) {
    BuildInput read;
    // Tested first, so a JSON with "meta" goes to the Aseprite reader even if it has "frames" and
    // "image" too.
    if (json.contains("meta")) {
        read = ReadAsepriteSheet(json, fields, load, options);
    } else if (json.contains("frames") && json.contains("image")) {
        read = ReadVelmoraSheet(json, fields, load, options);
    } else {
        fields.Fail("it is neither a sprite sheet's JSON written by Velmora or Aseprite nor the JSON beside frames");
    }
    if (read.Frames.empty()) fields.Fail("there are no frames to build an action from");
    return read;
}

// Memory running out while the input is read is told as the input's failure.
template <typename Read>
BuildInput NamingOutOfMemory(const std::string& name, Read read) {
    // An Error thrown by the reader passes through unchanged; only bad_alloc is translated.
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw Error(ErrorCode::OutOfMemory, name + ": out of memory while reading the input");
    }
}

}  // namespace

BuildInput ParseSheetInput(std::string_view jsonText, const std::string& jsonName, const SheetPictureLoader& load,
                            const BuildInputOptions& options) {
    // Text alone has no folder around it, so the JSON of a frames folder is not looked for here as
    // it is in ReadBuildInput.
    return NamingOutOfMemory(jsonName, [&] {
        const JsonFields fields(jsonName);
        return ReadSheetJson(fields.Parse(jsonText), fields, load, options);
    });
}

BuildInput ReadBuildInput(const fs::path& input, const BuildInputOptions& options) {
    std::error_code ec;
    if (fs::is_directory(input, ec)) return ReadFramesFolder(input, options);
    // With the error code forms, a path that cannot be examined counts as absent and ends here
    // instead of in a filesystem_error.
    if (!fs::exists(input, ec)) throw Error(ErrorCode::Missing, "Cannot read \"" + FullPathText(input) + "\": there is no such file or folder.");
    const std::string name = FullPathText(input);
    return NamingOutOfMemory(name, [&] {
        const JsonFields fields(name);
        const InputJson json = fields.Parse(ReadJsonText(input, options));
        const fs::path folder = input.parent_path();
        // A bare name such as walk.json has an empty parent path, hence the ".". The parsed JSON
        // is lent by address and dies with this lambda, so the returned frames must not hold on to
        // it.
        if (IsFramesJson(json)) return ReadFramesFolderWith(folder.empty() ? "." : folder, options, ParsedJson{input, &json});
        std::vector<fs::path> pictures;
        // The loader refers to the local list of pictures, so readers may call it only before they
        // return, not from a frame made later.
        BuildInput read = ReadSheetJson(json, fields, [&](const std::string& imageName) {
            pictures.push_back(PictureNamed(folder, imageName));
            return ReadPngFile(pictures.back(), options.Picture, options.Stop);
        }, options);
        // Added to whatever the reader has already listed, not put in its place.
        read.ReadFiles.push_back(input);
        read.ReadFiles.insert(read.ReadFiles.end(), pictures.begin(), pictures.end());
        return read;
    });
}

void GuardBuildInputs(const BuildInput& input, OutputGuard& guard) {
    for (const fs::path& file : input.ReadFiles) guard.AddInputFile(file);
    for (const fs::path& folder : input.ReadFolders) guard.AddInputFolder(folder);
}

AnchorPoint ParseAnchor(std::string_view text) {
    const auto comma = text.find(',');
    AnchorPoint point;
    // The whole part must be a number: from_chars takes no leading space or plus sign, so "60,
    // 110" fails while "-5,110" passes. In "1,2,3" the second part is "2,3", where parsing stops
    // at the comma, and it is refused too.
    auto number = [](std::string_view part, std::int32_t& out) {
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return ec == std::errc() && end == part.data() + part.size() && !part.empty();
    };
    if (comma == std::string_view::npos || !number(text.substr(0, comma), point.X) || !number(text.substr(comma + 1), point.Y))
        throw Error(ErrorCode::BadValue, "The anchor \"" + std::string(text) + "\" is not X,Y (two integers, such as 60,110).");
    return point;
}

std::uint32_t ParseKeyColour(std::string_view text) {
    // Asks the optional, not the number, so black (value 0) is not mistaken for a failed parse.
    if (const std::optional<std::uint32_t> rgb = TryHexColour(text)) return *rgb;
    throw Error(ErrorCode::BadValue, "The key colour \"" + std::string(text) + "\" is not RRGGBB (six hexadecimal digits, such as 00FF00).");
}

}  // namespace velmora
