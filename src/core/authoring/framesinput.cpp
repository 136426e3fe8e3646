// A folder of frames as `frames` writes them: PNG pictures whose names sort into file
// order (the "_dx_" frames past the five directions last), and the one JSON beside
// them with the anchor and the animation's box.
#include <algorithm>
#include <cctype>

#include "core/authoring/sheetreaders.h"
#include "core/base/filewrite.h"
#include "core/base/inputfile.h"
#include "core/picture/pngread.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// The result keeps its dot, so "walk.PNG" gives ".png"; a name without an extension gives an empty
// text.
std::string LowerExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

// Passes no parsed JSON, so the one in the folder is read from disk.
BuildInput ReadFramesFolder(const fs::path& folder, const BuildInputOptions& options) { return ReadFramesFolderWith(folder, options, {}); }

// Lists and sorts the folder, takes the anchor and canvas from the JSON, then measures every
// picture without decoding it. A caller that has already parsed the folder's JSON passes it as
// known to save a second reading.
BuildInput ReadFramesFolderWith(const fs::path& folder, const BuildInputOptions& options, const ParsedJson& known) {
    std::vector<fs::path> pictures, jsons;
    std::error_code ec;
    // The error_code forms do not throw; a failure ends the loop and is reported after it, so a
    // half-read listing is not taken for the whole folder.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;  // unfinished files of a writer, hidden files
        const std::string extension = LowerExtension(it->path());
        std::error_code typeError;
        // The test follows links, so a link to a regular file counts as a frame. A directory is
        // passed over even when it is named like a picture.
        if (!it->is_regular_file(typeError)) {
            // A frame or JSON that is a FIFO, a device or a dangling link is refused, not left out.
            if ((extension == ".png" || extension == ".json") && !it->is_directory(typeError)) ReadInputFileStart(it->path(), 0);
            continue;
        }
        if (extension == ".png") pictures.push_back(it->path());
        if (extension == ".json") jsons.push_back(it->path());
    }
    if (ec) throw Error(ErrorCode::Read, "Cannot read the folder \"" + FullPathText(folder) + "\": " + ec.message() + ".");
    if (pictures.empty()) throw Error(ErrorCode::Missing, "\"" + FullPathText(folder) + "\" holds no PNG frames.");
    if (pictures.size() > kMaxActionFrames)
        throw Error(ErrorCode::TooLarge, "\"" + FullPathText(folder) + "\" holds more PNG frames than a BIN file holds (" + std::to_string(kMaxActionFrames) + ").");
    auto extra = [](const fs::path& p) { return p.filename().string().find("_dx_") != std::string::npos; };
    std::sort(pictures.begin(), pictures.end(), [&](const fs::path& a, const fs::path& b) {
        // When just one of the two is a "_dx_" frame, it goes last whatever its name; otherwise
        // the names decide.
        if (extra(a) != extra(b)) return extra(b);
        // Names compare character by character, so "10.png" comes before "2.png"; numbers need
        // leading zeros to sort by value.
        return a.filename().string() < b.filename().string();
    });

    BuildInput input;
    input.Kind = "frames folder";
    input.ReadFolders.push_back(folder);
    input.ReadFiles = pictures;  // a frame may be a link to a file elsewhere
    input.ReadFiles.insert(input.ReadFiles.end(), jsons.begin(), jsons.end());
    std::optional<AnchorPoint> anchor = options.Anchor;
    std::string anchorFrom;
    // The size every frame has: the canvas the JSON states, else the first frame's.
    std::optional<PngSize> canvas;
    std::string canvasOf;
    if (jsons.size() > 1) {
        // The listing has no fixed order, so sorting makes the message name the same two files
        // each time.
        std::sort(jsons.begin(), jsons.end());
        throw Error(ErrorCode::BadValue, "\"" + FullPathText(folder) + "\" holds more than one JSON (" + jsons[0].filename().string() + ", " +
                    jsons[1].filename().string() + "): keep only the one written with the frames.");
    }
    if (jsons.size() == 1) {
        const std::string name = FullPathText(jsons[0]);
        const JsonFields fields(name);
        InputJson read;
        // Only the file names are compared, so known has to come from this same folder. The
        // variable read is declared outside the branch because json may refer to it until the
        // block ends.
        const bool parsed = known.Json && jsons[0].filename() == known.Path.filename();
        if (!parsed) read = fields.Parse(ReadInputFile(jsons[0], options.MaxJsonBytes, "a sheet's JSON", options.Stop, kInputCancelledText));
        const InputJson& json = parsed ? *known.Json : read;
        // The anchor field must be there even when the options give an anchor, but its x and y are
        // read only when they do not.
        const InputJson& point = fields.Object(json, "anchor", "");
        if (!anchor) {
            anchor = AnchorPoint{fields.Integer(point, "x", "anchor"), fields.Integer(point, "y", "anchor")};
            anchorFrom = "the anchor given in " + name;
        }
        input.Box = fields.Box(json);
        if (const InputJson* size = fields.Optional(json, "canvas")) {
            canvas = PngSize{fields.NonNegative(*size, "width", "canvas"), fields.NonNegative(*size, "height", "canvas")};
            canvasOf = "the canvas " + name + " states";
        }
    }
    // Reached without an anchor only when the folder has no JSON, since a JSON either supplies one
    // or has failed above.
    if (!anchor)
        throw Error(ErrorCode::Missing, "\"" + FullPathText(folder) + "\" has no JSON beside the frames to say where the animation's origin lies: give --anchor X,Y.");

    // Only the sizes now; each frame is decoded when the build asks for it.
    std::int64_t pixels = 0;
    // The pictures are in sorted order by now, so without a stated canvas the size to match is
    // that of the first frame in the file. A stop request is noticed between two pictures.
    for (const fs::path& path : pictures) {
        if (options.Stop.stop_requested()) throw CancelledError(kInputCancelledText);
        const PngSize size = ReadPngFileSize(path);
        if (!canvas) {
            canvas = size;
            canvasOf = "the first frame, " + FullPathText(path);
        }
        if (!options.CroppedFrames && (size.Width != canvas->Width || size.Height != canvas->Height))
            throw Error(ErrorCode::BadValue, FrameSizeRefusal(FullPathText(path), size.Width, size.Height, canvasOf, canvas->Width, canvas->Height),
                        path);
        // The total is tested after each picture, so a folder over the limit is refused without
        // measuring the rest. With a limit of 1000000, frames of 500 x 500 fail at the fifth, as
        // four reach the limit exactly.
        pixels += size.Width * size.Height;
        if (pixels > options.MaxTotalPixels)
            throw Error(ErrorCode::TooLarge, "\"" + FullPathText(folder) + "\": the frames hold more than " + std::to_string(options.MaxTotalPixels) + " pixels together.");
    }
    // The callbacks own copies of the paths, the picture options, the stop token and the anchor,
    // because they are used after this call has returned. Each PNG is opened again when its frame
    // is wanted, so a failure to decode it shows then and not here.
    input.Frames = ActionFrames(
        pictures.size(),
        [pictures, picture = options.Picture, stop = options.Stop, at = *anchor, anchorFrom](std::size_t i) {
            return ActionPicture{FullPathText(pictures[i]), ReadPngFile(pictures[i], picture, stop), at.X, at.Y, anchorFrom};
        },
        [pictures](std::size_t i) { return FullPathText(pictures[i]); });
    return input;
}

}  // namespace velmora
