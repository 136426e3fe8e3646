// The way back into the game's format: the frames of one action, drawn as straight-alpha
// RGBA pictures, become one BIN animation file.
//
// Each picture carries its anchor, the point of the picture where the animation's
// origin (0, 0) lies. A frame is cropped to the box of its kept pixels, and its
// InitCoords/EndCoords are that box relative to the anchor (end exclusive, as the
// decoder reads it), so the frame lands where it stood in the picture. An empty frame
// keeps a 0 x 0 box at the anchor.
//
// Pixels: alpha 0 is skipped, alpha 255 is a full pixel. Alpha between is a full pixel
// from 128 on and skipped below; with `Edges`, it becomes an edge pixel of weight
// max(1, round(alpha x 15 / 255)) in its colour instead (the run format holds an edge
// pixel anywhere: a run of zero full pixels may lead with one).
//
// Palette: when the kept pixels of the whole action hold at most 256 colours, exactly
// those colours in the order they first appear (frames in file order, rows from the
// top, pixels from the left), Transparency 0: no colour ever changes. Otherwise one
// palette of at most 256 colours for the whole action from libimagequant, every pixel
// drawn as its nearest entry (or error-diffused among the kept pixels with `Dither`).
//
// The same pictures and options always give the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/bitmaplimits.h"
#include "core/base/cancel.h"
#include "core/base/types.h"

namespace velmora {

struct ActionPicture {
    std::string Name;  // the input picture as the user knows it; every refusal names it
    Bitmap32 Picture;  // straight (not premultiplied) alpha
    std::int32_t AnchorX = 0;
    std::int32_t AnchorY = 0;
    // Where the anchor came from when not from the user ("the anchor given in walk.json"),
    // so that a refusal over the anchor names the file that set it.
    std::string AnchorFrom = {};
};

// The animation's box in the file's terms: corners inclusive, so the frame view's
// canvas is one pixel larger than their difference.
struct AnimationBox {
    std::int16_t InitX = 0;
    std::int16_t InitY = 0;
    std::int16_t EndX = 0;
    std::int16_t EndY = 0;
    friend bool operator==(const AnimationBox&, const AnimationBox&) = default;
};

// The most frames one action is built with: each frame is numbered by a 16-bit FrameId.
inline constexpr std::size_t kMaxActionFrames = 65536;

struct ActionBuildOptions {
    bool Edges = false;
    bool Dither = false;  // only used when the colours are quantized
    // The colour (0xRRGGBB) that stands for transparent in pictures flattened onto it:
    // pixels of exactly that colour are left out, whatever their alpha.
    std::optional<std::uint32_t> KeyColour;
    // A frame that leaves no pixel out would build into a solid box of its picture's size,
    // the mark of a picture flattened onto a key colour: refused when set, naming the frame
    // and the way out (the key colour). The build of an author's files sets it.
    bool RefuseSolidFrames = false;
    // A frame count that is not five directions of equal length is refused unless set.
    bool AllowPartialDirections = false;
    // The box the input states, used when every frame fits the canvas it makes;
    // otherwise (or when absent) the smallest box whose canvas holds every frame.
    std::optional<AnimationBox> Box;
    std::int64_t MaxFileSize = std::int64_t(256) * 1024 * 1024;  // the loader's limit
    // Asked between rows and while the colours are quantized: the build ends soon after
    // with an Error of code Cancelled (kActionBinCancelledText).
    CancelToken Cancel;
};

inline constexpr const char* kActionBinCancelledText = "Building the action was cancelled.";

struct BuiltAction {
    std::vector<std::uint8_t> File;  // the complete BIN file
    AnimationBox Box;
    bool BoxFromInput = false;
    std::size_t InputColours = 0;    // distinct colours of the kept pixels (counted up to the first past 256 when quantized)
    std::size_t PaletteSize = 0;
    bool Quantized = false;
    double MeanSquareError = 0;      // per channel over the kept pixels, 0 when exact
    double Psnr = 0;                 // dB; 0 when exact (no error to measure)
    std::vector<std::string> Warnings;
};

// The frames of one action as a build takes them: each made when asked, so that a
// build holds one frame's picture at a time whatever the action's size. A build asks
// for every frame once in order, and twice more when its colours are quantized.
class ActionFrames {
public:
    using Maker = std::function<ActionPicture(std::size_t index)>;
    using Namer = std::function<std::string(std::size_t index)>;

    ActionFrames() = default;
    // `name` gives a frame's Name without making it.
    ActionFrames(std::size_t count, Maker make, Namer name);
    // Pictures already in memory.
    explicit ActionFrames(std::vector<ActionPicture> frames);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Made anew at each call (a PNG decoded again, a cell cut again).
    ActionPicture operator[](std::size_t index) const { return make_(index); }
    std::string Name(std::size_t index) const { return name_(index); }

private:
    std::size_t count_ = 0;
    Maker make_;
    Namer name_;
};

// Throws Error for no frames, more than kMaxActionFrames, a count that is not 5 n
// (unless allowed; the refusal tells which direction is short or long, see
// DirectionShortfall), a solid frame (when refused), a picture whose pixel count does not match its size, a frame whose
// box lies past the format's int16 coordinates, and a file past MaxFileSize; every
// refusal that concerns one picture names it.
//
// Memory: the frame being made, one row of cells, the built file's run data, and while
// the colours are quantized a table of every colour (64 MiB) with the distinct colours
// in the order they appeared.
BuiltAction BuildActionBin(const ActionFrames& frames, const ActionBuildOptions& options = {});
BuiltAction BuildActionBin(const std::vector<ActionPicture>& frames, const ActionBuildOptions& options = {});

// What is wrong with `frames` frames (not a multiple of five) as five directions. The
// directions are taken to be as long as the count rounded to the nearest multiple of
// five, so that the fewest frames are out of place, and since frames fill the directions
// in file order the difference falls on the last one: 22 frames are directions of 4 with
// "direction 4 is long by 2 frames", 23 directions of 5 with "direction 4 is short by 2
// frames". Below five, directions of one frame: 3 frames leave "directions 3 and 4 empty".
// Empty for a multiple of five.
std::string DirectionShortfall(std::size_t frames);

// The words the user reads about the colours: "37 colours, kept exactly" or
// "quantized 1204 colours to 256: PSNR 41.20 dB (mean square error 4.93)".
std::string ColourReport(const BuiltAction& built);

}  // namespace velmora
