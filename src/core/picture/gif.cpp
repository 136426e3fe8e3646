/*
 * Turns equally sized frames into a GIF in a byte vector, in two passes. The first gathers the
 * opaque colours in sorted order to decide between one shared palette and one per frame. The
 * second fetches each frame again, crops it to its opaque box, turns it into palette indices and
 * hands it to GifWriter, whose giflib output reaches the vector through AppendToVector. The sorted
 * colour list ties the passes together: a shared index is a colour's place in it plus one, since
 * entry 0 is transparent.
 */
#include "core/picture/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "core/picture/colourquant.h"

namespace velmora {

namespace {

// Strips alpha, so that pixels differing only in alpha count as one colour.
constexpr std::uint32_t kRgbMask = 0x00FFFFFF;

// Bounds, colour gathering and indexing all use this one test and must agree: a pixel drawn as
// opaque but never gathered would have no palette entry.
bool Opaque(Rgba32 c) { return AlphaOf(c) >= kGifOpaqueAlpha; }

// One frame as GIF stores it: the smallest rectangle holding its opaque pixels,
// as indices into its palette (or the shared one).
struct GifFrame {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    std::vector<std::uint32_t> Palette;  // empty: the shared palette; 0x00RRGGBB
    std::vector<GifPixelType> Indices;
    // Index of the transparent palette entry: 0 when set, otherwise giflib's marker for none.
    int Transparent = NO_TRANSPARENT_COLOR;
};

struct Rect {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// A frame with no opaque pixel still needs one pixel to carry its delay.
Rect OpaqueBounds(const Bitmap32& frame) {
    // The edges start inverted, so the first opaque pixel sets all four. Opaque pixels at (3, 2)
    // and (5, 2) alone give left 3, top 2, width 3 and height 1.
    std::int32_t left = frame.Width, top = frame.Height, right = -1, bottom = -1;
    for (std::int32_t y = 0; y < frame.Height; ++y)
        for (std::int32_t x = 0; x < frame.Width; ++x)
            if (Opaque(frame.At(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

// Adds the distinct opaque colours of `frame` to the sorted `colours`, stopping once
// there are more than `enough` (kept small).
void AddOpaqueColours(const Bitmap32& frame, std::size_t enough, std::vector<std::uint32_t>& colours) {
    for (Rgba32 c : frame.Pixels) {
        if (!Opaque(c)) continue;
        const std::uint32_t rgb = c & kRgbMask;
        const auto at = std::lower_bound(colours.begin(), colours.end(), rgb);
        if (at != colours.end() && *at == rgb) continue;
        colours.insert(at, rgb);
        // Leaves with one colour too many at most, which is how the caller learns that a shared
        // palette is impossible.
        if (colours.size() > enough) return;
    }
}

// The smallest colour that is not among the sorted `colours`: it stands for transparency.
std::uint32_t AbsentColour(const std::vector<std::uint32_t>& colours) {
    // Counts up from 0 until the sorted list skips a value: {0, 1, 5} gives 2, {3, 7} gives 0, and
    // an empty list gives 0. Unsorted or repeated entries would break this.
    std::uint32_t candidate = 0;
    for (std::uint32_t c : colours) {
        if (c != candidate) break;
        ++candidate;
    }
    return candidate;
}

// A frame placed on the box of its opaque pixels, with no pixels yet.
GifFrame CroppedFrame(const Rect& r) {
    GifFrame out;
    out.Left = r.Left;
    out.Top = r.Top;
    out.Width = r.Width;
    out.Height = r.Height;
    return out;
}

// Shared palette: entry 0 transparent, then every opaque colour.
GifFrame SharedFrame(const Bitmap32& frame, const std::vector<std::uint32_t>& colours) {
    const Rect r = OpaqueBounds(frame);
    GifFrame out = CroppedFrame(r);
    out.Transparent = 0;
    out.Indices.reserve(std::size_t(r.Width) * std::size_t(r.Height));
    for (std::int32_t y = r.Top; y < r.Top + r.Height; ++y)
        for (std::int32_t x = r.Left; x < r.Left + r.Width; ++x) {
            const Rgba32 c = frame.At(x, y);
            if (!Opaque(c)) {
                out.Indices.push_back(0);
                continue;
            }
            // The search has no miss case: `colours` must hold every opaque colour of the frame,
            // which the first pass ensures by reaching the last frame whenever the palette is
            // shared. The second colour of the list gets index 2.
            const auto at = std::lower_bound(colours.begin(), colours.end(), c & kRgbMask);
            out.Indices.push_back(GifPixelType(1 + (at - colours.begin())));
        }
    return out;
}

// A palette of its own: the transparent pixels take a colour absent from the frame,
// which ReduceToPalette keeps as entry 0 and never shares with a drawn colour.
GifFrame OwnPaletteFrame(const Bitmap32& frame) {
    const Rect r = OpaqueBounds(frame);
    GifFrame out = CroppedFrame(r);
    // Cropping comes before the palette is made, so a fully opaque box spends no entry on
    // transparency even when the frame around it is transparent.
    Bitmap32 cut;
    cut.Width = r.Width;
    cut.Height = r.Height;
    cut.Pixels.reserve(std::size_t(r.Width) * std::size_t(r.Height));
    for (std::int32_t y = r.Top; y < r.Top + r.Height; ++y)
        for (std::int32_t x = r.Left; x < r.Left + r.Width; ++x) cut.Pixels.push_back(frame.At(x, y));
    std::vector<std::uint32_t> colours;
    colours.reserve(cut.Pixels.size());
    for (Rgba32 c : cut.Pixels)
        if (Opaque(c)) colours.push_back(c & kRgbMask);
    // A single frame may hold very many colours, so they are sorted and deduplicated once rather
    // than inserted in order one by one.
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    const std::uint32_t key = AbsentColour(colours);
    bool anyTransparent = false;
    for (Rgba32& c : cut.Pixels) {
        if (Opaque(c)) continue;
        c = key;
        anyTransparent = true;
    }
    IndexedPicture picture = ReduceToPalette(cut, anyTransparent ? std::optional<std::uint32_t>(key) : std::nullopt);
    out.Palette = std::move(picture.Palette);
    out.Indices.assign(picture.Indices.begin(), picture.Indices.end());
    if (anyTransparent) out.Transparent = 0;
    return out;
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

// GIF colour tables hold a power of two entries; the padding is black.
ColourMap MakeColourMap(const std::vector<std::uint32_t>& palette) {
    // Two entries are the smallest table GIF allows; 5 colours give a table of 8.
    int size = 2;
    while (size < int(palette.size())) size *= 2;
    std::vector<GifColorType> colours(std::size_t(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8), GifByteType(palette[i])};
    // giflib copies the colours, so the local vector may go when this returns.
    ColourMap map(GifMakeMapObject(size, colours.data()));
    if (!map) throw std::bad_alloc();
    return map;
}

// giflib's output callback. No exception may cross giflib's C code, so a failed insert returns a
// short count, which giflib treats as a write error.
int AppendToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (...) {
        return 0;
    }
    return length;
}

// Owns the giflib handle and turns its error codes into Error. Calls must follow the order of the
// file: Screen, LoopForever, Frame for each picture, then Close. The byte vector must outlive the
// writer, as closing still writes to it.
class GifWriter {
public:
    explicit GifWriter(std::vector<std::uint8_t>& bytes) {
        int error = 0;
        gif_ = EGifOpen(&bytes, AppendToVector, &error);
        if (!gif_) Fail(error);
    }
    ~GifWriter() {
        // Reached with an open handle only when encoding was abandoned; the result is ignored
        // because a destructor must not throw.
        if (gif_) EGifCloseFile(gif_, nullptr);
    }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void Screen(std::int32_t width, std::int32_t height, const ColorMapObject* shared) {
        // Must precede the screen descriptor, because giflib writes the version along with it. The
        // extensions used below belong to GIF89a.
        EGifSetGifVersion(gif_, true);
        Check(EGifPutScreenDesc(gif_, width, height, 8, 0, shared));
    }

    // The application extension that browsers read as "repeat forever".
    void LoopForever() {
        static const char kNetscape[] = "NETSCAPE2.0";
        // Sub-block number 1, then the repeat count in two bytes, low byte first; 0 means no end.
        GifByteType loop[3] = {1, 0, 0};
        Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        Check(EGifPutExtensionBlock(gif_, 11, kNetscape));
        Check(EGifPutExtensionBlock(gif_, 3, loop));
        Check(EGifPutExtensionTrailer(gif_));
    }

    void Frame(GifFrame& frame, std::int32_t delay) {
        GraphicsControlBlock control{};
        // Cropping depends on this: without it, pixels of the previous frame outside the next
        // one's box would stay visible.
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = frame.Transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        // The control extension applies to the image that follows it, so it goes out before the
        // image descriptor.
        Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(length), extension));
        // A null local map makes the image use the screen's shared table.
        ColourMap local = frame.Palette.empty() ? nullptr : MakeColourMap(frame.Palette);
        Check(EGifPutImageDesc(gif_, frame.Left, frame.Top, frame.Width, frame.Height, false, local.get()));
        for (std::int32_t y = 0; y < frame.Height; ++y)
            Check(EGifPutLine(gif_, frame.Indices.data() + std::size_t(y) * std::size_t(frame.Width), frame.Width));
    }

    void Close() {
        int error = 0;
        GifFileType* gif = gif_;
        // Cleared before closing, since giflib frees the handle even on failure and the destructor
        // would otherwise close it again when Fail throws.
        gif_ = nullptr;
        if (EGifCloseFile(gif, &error) == GIF_ERROR) Fail(error);
    }

private:
    // For calls that leave their error in the handle; opening and closing report theirs through a
    // pointer and go to Fail directly.
    void Check(int result) {
        if (result == GIF_ERROR) Fail(gif_->Error);
    }
    [[noreturn]] static void Fail(int error) {
        const char* text = GifErrorString(error);
        throw Error(ErrorCode::Library, std::string("giflib could not write the animation: ") + (text ? text : "unknown error"));
    }

    GifFileType* gif_ = nullptr;
};

// Runs before any frame is fetched, so an impossible request costs no rendering.
void CheckStream(const FrameStream& frames, std::int32_t delay) {
    if (frames.Count == 0) throw Error(ErrorCode::BadValue, "An animated GIF needs at least one frame.");
    if (frames.Width <= 0 || frames.Height <= 0 || frames.Width > kGifMaxSide || frames.Height > kGifMaxSide)
        throw Error(ErrorCode::TooLarge, "A GIF cannot hold a picture of " + std::to_string(frames.Width) + " x " +
                    std::to_string(frames.Height) + " pixels.");
    if (delay < 1 || delay > kGifMaxDelay)
        throw Error(ErrorCode::BadValue, "A GIF frame delay of " + std::to_string(delay) + " hundredths of a second is not within 1 to " +
                    std::to_string(kGifMaxDelay) + ".");
}

// Frame `index`, refused unless it has the stream's size.
const Bitmap32& CheckedFrame(const FrameStream& frames, std::size_t index) {
    const Bitmap32& frame = frames.Frame(index);
    // The pixel count is compared as well, because the encoding loops visit width times height
    // pixels. The reference holds only until the next frame is asked for.
    if (frame.Width != frames.Width || frame.Height != frames.Height ||
        frame.Pixels.size() != std::size_t(frames.Width) * std::size_t(frames.Height))
        throw Error(ErrorCode::BadValue, "The frames of an animated GIF must all be " + std::to_string(frames.Width) + " x " +
                    std::to_string(frames.Height) + " pixels.");
    return frame;
}

}  // namespace

std::vector<std::uint8_t> EncodeAnimatedGif(const FrameStream& frames, std::int32_t delayCentiseconds) {
    CheckStream(frames, delayCentiseconds);
    std::vector<std::uint8_t> bytes;
    try {
        // The screen's palette comes before the first frame, so a first pass over the
        // frames gathers their colours; entry 0 of a shared palette is the transparent
        // one, so 255 colours fit.
        constexpr std::size_t kEnough = kMaxPaletteSize - 1;
        std::vector<std::uint32_t> colours;
        // Stops at the first frame that brings the total to 256 colours, as the remaining ones
        // cannot change the decision.
        for (std::size_t i = 0; i < frames.Count && colours.size() <= kEnough; ++i)
            AddOpaqueColours(frames.SameColours ? frames.SameColours(i) : CheckedFrame(frames, i), kEnough, colours);
        const bool shared = colours.size() <= kEnough;
        std::vector<std::uint32_t> sharedPalette;
        if (shared) {
            // Entry 0 gets a colour no frame draws, so the transparent entry never doubles a real
            // one.
            sharedPalette.push_back(AbsentColour(colours));
            sharedPalette.insert(sharedPalette.end(), colours.begin(), colours.end());
        }
        const ColourMap sharedMap = shared ? MakeColourMap(sharedPalette) : nullptr;

        GifWriter writer(bytes);
        writer.Screen(frames.Width, frames.Height, sharedMap.get());
        writer.LoopForever();
        for (std::size_t i = 0; i < frames.Count; ++i) {
            const Bitmap32& frame = CheckedFrame(frames, i);
            GifFrame encoded = shared ? SharedFrame(frame, colours) : OwnPaletteFrame(frame);
            writer.Frame(encoded, delayCentiseconds);
            // An exception from here abandons the encoding: the writer's destructor releases the
            // handle and the partial bytes are dropped.
            if (frames.Encoded) frames.Encoded(i + 1);
        }
        // Closed explicitly so that a failure while finishing the file is reported instead of lost
        // in the destructor.
        writer.Close();
    } catch (const std::bad_alloc&) {
        throw Error(ErrorCode::OutOfMemory, "Not enough memory to encode the animated GIF.");
    }
    return bytes;
}

// An empty span becomes a stream of no frames and is refused; a later picture whose size differs
// from the first is refused when it is reached.
std::vector<std::uint8_t> EncodeAnimatedGif(std::span<const Bitmap32> frames, std::int32_t delayCentiseconds) {
    return EncodeAnimatedGif(StreamOf(frames), delayCentiseconds);
}

}  // namespace velmora
