#include "core/picture/colourquant.h"

#include <libimagequant.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "core/base/types.h"

namespace velmora {

namespace {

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
        const std::uint32_t key = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        Bucket& bucket = buckets[key];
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
        const auto mean = [&](std::uint64_t sum) { return std::uint32_t((sum + bucket.Count / 2) / bucket.Count); };
        const std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(bucket.Count, std::numeric_limits<std::uint32_t>::max()));
        merged.push_back({(mean(bucket.R) << 16) | (mean(bucket.G) << 8) | mean(bucket.B), count});
    }
    return merged;
}

}  // namespace

std::vector<std::uint32_t> QuantizeColours(std::span<const ColourCount> histogram, std::size_t maxColours,
                                           const CancelToken& cancel) {
    if (histogram.empty()) return {};
    if (histogram.size() > kMaxDistinct) {
        const std::vector<ColourCount> merged = Merged(histogram, cancel);
        return QuantizeColours(merged, maxColours, cancel);
    }
    std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
    if (!attr) throw Error(ErrorCode::Library, "libimagequant could not start");
    liq_attr_set_progress_callback(attr.get(), KeepGoing, const_cast<CancelToken*>(&cancel));
    Check(liq_set_max_colors(attr.get(), int(std::min<std::size_t>(maxColours, 256))), "take the palette size");
    std::unique_ptr<liq_histogram, HistogramFree> hist(liq_histogram_create(attr.get()));
    if (!hist) throw Error(ErrorCode::Library, "libimagequant could not start a histogram");

    // Added in slices: the library takes an int count.
    constexpr std::size_t kSlice = 1 << 20;
    std::vector<liq_histogram_entry> entries;
    for (std::size_t at = 0; at < histogram.size(); at += kSlice) {
        const std::size_t n = std::min(kSlice, histogram.size() - at);
        entries.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const ColourCount& c = histogram[at + i];
            entries[i].color = {std::uint8_t(c.Colour >> 16), std::uint8_t(c.Colour >> 8), std::uint8_t(c.Colour), 255};
            entries[i].count = c.Count;
        }
        if (cancel.Requested()) throw CancelledError(kQuantizeCancelledText);
        Check(liq_histogram_add_colors(hist.get(), attr.get(), entries.data(), int(n), 0), "take the colours");
    }
    liq_result* raw = nullptr;
    Check(liq_histogram_quantize(hist.get(), attr.get(), &raw), "find a palette");
    std::unique_ptr<liq_result, ResultFree> result(raw);
    const liq_palette* palette = liq_get_palette(result.get());
    std::vector<std::uint32_t> colours;
    colours.reserve(palette->count);
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        colours.push_back((std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b);
    }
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
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

}  // namespace velmora
