#include "core/authoring/actioninput.h"

#include <charconv>
#include <fstream>

#include "core/authoring/sheetreaders.h"
#include "core/base/filewrite.h"
#include "core/picture/pngread.h"

namespace velmora {

namespace fs = std::filesystem;

void FrameBudget::Add(std::int64_t width, std::int64_t height) {
    if (++frames_ > kMaxActionFrames) fields_.Fail("more frames than a BIN file holds (" + std::to_string(kMaxActionFrames) + ")");
    if (width > options_.Picture.MaxSide || height > options_.Picture.MaxSide)
        fields_.Fail("a frame of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is larger than " +
                     std::to_string(options_.Picture.MaxSide) + " pixels a side");
    pixels_ += width * height;
    if (pixels_ > options_.MaxTotalPixels)
        fields_.Fail("the frames hold more than " + std::to_string(options_.MaxTotalPixels) + " pixels together");
}

Bitmap32 CutOut(const Bitmap32& sheet, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    Bitmap32 cell{w, h, std::vector<TColor32>(std::size_t(w) * std::size_t(h), 0u)};
    for (std::int32_t row = 0; row < h && y + row < sheet.Height; ++row) {
        const std::int32_t columns = std::max(0, std::min(w, sheet.Width - x));
        const auto source = sheet.Pixels.begin() + std::ptrdiff_t(y + row) * sheet.Width + x;
        std::copy(source, source + columns, cell.Pixels.begin() + std::ptrdiff_t(row) * w);
    }
    return cell;
}

namespace {

std::string ReadJsonText(const fs::path& path, const BuildInputOptions& options) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) throw Error(ErrorCode::Read, "Cannot read \"" + FullPathText(path) + "\": " + ec.message() + ".");
    if (size > options.MaxJsonBytes) throw Error(ErrorCode::TooLarge, "Cannot read \"" + FullPathText(path) + "\": the file is too large for a sheet's JSON.");
    std::ifstream in(path, std::ios::binary);
    std::string text(std::size_t(size), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    if (!in || std::size_t(in.gcount()) != text.size()) throw Error(ErrorCode::Read, "Cannot read \"" + FullPathText(path) + "\": reading failed.");
    return text;
}

// Velmora's frames JSON: a canvas and an anchor, no list of frames.
bool IsFramesJson(const InputJson& json) { return json.contains("canvas") && json.contains("anchor") && !json.contains("frames"); }

}  // namespace

BuildInput ParseSheetInput(std::string_view jsonText, const std::string& jsonName, const SheetPictureLoader& load,
                            const BuildInputOptions& options) {
    const JsonFields fields(jsonName);
    const InputJson json = fields.Parse(jsonText);
    if (json.contains("meta")) return ReadAsepriteSheet(json, fields, load, options);
    if (json.contains("frames") && json.contains("image")) return ReadVelmoraSheet(json, fields, load, options);
    fields.Fail("it is neither a sprite sheet's JSON written by Velmora or Aseprite nor the JSON beside frames");
}

BuildInput ReadBuildInput(const fs::path& input, const BuildInputOptions& options) {
    std::error_code ec;
    if (fs::is_directory(input, ec)) return ReadFramesFolder(input, options);
    if (!fs::exists(input, ec)) throw Error(ErrorCode::Missing, "Cannot read \"" + FullPathText(input) + "\": there is no such file or folder.");
    const std::string text = ReadJsonText(input, options);
    const std::string name = FullPathText(input);
    {
        const JsonFields fields(name);
        if (IsFramesJson(fields.Parse(text))) return ReadFramesFolder(input.parent_path().empty() ? "." : input.parent_path(), options);
    }
    const fs::path folder = input.parent_path();
    std::vector<fs::path> pictures;
    BuildInput read = ParseSheetInput(text, name, [&](const std::string& imageName) {
        pictures.push_back(folder / fs::path(imageName));
        return ReadPngFile(pictures.back(), options.Picture);
    }, options);
    read.ReadFiles.push_back(input);
    read.ReadFiles.insert(read.ReadFiles.end(), pictures.begin(), pictures.end());
    return read;
}

void GuardBuildInputs(const BuildInput& input, OutputGuard& guard) {
    for (const fs::path& file : input.ReadFiles) guard.AddInputFile(file);
    for (const fs::path& folder : input.ReadFolders) guard.AddInputFolder(folder);
}

AnchorPoint ParseAnchor(std::string_view text) {
    const auto comma = text.find(',');
    AnchorPoint point;
    auto number = [](std::string_view part, std::int32_t& out) {
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return ec == std::errc() && end == part.data() + part.size() && !part.empty();
    };
    if (comma == std::string_view::npos || !number(text.substr(0, comma), point.X) || !number(text.substr(comma + 1), point.Y))
        throw Error(ErrorCode::BadValue, "The anchor \"" + std::string(text) + "\" is not X,Y (two integers, such as 60,110).");
    return point;
}

}  // namespace velmora
