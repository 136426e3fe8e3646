/*
 * Turns the pictures of one action into a BIN file in one pass over the frames, or three when they
 * hold too many colours. The first pass crops each frame and encodes it against a palette that
 * grows as colours appear. If a 257th colour turns up, those streams are dropped, a second pass
 * counts the colours for the quantizer and a third encodes the frames against its palette. The
 * later passes reuse the first pass's crop boxes, so a frame must come out the same each time it
 * is made. Boxes, palette and streams then go to BuildBinFile.
 */
#include "core/picture/actionbin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

#include "core/format/binwriter.h"
#include "core/picture/colourquant.h"

namespace velmora {

namespace {

// Also the size asked of the quantizer. Indices are held in a uint8_t on both paths, so a larger
// value would not fit.
constexpr std::size_t kMaxExactColours = 256;

// Cropping, colour counting and encoding all rely on this one test with the same `edges`; if they
// differed, a pixel could be encoded that the box or the palette never took in. Alpha 127 is
// skipped without edges and kept with them.
bool Kept(Rgba32 pixel, bool edges) {
    const std::uint8_t alpha = AlphaOf(pixel);
    return edges ? alpha != 0 : alpha >= 128;
}

// round(alpha x 15 / 255) = round(alpha / 17), never a half; at least 1.
std::uint8_t EdgeWeight(std::uint8_t alpha) { return std::uint8_t(std::max(1, (int(alpha) + 8) / 17)); }

// Dropping alpha lets one colour at several alphas share a palette entry, and keeps the result
// below 2^24, so it can index ColourTable directly.
std::uint32_t RgbOf(Rgba32 pixel) { return pixel & 0xFFFFFFu; }

// Where a frame's kept pixels lie in its picture, and what the file will say of them.
struct FrameBox {
    // Left and Top are positions in the picture, used to walk its pixels. InitX and InitY are the
    // same corner measured from the anchor, as the file gets it.
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int16_t InitX = 0;
    std::int16_t InitY = 0;
    bool Empty() const { return Width == 0 || Height == 0; }
};

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Takes the value in 64 bits and checks it before narrowing, so a distant anchor is refused
// instead of wrapping round to a wrong position.
std::int16_t Coordinate(std::int64_t value, const ActionPicture& frame, const char* what) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        throw Error(ErrorCode::TooLarge, frame.Name + ": the frame's " + what + " lies at " + std::to_string(value) +
                    " from the anchor" + (frame.AnchorFrom.empty() ? "" : " (" + frame.AnchorFrom + ")") +
                    ", past the BIN format's coordinates -32768 to 32767.");
    return std::int16_t(value);
}

// Leaves by exception, so a cancelled build unwinds completely and returns no partial result.
void StopIfAsked(const CancelToken& cancel) {
    if (cancel.Requested()) throw CancelledError(kActionBinCancelledText);
}

FrameBox CropOf(const ActionPicture& frame, bool edges, const CancelToken& cancel) {
    const Bitmap32& p = frame.Picture;
    // Later passes index Pixels by Width and Height without checking again, so a mismatch has to
    // be refused here. The sign tests come first because a negative size would turn huge in the
    // unsigned product.
    if (p.Width < 0 || p.Height < 0 || p.Pixels.size() != std::size_t(p.Width) * std::size_t(p.Height))
        throw Error(ErrorCode::BadValue, frame.Name + ": the picture holds " + std::to_string(p.Pixels.size()) + " pixels for a size of " +
                    std::to_string(p.Width) + " x " + std::to_string(p.Height) + ".");
    // The limits start inside out, so the first row with a kept pixel sets all four. A bottom
    // still at -1 afterwards means that nothing was kept.
    std::int32_t left = p.Width, right = -1, top = p.Height, bottom = -1;
    for (std::int32_t y = 0; y < p.Height; ++y) {
        StopIfAsked(cancel);
        const Rgba32* row = p.Pixels.data() + std::size_t(y) * std::size_t(p.Width);
        std::int32_t first = 0;
        while (first < p.Width && !Kept(row[first], edges)) ++first;
        // Besides leaving the box alone for a blank row, this guarantees a kept pixel for the
        // backward scan below, which has no bound of its own.
        if (first == p.Width) continue;
        std::int32_t last = p.Width - 1;
        while (!Kept(row[last], edges)) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        // Rows are visited downwards, so the latest one with a kept pixel is the bottom.
        bottom = y;
    }
    FrameBox box;
    if (bottom < 0) return box;  // nothing kept: a 0 x 0 box at the anchor
    box.Left = left;
    box.Top = top;
    box.Width = right - left + 1;
    box.Height = bottom - top + 1;
    // With the left edge at 10 and the anchor at 30, InitX is -20; a width of 40 then puts the
    // exclusive right edge at 20.
    box.InitX = Coordinate(std::int64_t(left) - frame.AnchorX, frame, "left edge");
    box.InitY = Coordinate(std::int64_t(top) - frame.AnchorY, frame, "top edge");
    // Called only for the range check, and the result is dropped: the box stores its size, but its
    // far edges must fit 16 bits too.
    Coordinate(std::int64_t(left) + box.Width - frame.AnchorX, frame, "right edge");
    Coordinate(std::int64_t(top) + box.Height - frame.AnchorY, frame, "bottom edge");
    return box;
}

// Visits every kept pixel of one frame: rows from the top, pixels from the left.
template <typename Visit>
void ForEachKept(const ActionPicture& frame, const FrameBox& b, bool edges, const CancelToken& cancel, Visit visit) {
    const Bitmap32& p = frame.Picture;
    for (std::int32_t y = b.Top; y < b.Top + b.Height; ++y) {
        StopIfAsked(cancel);
        const Rgba32* row = p.Pixels.data() + std::size_t(y) * std::size_t(p.Width);
        for (std::int32_t x = b.Left; x < b.Left + b.Width; ++x)
            if (Kept(row[x], edges)) visit(row[x]);
    }
}

// Counts of every colour in a table of all 2^24 (64 MiB, what a hash map of a few million
// colours would take several times over), and the order colours first appeared in.
class ColourTable {
public:
    // `rgb` must be below 2^24, since it indexes the table directly.
    void Add(std::uint32_t rgb) {
        std::uint32_t& count = counts_[rgb];
        if (count == 0) order_.push_back(rgb);
        // The count stops at its maximum, because wrapping to 0 would make the colour look new and
        // list it in order_ a second time.
        if (count < std::numeric_limits<std::uint32_t>::max()) ++count;
        ++kept_;
    }
    // Walks order_ and not the table, so the quantizer gets the colours in first-appearance order
    // and only those that occur.
    std::vector<ColourCount> Histogram() const {
        std::vector<ColourCount> histogram;
        histogram.reserve(order_.size());
        for (std::uint32_t rgb : order_) histogram.push_back({rgb, counts_[rgb]});
        return histogram;
    }
    std::size_t Colours() const { return order_.size(); }
    std::uint64_t Kept() const { return kept_; }
    // The table becomes the cache of each colour's nearest palette entry.
    std::vector<std::uint32_t> TakeTable() {
        // Histogram and Colours must be read before this call, since both depend on what is
        // emptied or moved away here.
        order_ = {};
        return std::move(counts_);
    }

private:
    std::vector<std::uint32_t> counts_ = std::vector<std::uint32_t>(std::size_t(1) << 24, 0u);
    std::vector<std::uint32_t> order_;
    // Counts pixels, not colours, and is not capped as the single counts are; the build divides
    // the squared error by it.
    std::uint64_t kept_ = 0;
};

// The colours of the kept pixels in first-appearance order, as long as there are at
// most 256 of them: a small open-addressed table.
class ExactColours {
public:
    // The colour's index, given to it when it first appears; -1 once a 257th colour
    // appears (the table then stops growing).
    std::int32_t IndexOf(std::uint32_t rgb) {
        std::size_t at = Slot(rgb);
        // Linear probing from the hashed slot. At most 256 of the 1024 slots are ever used, so a
        // free slot always ends the loop.
        while (slots_[at].Used) {
            if (slots_[at].Rgb == rgb) return slots_[at].Index;
            at = (at + 1) & (kSlots - 1);
        }
        // Tested only after the probe, so colours already known still get their index when the
        // table is full.
        if (colours_.size() == kMaxExactColours) return -1;
        slots_[at] = {rgb, std::uint8_t(colours_.size()), true};
        colours_.push_back(rgb);
        return std::int32_t(colours_.size() - 1);
    }
    const std::vector<std::uint32_t>& Colours() const { return colours_; }

private:
    // Must be a power of two, because probing wraps with a mask, and must agree with the shift in
    // Slot.
    static constexpr std::size_t kSlots = 1024;
    struct Entry {
        std::uint32_t Rgb = 0;
        std::uint8_t Index = 0;
        bool Used = false;
    };
    // Multiplicative hash: the product wraps at 32 bits and the shift by 22 keeps its top 10 bits,
    // giving a slot from 0 to 1023.
    static std::size_t Slot(std::uint32_t rgb) { return (rgb * 2654435761u) >> 22; }
    std::vector<Entry> slots_ = std::vector<Entry>(kSlots);
    std::vector<std::uint32_t> colours_;
};

// How the kept pixels of the whole action become palette indices.
struct Palette {
    std::vector<std::uint32_t> Colours;  // 0x00RRGGBB
    bool Quantized = false;
    std::size_t InputColours = 0;
};

// The frame's run data with the palette growing as colours first appear (neighbouring
// pixels mostly share theirs, so the last one is remembered), a row at a time; nothing
// once the action turns out to hold more than 256 colours.
std::optional<std::vector<std::uint8_t>> ExactStream(const ActionPicture& frame, const FrameBox& box, bool edges, ExactColours& exact,
                                                     const CancelToken& cancel) {
    FrameRunEncoder encoder(box.Width);
    std::vector<BinCell> cells(std::size_t(box.Width));
    // No value from RgbOf has its top byte set, so the first kept pixel always goes to the table.
    std::uint32_t lastRgb = 0xFFFFFFFFu;
    std::int32_t lastIndex = 0;
    for (std::int32_t y = box.Top; y < box.Top + box.Height; ++y) {
        StopIfAsked(cancel);
        const Rgba32* row = frame.Picture.Pixels.data() + std::size_t(y) * std::size_t(frame.Picture.Width);
        // The buffer is reused for every row and skipped pixels are not written, so without this
        // reset they would repeat the row above.
        std::fill(cells.begin(), cells.end(), BinCell{});
        // `x` runs in picture coordinates, `at` in the box's, where the row's first cell is 0.
        for (std::int32_t x = box.Left, at = 0; x < box.Left + box.Width; ++x, ++at) {
            const Rgba32 pixel = row[x];
            if (!Kept(pixel, edges)) continue;
            const std::uint32_t rgb = RgbOf(pixel);
            if (rgb != lastRgb) {
                lastRgb = rgb;
                lastIndex = exact.IndexOf(rgb);
                // The rows encoded so far are abandoned, and the caller discards the streams of
                // earlier frames too, since their indices belong to the exact palette.
                if (lastIndex < 0) return std::nullopt;
            }
            cells[std::size_t(at)].Index = lastIndex;
            // Only partly transparent pixels in edge mode get a weight; the rest keep the default.
            // Alpha 128 gives (128 + 8) / 17 = 8, and alpha 3 gives 0, which is raised to 1.
            if (edges && AlphaOf(pixel) != 255) cells[std::size_t(at)].Weight = EdgeWeight(AlphaOf(pixel));
        }
        encoder.AddRow(cells);
    }
    return encoder.Finish();
}

// Floats, so that the sixteenths handed on by dithering are not rounded away while they add up.
struct Channels {
    float R = 0, G = 0, B = 0;
};

// Each kept pixel becomes its nearest palette entry; with `dither`, the error spreads
// (Floyd-Steinberg) to the kept pixels right and below, never into transparent ones,
// so a frame's outline keeps its colours. Adds the squared error to `squaredError`.
// `nearest` caches each colour's entry (kNoEntry until asked), a row at a time.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;

// `palette` must not be empty, and `nearest` needs a slot for each 24-bit colour. The cache is
// shared by all frames of the action, so without dithering each colour is searched for once.
// Dithering bypasses it, because the colour to match also depends on the error carried into that
// pixel.
std::vector<std::uint8_t> QuantizedStream(const ActionPicture& frame, const FrameBox& box, bool edges, bool dither,
                                          const std::vector<std::uint32_t>& palette, std::vector<std::uint32_t>& nearest,
                                          double& squaredError, const CancelToken& cancel) {
    const std::size_t width = std::size_t(box.Width);
    FrameRunEncoder encoder(box.Width);
    std::vector<BinCell> cells(width);
    // One spare column on each side: the pixel at box.Left uses index 1, so the columns c - 1 and
    // c + 1 exist for every pixel of the row.
    std::vector<Channels> errorHere(dither ? width + 2 : 0), errorBelow(dither ? width + 2 : 0);
    for (std::int32_t y = box.Top; y < box.Top + box.Height; ++y) {
        StopIfAsked(cancel);
        const Rgba32* row = frame.Picture.Pixels.data() + std::size_t(y) * std::size_t(frame.Picture.Width);
        std::fill(cells.begin(), cells.end(), BinCell{});
        for (std::int32_t x = box.Left, at = 0; x < box.Left + box.Width; ++x, ++at) {
            const Rgba32 pixel = row[x];
            if (!Kept(pixel, edges)) continue;
            std::uint8_t index = 0;
            const int r = RedOf(pixel), g = GreenOf(pixel), b = BlueOf(pixel);
            if (!dither) {
                // A reference into the cache, so a miss stores its answer for later pixels and
                // frames.
                std::uint32_t& found = nearest[RgbOf(pixel)];
                if (found == kNoEntry) found = std::uint32_t(NearestColour(palette, r, g, b));
                index = std::uint8_t(found);
            } else {
                const std::size_t c = std::size_t(x - box.Left) + 1;
                const Channels e = errorHere[c];
                // Carried error can push a channel past its range; clamping keeps the search
                // within 0 to 255 and limits the error passed on.
                const float wr = std::clamp(float(r) + e.R, 0.0f, 255.0f);
                const float wg = std::clamp(float(g) + e.G, 0.0f, 255.0f);
                const float wb = std::clamp(float(b) + e.B, 0.0f, 255.0f);
                index = std::uint8_t(NearestColour(palette, int(std::lround(wr)), int(std::lround(wg)), int(std::lround(wb))));
                const std::uint32_t chosen = palette[index];
                // Measured from the adjusted colour, so error received from earlier pixels travels
                // on. An adjusted red of 130 matched to 114 leaves 16, of which 7 goes right, 3
                // below left, 5 below and 1 below right.
                const Channels d{wr - float((chosen >> 16) & 0xFF), wg - float((chosen >> 8) & 0xFF), wb - float(chosen & 0xFF)};
                auto spread = [&](std::vector<Channels>& line, std::size_t column, std::int32_t dy, std::int32_t dx, float weight) {
                    const std::int32_t tx = x + dx, ty = y + dy;
                    // Must come before the pixel read below, which would otherwise leave the box
                    // or the picture. The top needs no test, as `dy` is 0 or 1.
                    if (tx < box.Left || tx >= box.Left + box.Width || ty >= box.Top + box.Height) return;
                    const Rgba32 target = frame.Picture.Pixels[std::size_t(ty) * std::size_t(frame.Picture.Width) + std::size_t(tx)];
                    // The share of a skipped neighbour is dropped, not divided among the others.
                    if (!Kept(target, edges)) return;
                    line[column].R += d.R * weight;
                    line[column].G += d.G * weight;
                    line[column].B += d.B * weight;
                };
                // Goes into the current line, where the next pixel to the right picks it up, so
                // the row must be walked from left to right.
                spread(errorHere, c + 1, 0, 1, 7.0f / 16);
                spread(errorBelow, c - 1, 1, -1, 3.0f / 16);
                spread(errorBelow, c, 1, 0, 5.0f / 16);
                spread(errorBelow, c + 1, 1, 1, 1.0f / 16);
            }
            const std::uint32_t chosen = palette[index];
            // Compares with the pixel's own colour, not the dither-adjusted one, so the error
            // reported is the distance from the input in both modes.
            const double dr = r - int((chosen >> 16) & 0xFF), dg = g - int((chosen >> 8) & 0xFF), db = b - int(chosen & 0xFF);
            squaredError += dr * dr + dg * dg + db * db;
            cells[std::size_t(at)].Index = index;
            if (edges && AlphaOf(pixel) != 255) cells[std::size_t(at)].Weight = EdgeWeight(AlphaOf(pixel));
        }
        encoder.AddRow(cells);
        if (dither) {
            // What was collected for the row below becomes current, and only then is the other
            // line cleared for reuse. Clearing errorBelow before the swap would lose that error.
            std::swap(errorHere, errorBelow);
            std::fill(errorBelow.begin(), errorBelow.end(), Channels{});
        }
    }
    return encoder.Finish();
}

// Inside the frame view's canvas of `box`: the frame view places a frame at the
// distance of its corner from the box's, so a frame before the box's corner would be
// mirrored and does not fit.
bool Fits(const AnimationBox& box, const std::vector<FrameBox>& frames) {
    // Corners are inclusive: InitX -10 and EndX 9 make a canvas 20 wide. A frame starting at -10
    // fits with a width of 20 but not 21. The 64-bit arithmetic leaves room for any pair of
    // corners.
    const std::int64_t canvasWidth = std::abs(std::int64_t(box.EndX) - box.InitX) + 1;
    const std::int64_t canvasHeight = std::abs(std::int64_t(box.EndY) - box.InitY) + 1;
    for (const FrameBox& f : frames) {
        // An empty frame draws nothing, so its position cannot rule out the box.
        if (f.Empty()) continue;
        const std::int64_t x = std::int64_t(f.InitX) - box.InitX;
        const std::int64_t y = std::int64_t(f.InitY) - box.InitY;
        if (x < 0 || y < 0 || x + f.Width > canvasWidth || y + f.Height > canvasHeight) return false;
    }
    return true;
}

// Pixels of exactly the key colour become transparent.
void ClearKeyColour(Bitmap32& picture, std::uint32_t key) {
    // Writing 0 clears alpha along with the colour, so Kept skips the pixel with edges on or off.
    for (Rgba32& pixel : picture.Pixels)
        if (RgbOf(pixel) == key) pixel = 0;
}

// Every pixel of the (non-empty) picture is kept: the frame is a solid box.
bool Solid(const ActionPicture& frame, const FrameBox& box, bool edges) {
    const Bitmap32& p = frame.Picture;
    // A crop smaller than the picture already proves that some pixel is left out. A full-size crop
    // proves nothing, as there may be holes inside, so the pixels are then tested one by one.
    if (box.Empty() || box.Left != 0 || box.Top != 0 || box.Width != p.Width || box.Height != p.Height) return false;
    return std::all_of(p.Pixels.begin(), p.Pixels.end(), [edges](Rgba32 pixel) { return Kept(pixel, edges); });
}

std::string SolidRefusal(const ActionPicture& frame, const ActionBuildOptions& options) {
    const std::string size = std::to_string(frame.Picture.Width) + " x " + std::to_string(frame.Picture.Height);
    // With a key colour already given, the message says that this key matched nothing, instead of
    // only suggesting one.
    if (options.KeyColour) {
        // Six hex digits and the terminator; the mask keeps the number to six digits.
        char key[8];
        std::snprintf(key, sizeof key, "%06X", unsigned(*options.KeyColour & 0xFFFFFFu));
        return frame.Name + ": no pixel of the picture is transparent or of the key colour " + key +
               ", so the frame would build into a solid " + size +
               " box. Give the colour the pictures were flattened onto as the key colour (--key-color RRGGBB).";
    }
    return frame.Name + ": no pixel of the picture is transparent, so the frame would build into a solid " + size +
           " box. If the pictures were flattened onto a colour that stands for transparent, give that colour as the "
           "key colour (--key-color RRGGBB).";
}

// The union of the non-empty frames' boxes, relative to the anchor. The far corners are inclusive,
// hence the - 1: InitX -20 with a width of 40 ends at 19.
AnimationBox SmallestBox(const std::vector<FrameBox>& frames) {
    std::int32_t left = std::numeric_limits<std::int32_t>::max(), top = left;
    std::int32_t right = std::numeric_limits<std::int32_t>::min(), bottom = right;
    for (const FrameBox& f : frames) {
        if (f.Empty()) continue;
        left = std::min<std::int32_t>(left, f.InitX);
        top = std::min<std::int32_t>(top, f.InitY);
        right = std::max(right, std::int32_t(f.InitX) + f.Width - 1);
        bottom = std::max(bottom, std::int32_t(f.InitY) + f.Height - 1);
    }
    // With no non-empty frame the start values are still inside out, and the result is the
    // all-zero box.
    if (right < left) return {};
    // The casts lose nothing, because CropOf has already held every frame's edges to the 16-bit
    // range.
    return {std::int16_t(left), std::int16_t(top), std::int16_t(right), std::int16_t(bottom)};
}

}  // namespace

// The lambdas refer to the caller's vector, which is enough because the build is over before this
// returns. Each request copies one picture, so the caller's frames stay untouched.
BuiltAction BuildActionBin(const std::vector<ActionPicture>& frames, const ActionBuildOptions& options) {
    return BuildActionBin(ActionFrames(
                              frames.size(), [&](std::size_t i) { return frames[i]; }, [&](std::size_t i) { return frames[i].Name; }),
                          options);
}

// The frame count is checked before any picture is made, so a wrong count is refused without
// decoding anything.
BuiltAction BuildActionBin(const ActionFrames& frames, const ActionBuildOptions& options) {
    if (frames.empty()) throw Error(ErrorCode::BadValue, "There are no frames to build an action from.");
    if (frames.size() > kMaxActionFrames)
        throw Error(ErrorCode::TooLarge, Count(frames.size(), "frame", "frames") + " are more than a BIN file holds (" +
                    std::to_string(kMaxActionFrames) + ").");
    BuiltAction built;
    // Rounds down: 22 frames give 4 per direction with 2 left over, and fewer than five frames
    // give 0.
    const std::size_t perDirection = frames.size() / 5;
    if (frames.size() % 5 != 0) {
        const std::string what =
            Count(frames.size(), "frame", "frames") + (frames.size() == 1 ? " is" : " are") + " not five directions of equal length";
        if (!options.AllowPartialDirections)
            throw Error(ErrorCode::BadValue, what + " (" + frames.Name(frames.size() - 1) + " is the last): " +
                                                 DirectionShortfall(frames.size()) + "; allow partial directions to build them anyway.");
        built.Warnings.push_back(what + ": the exports will drop the " + Count(frames.size() - perDirection * 5, "frame", "frames") +
                                 " past the five directions.");
    }

    // Each frame as the build sees it: the key colour left out.
    const auto make = [&](std::size_t f) {
        ActionPicture frame = frames[f];
        // Repeated at each making, because every pass gets a fresh picture and the boxes were
        // found with the key colour already gone.
        if (options.KeyColour) ClearKeyColour(frame.Picture, *options.KeyColour);
        return frame;
    };

    // One frame's picture at a time: cropped, and encoded while its colours fit one exact palette.
    std::vector<FrameBox> boxes(frames.size());
    std::vector<std::vector<std::uint8_t>> streams(frames.size());
    ExactColours exact;
    bool fits = true;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        StopIfAsked(options.Cancel);
        const ActionPicture frame = make(f);
        boxes[f] = CropOf(frame, options.Edges, options.Cancel);
        if (options.RefuseSolidFrames && Solid(frame, boxes[f], options.Edges)) throw Error(ErrorCode::BadValue, SolidRefusal(frame, options));
        // Once the colours overflow, later frames are still cropped and checked for solidity, as
        // the next passes need every box; only their encoding is pointless.
        if (!fits) continue;
        std::optional<std::vector<std::uint8_t>> stream = ExactStream(frame, boxes[f], options.Edges, exact, options.Cancel);
        fits = stream.has_value();
        if (fits) streams[f] = std::move(*stream);
    }

    std::vector<std::uint32_t> palette;
    if (fits) {
        palette = exact.Colours();
        built.InputColours = palette.size();
    } else {
        // Past 256 colours: every frame again for the histogram, and once more for the cells.
        streams.assign(frames.size(), {});
        // Declared in this branch, so its large table is allocated only when the exact palette has
        // failed.
        ColourTable table;
        for (std::size_t f = 0; f < frames.size(); ++f)
            ForEachKept(make(f), boxes[f], options.Edges, options.Cancel, [&](Rgba32 pixel) { table.Add(RgbOf(pixel)); });
        palette = QuantizeColours(table.Histogram(), kMaxExactColours, options.Cancel);
        // Every kept pixel must be given an entry, which an empty palette could not supply.
        if (palette.empty()) throw Error(ErrorCode::Library, "libimagequant gave an empty palette.");
        // Read before TakeTable, which empties the list that Colours counts.
        built.InputColours = table.Colours();
        built.Quantized = true;
        const std::uint64_t kept = table.Kept();
        // Takes over the counting table's memory instead of allocating a second one. It has to be
        // refilled with kNoEntry, since a leftover count would be taken for a palette index.
        std::vector<std::uint32_t> nearest = table.TakeTable();
        std::fill(nearest.begin(), nearest.end(), kNoEntry);
        double squaredError = 0;
        for (std::size_t f = 0; f < frames.size(); ++f)
            streams[f] = QuantizedStream(make(f), boxes[f], options.Edges, options.Dither, palette, nearest, squaredError, options.Cancel);
        // `kept` cannot be 0 here, as this branch needs more than 256 distinct colours. The 3
        // averages over the channels.
        built.MeanSquareError = squaredError / (3.0 * double(kept));
        // A mean square error of 65.025 gives 65025 / 65.025 = 1000, hence 30 dB. Zero error would
        // divide by zero and is reported as 0.
        built.Psnr = built.MeanSquareError > 0 ? 10.0 * std::log10(255.0 * 255.0 / built.MeanSquareError) : 0.0;
    }
    built.PaletteSize = palette.size();

    BinFileContents contents;
    // One frame that does not fit is enough to replace the stated box with the smallest one. No
    // warning is added; BoxFromInput tells the caller which was used.
    built.BoxFromInput = options.Box && Fits(*options.Box, boxes);
    built.Box = built.BoxFromInput ? *options.Box : SmallestBox(boxes);
    contents.MainInitX = built.Box.InitX;
    contents.MainInitY = built.Box.InitY;
    contents.MainEndX = built.Box.EndX;
    contents.MainEndY = built.Box.EndY;
    contents.Palette.reserve(palette.size());
    // The order must stay as it is, because the encoded cells refer to colours by position.
    for (std::uint32_t rgb : palette)
        contents.Palette.push_back({std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 0});
    contents.Frames.resize(frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        // With 22 frames and 4 per direction, frame 6 gets number 2, while the leftover frames 20
        // and 21 get 0 and 1. Below five frames perDirection is 0, and each frame keeps its own
        // position.
        BinFrameContents& frame = contents.Frames[f];
        // Numbered within the direction, as the exports count a frame.
        frame.FrameId = std::uint16_t(perDirection > 0 && f < perDirection * 5 ? f % perDirection
                                                                                 : f - perDirection * 5);
        frame.InitX = boxes[f].InitX;
        frame.InitY = boxes[f].InitY;
        frame.Width = boxes[f].Width;
        frame.Height = boxes[f].Height;
        frame.RawStream = std::move(streams[f]);
    }
    built.File = BuildBinFile(contents);
    // The size is known only once the file is built; a file of exactly the limit passes.
    if (std::int64_t(built.File.size()) > options.MaxFileSize)
        throw Error(ErrorCode::TooLarge, "The built file would be " + std::to_string(built.File.size()) + " bytes, more than the " +
                    std::to_string(options.MaxFileSize) + " a BIN file may have.");
    return built;
}

ActionFrames::ActionFrames(std::size_t count, Maker make, Namer name)
    : count_(count), make_(std::move(make)), name_(std::move(name)) {}

// The pictures sit behind a shared pointer, so both functions, and any copies of this object, use
// one set of them. The count is read from `held`, because `frames` has been moved from.
ActionFrames::ActionFrames(std::vector<ActionPicture> frames) {
    auto held = std::make_shared<const std::vector<ActionPicture>>(std::move(frames));
    count_ = held->size();
    make_ = [held](std::size_t i) { return (*held)[i]; };
    name_ = [held](std::size_t i) { return (*held)[i].Name; };
}

std::string DirectionShortfall(std::size_t frames) {
    const std::size_t whole = frames / 5, rest = frames % 5;
    if (rest == 0) return {};
    auto directionsOf = [](std::size_t length) { return "as directions of " + Count(length, "frame", "frames") + ", "; };
    if (whole == 0) {
        // Frames fill directions 0, 1, 2 and so on, so with four of them only the last direction
        // is empty. One frame leaves "directions 1 to 4", and three leave "directions 3 and 4".
        if (rest == 4) return directionsOf(1) + "direction 4 is empty";
        return directionsOf(1) + "directions " + std::to_string(rest) + (rest == 3 ? " and 4" : " to 4") + " are empty";
    }
    // A remainder of 1 or 2 rounds the length down, 3 or 4 rounds it up. For 13 frames, whole is 2
    // and rest is 3: directions of 3, the last short by 5 - 3 = 2.
    if (rest <= 2) return directionsOf(whole) + "direction 4 is long by " + Count(rest, "frame", "frames");
    return directionsOf(whole + 1) + "direction 4 is short by " + Count(5 - rest, "frame", "frames");
}

std::string ColourReport(const BuiltAction& built) {
    // Decided by the flag and not by Psnr, which is also 0 for an exact palette.
    if (!built.Quantized) return Count(built.PaletteSize, "colour", "colours") + ", kept exactly";
    char figures[96];
    std::snprintf(figures, sizeof figures, "PSNR %.2f dB (mean square error %.2f)", built.Psnr, built.MeanSquareError);
    return "quantized " + Count(built.InputColours, "colour", "colours") + " to " + std::to_string(built.PaletteSize) + ": " + figures;
}

}  // namespace velmora
