/*
 * Decodes GIF and WebP bytes held in memory into full-canvas pictures plus the timing, loop and
 * palette facts that tests compare. The GIF path feeds giflib through a read callback, then
 * composes each image onto one running screen itself, copying the screen before disposal is
 * applied. The WebP path lets libwebp's animation decoder do the composing and afterwards walks
 * the raw frames to see how they were coded. Both give nothing at all when a frame fails, and both
 * free the library's handle before returning.
 */
#include "animreadback.h"

#include <gif_lib.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

namespace velmora::testing {

namespace {

// Borrows the bytes, so the vector must outlive the GIF handle; At is the next byte to hand out.
struct MemoryReader {
    const std::vector<std::uint8_t>* Bytes;
    std::size_t At = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t left = reader->Bytes->size() - reader->At;
    // Clamped to what is left, so a truncated file gives a short count, which giflib takes as a
    // read error, and not a read past the end.
    const std::size_t n = std::min<std::size_t>(std::size_t(length), left);
    std::memcpy(out, reader->Bytes->data() + reader->At, n);
    reader->At += n;
    return int(n);
}

// The loop count sits in the block after the NETSCAPE2.0 one, so the scan stops one short of the
// end. Its data is a 1 and then the count, low byte first: 1, 44, 1 means 44 + 256 = 300.
std::optional<int> LoopCountOf(const SavedImage& image) {
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        if (block.Function != APPLICATION_EXT_FUNC_CODE || block.ByteCount != 11 ||
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) != 0)
            continue;
        const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
        if (data.ByteCount == 3 && data.Bytes[0] == 1) return data.Bytes[1] | (data.Bytes[2] << 8);
    }
    return std::nullopt;
}

}  // namespace

std::optional<ReadBackGif> ReadGifBack(const std::vector<std::uint8_t>& bytes) {
    MemoryReader reader{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif) return std::nullopt;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }
    ReadBackGif out;
    out.Width = gif->SWidth;
    out.Height = gif->SHeight;
    out.GlobalPalette = gif->SColorMap != nullptr;
    Bitmap32 screen;
    screen.Width = out.Width;
    screen.Height = out.Height;
    screen.Pixels.assign(std::size_t(out.Width) * std::size_t(out.Height), 0u);
    bool ok = true;
    for (int i = 0; i < gif->ImageCount && ok; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // giflib attaches extensions to the image that follows them, so a loop extension at the
        // start of the file is found on image 0.
        if (i == 0) out.LoopCount = LoopCountOf(image);
        GraphicsControlBlock control{};
        // Set before the lookup because an image may have no control block; a zero left here would
        // make palette index 0 transparent.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        ReadBackGifFrame frame;
        frame.Delay = control.DelayTime;
        frame.Disposal = control.DisposalMode;
        frame.TransparentIndex = control.TransparentColor;
        // An image's own palette takes precedence over the global one.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        frame.LocalPalette = image.ImageDesc.ColorMap != nullptr;
        const GifImageDesc& d = image.ImageDesc;
        // The rectangle must lie inside the screen, because the writes below do not check bounds.
        if (!map || d.Left < 0 || d.Top < 0 || d.Left + d.Width > out.Width || d.Top + d.Height > out.Height) {
            ok = false;
            break;
        }
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                // A transparent pixel leaves what earlier frames drew there.
                if (index == control.TransparentColor) continue;
                if (index >= map->ColorCount) {
                    ok = false;
                    continue;
                }
                const GifColorType c = map->Colors[index];
                screen.Pixels[std::size_t(d.Top + y) * std::size_t(out.Width) + std::size_t(d.Left + x)] =
                    MakeColor32(c.Red, c.Green, c.Blue, 255);
            }
        // Copied before the disposal below, which only affects what the next frame is drawn on.
        frame.Shown = screen;
        out.Frames.push_back(std::move(frame));
        if (control.DisposalMode == DISPOSE_BACKGROUND)
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x)
                    screen.Pixels[std::size_t(d.Top + y) * std::size_t(out.Width) + std::size_t(d.Left + x)] = 0u;
    }
    DGifCloseFile(gif, &error);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<ReadBackWebp> ReadWebpBack(const std::vector<std::uint8_t>& bytes) {
    WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
    options.color_mode = MODE_BGRA;  // a Rgba32's bytes in memory
    options.use_threads = 0;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return std::nullopt;
    WebPAnimInfo info;
    std::optional<ReadBackWebp> out;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        out.emplace();
        out->Width = std::int32_t(info.canvas_width);
        out->Height = std::int32_t(info.canvas_height);
        out->LoopCount = info.loop_count;
        out->BackgroundColour = info.bgcolor;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            // The decoder owns this buffer and reuses it for the next frame, so the pixels are
            // copied out.
            std::uint8_t* pixels = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) {
                // Drops the frames already read; leaving by break still reaches the decoder's
                // delete.
                out.reset();
                break;
            }
            ReadBackWebpFrame frame;
            frame.EndMs = timestamp;
            frame.Shown.Width = out->Width;
            frame.Shown.Height = out->Height;
            frame.Shown.Pixels.resize(std::size_t(out->Width) * std::size_t(out->Height));
            std::memcpy(frame.Shown.Pixels.data(), pixels, frame.Shown.Pixels.size() * 4);
            out->Frames.push_back(std::move(frame));
        }
        if (out) {
            // The demuxer belongs to the decoder: it must not be deleted here and is gone once the
            // decoder is.
            const WebPDemuxer* demuxer = WebPAnimDecoderGetDemuxer(decoder);
            WebPIterator it;
            // Frame numbers start at 1, as 0 asks libwebp for the last frame.
            if (WebPDemuxGetFrame(demuxer, 1, &it)) {
                do {
                    WebPBitstreamFeatures features;
                    // Format 2 is lossless; a single frame of another format, or one that cannot
                    // be parsed, clears the flag for the whole file.
                    if (WebPGetFeatures(it.fragment.bytes, it.fragment.size, &features) != VP8_STATUS_OK ||
                        features.format != 2)
                        out->Lossless = false;
                } while (WebPDemuxNextFrame(&it));
                WebPDemuxReleaseIterator(&it);
            }
        }
    }
    WebPAnimDecoderDelete(decoder);
    return out;
}

}  // namespace velmora::testing
