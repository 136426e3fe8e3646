/*
 * Reduces counted colours to a small palette and redraws a bitmap as indices into one.
 * ReduceToPalette strips alpha, counts the distinct colours, sets aside a colour to be kept exact,
 * has QuantizeColours plan the rest and then matches each distinct colour through NearestColour.
 * QuantizeColours has three ways out: a histogram that already fits comes back as it is, an
 * oversized one is merged and sent through again, and the others go to libimagequant. Nothing is
 * shared between calls; the library's objects live and die inside one.
 */
#include "core/picture/colourquant.h"

#include <libimagequant.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "core/base/types.h"

namespace velmora {

namespace {

// The three deleters let unique_ptr release the library's objects on every way out, including the
// throws from Check.
struct AttrFree {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct HistogramFree {
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
};
struct ResultFree {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// libimagequant asks this now and then while it works; 0 stops it.
int KeepGoing(float, void* token) { return static_cast<const CancelToken*>(token)->Requested() ? 0 : 1; }

// Turns a library status into an exception. An abort is tested first because it comes from
// KeepGoing returning 0 and must reach the caller as a cancellation, not as a library failure.
// `step` completes the sentence "could not ...".
void Check(liq_error error, const char* step) {
    if (error == LIQ_ABORTED) throw CancelledError(kQuantizeCancelledText);
    if (error != LIQ_OK) throw Error(ErrorCode::Library, std::string("libimagequant could not ") + step + " (error " + std::to_string(int(error)) + ")");
}

// Millions of distinct colours (noise, photographs) take libimagequant minutes and
// gigabytes, and it cannot be stopped in between; past kMaxDistinct they are merged first
// into 32768 buckets of 5 bits a channel, each the count-weighted mean of its colours, in
// the order the buckets first appear. 256 colours come out of either as well.
constexpr std::size_t kMaxDistinct = std::size_t(1) << 18;

std::vector<ColourCount> Merged(std::span<const ColourCount> histogram, const CancelToken& cancel) {
    struct Bucket {
        std::uint64_t R = 0, G = 0, B = 0, Count = 0;
    };
    std::vector<Bucket> buckets(std::size_t(1) << 15);
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < histogram.size(); ++i) {
        if (i % kMaxDistinct == 0 && cancel.Requested()) throw CancelledError(kQuantizeCancelledText);
        const ColourCount& c = histogram[i];
        const std::uint32_t r = (c.Colour >> 16) & 0xFF, g = (c.Colour >> 8) & 0xFF, b = c.Colour & 0xFF;
        // The top 5 bits of each channel side by side: 0xFF8040 gives 31, 16 and 8, so key 31 *
        // 1024 + 16 * 32 + 8 = 32264, always below the 32768 buckets.
        const std::uint32_t key = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        Bucket& bucket = buckets[key];
        // A total of 0 marks a bucket not met before, so each key enters `order` once. This relies
        // on input counts of at least 1, as does the division by the total below.
        if (bucket.Count == 0) order.push_back(key);
        bucket.R += std::uint64_t(r) * c.Count;
        bucket.G += std::uint64_t(g) * c.Count;
        bucket.B += std::uint64_t(b) * c.Count;
        bucket.Count += c.Count;
    }
    std::vector<ColourCount> merged;
    merged.reserve(order.size());
    for (std::uint32_t key : order) {
        const Bucket& bucket = buckets[key];
        // Adding half the count rounds to nearest: blues 8 and 9 with one pixel each give (17 + 1)
        // / 2 = 9. A mean cannot leave the range of its bucket, so it fits its 8 bits when shifted
        // into place.
        const auto mean = [&](std::uint64_t sum) { return std::uint32_t((sum + bucket.Count / 2) / bucket.Count); };
        const std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(bucket.Count, std::numeric_limits<std::uint32_t>::max()));
        merged.push_back({(mean(bucket.R) << 16) | (mean(bucket.G) << 8) | mean(bucket.B), count});
    }
    return merged;
}

}  // namespace

std::vector<std::uint32_t> QuantizeColours(std::span<const ColourCount> histogram, std::size_t maxColours,
                                           const CancelToken& cancel, bool transparentEntry) {
    // With a transparent entry the least is 2, so that at least one opaque colour can still come
    // back.
    const std::size_t entries = std::clamp<std::size_t>(maxColours, transparentEntry ? 2 : 1, kMaxPaletteSize);
    const std::size_t opaqueEntries = transparentEntry ? entries - 1 : entries;
    // For 256 colours asked, 256 distinct ones pass unchanged, but only 255 when an entry is kept
    // for transparency. An empty histogram gives an empty palette.
    if (histogram.size() <= opaqueEntries) {
        std::vector<std::uint32_t> colours;
        colours.reserve(histogram.size());
        for (const ColourCount& c : histogram) colours.push_back(c.Colour & 0xFFFFFFu);
        return colours;
    }
    if (histogram.size() > kMaxDistinct) {
        const std::vector<ColourCount> merged = Merged(histogram, cancel);
        // Merging leaves at most 32768 entries, fewer than kMaxDistinct, so this recurses only
        // once. The merged colours may even fit the palette by then and return without the
        // library.
        return QuantizeColours(merged, maxColours, cancel, transparentEntry);
    }
    std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
    if (!attr) throw Error(ErrorCode::Library, "libimagequant could not start");
    // The callback takes a plain void*, hence the const_cast; KeepGoing casts back to const and
    // only reads the token.
    liq_attr_set_progress_callback(attr.get(), KeepGoing, const_cast<CancelToken*>(&cancel));
    Check(liq_set_max_colors(attr.get(), int(entries)), "take the palette size");
    std::unique_ptr<liq_histogram, HistogramFree> hist(liq_histogram_create(attr.get()));
    if (!hist) throw Error(ErrorCode::Library, "libimagequant could not start a histogram");
    // Fully transparent, so that no opaque colour is planned around it.
    if (transparentEntry) Check(liq_histogram_add_fixed_color(hist.get(), liq_color{0, 0, 0, 0}, 0), "keep the transparent entry");

    // Added in slices: the library takes an int count.
    constexpr std::size_t kSlice = 1 << 20;
    std::vector<liq_histogram_entry> slice;
    for (std::size_t at = 0; at < histogram.size(); at += kSlice) {
        const std::size_t n = std::min(kSlice, histogram.size() - at);
        slice.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const ColourCount& c = histogram[at + i];
            slice[i].color = {std::uint8_t(c.Colour >> 16), std::uint8_t(c.Colour >> 8), std::uint8_t(c.Colour), 255};
            slice[i].count = c.Count;
        }
        if (cancel.Requested()) throw CancelledError(kQuantizeCancelledText);
        Check(liq_histogram_add_colors(hist.get(), attr.get(), slice.data(), int(n), 0), "take the colours");
    }
    liq_result* raw = nullptr;
    Check(liq_histogram_quantize(hist.get(), attr.get(), &raw), "find a palette");
    std::unique_ptr<liq_result, ResultFree> result(raw);
    // The palette belongs to `result`, so its entries are copied out before that is destroyed.
    const liq_palette* palette = liq_get_palette(result.get());
    std::vector<std::uint32_t> colours;
    colours.reserve(palette->count);
    // Starting as true when no entry was reserved keeps every colour; otherwise only the first
    // entry of alpha 0 is dropped.
    bool skipped = !transparentEntry;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        if (!skipped && c.a == 0) {
            skipped = true;  // the transparent entry: the caller's
            continue;
        }
        colours.push_back((std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b);
    }
    // Holds the promised limit even if no entry of alpha 0 was found to drop, so the caller can
    // always add its own without passing `entries`.
    if (colours.size() > opaqueEntries) colours.resize(opaqueEntries);
    return colours;
}

std::size_t NearestColour(std::span<const std::uint32_t> palette, int r, int g, int b) {
    std::size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = int((palette[i] >> 16) & 0xFF) - r;
        const int dg = int((palette[i] >> 8) & 0xFF) - g;
        const int db = int(palette[i] & 0xFF) - b;
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earlier entry on a tie: grey 5 lies 75 from both grey 0
        // and grey 10, and whichever comes first wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

namespace {

// The picture's colours, alpha dropped, one per pixel.
std::vector<std::uint32_t> RgbKeys(const Bitmap32& bitmap) {
    // Widened before multiplying, since the product of two int sides can overflow int.
    const std::size_t count = std::size_t(bitmap.Width) * std::size_t(bitmap.Height);
    std::vector<std::uint32_t> keys(count);
    for (std::size_t i = 0; i < count; ++i) keys[i] = bitmap.Pixels[i] & 0xFFFFFFu;
    return keys;
}

// Distinct colours in ascending order with the number of pixels of each.
std::vector<ColourCount> CountColours(std::vector<std::uint32_t> keys) {
    // Sorting brings equal colours together. `keys` is the function's own copy, so the caller's
    // stays in pixel order, which the indices depend on.
    std::sort(keys.begin(), keys.end());
    std::vector<ColourCount> colours;
    for (std::uint32_t key : keys) {
        if (colours.empty() || colours.back().Colour != key) colours.push_back({key, 0});
        // Stops at the 32-bit maximum instead of wrapping to 0.
        if (colours.back().Count < std::numeric_limits<std::uint32_t>::max()) ++colours.back().Count;
    }
    return colours;
}

}  // namespace

// For pixels red, white, red with white kept exact, `colours` is {FF0000, FFFFFF}, the palette
// {FFFFFF, FF0000}, `entryOf` {1, 0} and the indices {1, 0, 1}.
IndexedPicture ReduceToPalette(const Bitmap32& bitmap, std::optional<std::uint32_t> keepExact) {
    const std::vector<std::uint32_t> keys = RgbKeys(bitmap);
    const std::vector<ColourCount> colours = CountColours(keys);

    std::optional<std::uint32_t> reserved;
    // A copy, because the kept colour is erased from it while `colours` must stay complete and
    // sorted for the look-ups below.
    std::vector<ColourCount> drawn = colours;
    if (keepExact) {
        const std::uint32_t keep = *keepExact & 0xFFFFFFu;
        const auto found = std::find_if(drawn.begin(), drawn.end(), [&](const ColourCount& c) { return c.Colour == keep; });
        if (found != drawn.end()) {
            reserved = keep;
            drawn.erase(found);
        }
    }

    IndexedPicture picture;
    if (reserved) picture.Palette.push_back(*reserved);
    const std::vector<std::uint32_t> quantized = QuantizeColours(drawn, kMaxPaletteSize, {}, reserved.has_value());
    picture.Palette.insert(picture.Palette.end(), quantized.begin(), quantized.end());
    if (picture.Palette.empty()) picture.Palette.push_back(0);  // unreachable for a non-empty bitmap

    // Every distinct colour is matched once, never to the reserved entry; the pixels then
    // look their colour up.
    const std::size_t first = reserved ? 1 : 0;
    // Empty when the kept colour is the only one in the picture; NearestColour is then not called,
    // as that colour takes entry 0 directly.
    const std::span<const std::uint32_t> choices = std::span<const std::uint32_t>(picture.Palette).subspan(first);
    // Runs parallel to `colours`. A byte is enough because the palette has at most 256 entries,
    // the reserved one included.
    std::vector<std::uint8_t> entryOf(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t c = colours[i].Colour;
        entryOf[i] = reserved && c == *reserved
                         ? 0
                         : std::uint8_t(first + NearestColour(choices, int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)));
    }
    picture.Indices.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Every key was counted into `colours`, so the search lands on the colour itself and never
        // on the end.
        const auto at = std::lower_bound(colours.begin(), colours.end(), keys[i],
                                         [](const ColourCount& c, std::uint32_t key) { return c.Colour < key; });
        picture.Indices[i] = entryOf[std::size_t(at - colours.begin())];
    }
    return picture;
}

}  // namespace velmora
