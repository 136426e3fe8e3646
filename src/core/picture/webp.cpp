/*
 * Encodes a stream of equally sized frames into one animated WebP held in memory. The arguments
 * are checked first, then the encoder and one lossless configuration are set up, and each frame is
 * imported and added with its start time. A closing call without a picture ends the last frame,
 * after which the file is assembled and copied into a vector. Failures are thrown as Error, and
 * the owning wrappers release the libwebp objects on the way out.
 */
#include "core/picture/webp.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <limits>
#include <memory>
#include <string>

namespace velmora {

namespace {

// Lets unique_ptr release the encoder when any later step throws.
struct EncoderDeleter {
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

// A WebPPicture that frees its own pixels on every way out.
class Picture {
public:
    // When the initialisation fails the constructor throws, so the destructor does not run on a
    // picture that was never set up.
    Picture() {
        if (!WebPPictureInit(&picture_)) throw Error(ErrorCode::Library, "libwebp does not match the version Velmora was built with.");
    }
    ~Picture() { WebPPictureFree(&picture_); }
    // A copy would hold the same pixel pointers, and both destructors would free them.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    WebPPicture* operator->() { return &picture_; }
    WebPPicture* get() { return &picture_; }

private:
    WebPPicture picture_;
};

void CheckStream(const FrameStream& frames, std::int32_t durationMs, int effort) {
    if (frames.Count == 0) throw Error(ErrorCode::BadValue, "An animated WebP needs at least one frame.");
    if (frames.Width <= 0 || frames.Height <= 0 || frames.Width > kWebpMaxSide || frames.Height > kWebpMaxSide)
        throw Error(ErrorCode::TooLarge, "A WebP cannot hold a picture of " + std::to_string(frames.Width) + " x " +
                    std::to_string(frames.Height) + " pixels (at most " + std::to_string(kWebpMaxSide) +
                    " on a side).");
    if (durationMs < 1) throw Error(ErrorCode::BadValue, "A WebP frame must last at least 1 ms, not " + std::to_string(durationMs) + ".");
    // Timestamps are ints and the closing one equals duration x count, so this bound keeps the
    // running sum from overflowing. At 1000 ms per frame, 2147483 frames still fit.
    if (std::int64_t(durationMs) * std::int64_t(frames.Count) > std::numeric_limits<int>::max())
        throw Error(ErrorCode::TooLarge, "The animation would last longer than a WebP can time.");
    if (effort < 0 || effort > 9) throw Error(ErrorCode::BadValue, "WebP effort " + std::to_string(effort) + " is not between 0 and 9.");
}

// The text belongs to the encoder, so it is copied into a string while the encoder is alive. A
// null or empty text becomes "unknown error".
std::string EncoderError(WebPAnimEncoder* encoder) {
    const char* text = WebPAnimEncoderGetError(encoder);
    return std::string("libwebp could not encode the animation: ") + (text && *text ? text : "unknown error");
}

}  // namespace

std::vector<std::uint8_t> EncodeAnimatedWebp(const FrameStream& frames, std::int32_t durationMs, int effort) {
    CheckStream(frames, durationMs, effort);
    const int width = frames.Width;
    const int height = frames.Height;

    WebPAnimEncoderOptions options;
    // Fills in the defaults, so the settings below must come after it.
    if (!WebPAnimEncoderOptionsInit(&options)) throw Error(ErrorCode::Library, "libwebp does not match the version Velmora was built with.");
    options.anim_params.loop_count = 0;  // forever
    options.anim_params.bgcolor = 0;     // transparent
    // Keeps the encoder from choosing between lossy and lossless for each frame.
    options.allow_mixed = 0;
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(WebPAnimEncoderNew(width, height, &options));
    if (!encoder) throw Error(ErrorCode::OutOfMemory, "Not enough memory to encode the animated WebP.");

    WebPConfig config;
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, effort))
        throw Error(ErrorCode::Library, "libwebp does not match the version Velmora was built with.");
    // Lossless alone may still change the colour of fully transparent pixels.
    config.exact = 1;

    int timestamp = 0;
    for (std::size_t i = 0; i < frames.Count; ++i) {
        const Bitmap32& frame = frames.Frame(i);
        // The import reads height rows of width x 4 bytes from the pixel data, so the vector's
        // length is checked along with the stated size.
        if (frame.Width != width || frame.Height != height ||
            frame.Pixels.size() != std::size_t(width) * std::size_t(height))
            throw Error(ErrorCode::BadValue, "The frames of an animated WebP must all be " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels.");
        // Made anew for each frame, so its pixels are freed before the next frame is imported.
        Picture picture;
        // Must be set before the import, which would otherwise convert the pixels to YUV and lose
        // exact colours.
        picture->use_argb = 1;
        picture->width = width;
        picture->height = height;
        // In memory a pixel reads blue, green, red, alpha: libwebp's BGRA.
        if (!WebPPictureImportBGRA(picture.get(), reinterpret_cast<const std::uint8_t*>(frame.Pixels.data()),
                                   width * 4))
            throw Error(ErrorCode::OutOfMemory, "Not enough memory to encode the animated WebP.");
        if (!WebPAnimEncoderAdd(encoder.get(), picture.get(), timestamp, &config))
            throw Error(ErrorCode::Library, EncoderError(encoder.get()));
        // With 100 ms and three frames, the frames start at 0, 100 and 200, and the closing
        // timestamp is 300.
        timestamp += durationMs;
        // The callback is optional and receives the number of frames added so far, starting at 1.
        if (frames.Encoded) frames.Encoded(i + 1);
    }
    // The last frame's duration is the distance to this closing timestamp.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr)) throw Error(ErrorCode::Library, EncoderError(encoder.get()));

    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data)) throw Error(ErrorCode::Library, EncoderError(encoder.get()));
    std::vector<std::uint8_t> bytes;
    // The assembled buffer belongs to this function and has no owning wrapper, so it is cleared
    // both when the copy fails and when it succeeds.
    try {
        bytes.assign(data.bytes, data.bytes + data.size);
    } catch (...) {
        WebPDataClear(&data);
        throw Error(ErrorCode::OutOfMemory, "Not enough memory to encode the animated WebP.");
    }
    WebPDataClear(&data);
    return bytes;
}

// Wraps the span as a stream, so both overloads share the same checks and encoding.
std::vector<std::uint8_t> EncodeAnimatedWebp(std::span<const Bitmap32> frames, std::int32_t durationMs, int effort) {
    return EncodeAnimatedWebp(StreamOf(frames), durationMs, effort);
}

}  // namespace velmora
