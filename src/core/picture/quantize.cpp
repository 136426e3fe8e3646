/*
 * Reduces a bitmap to palette indices. The pixels become alpha-free keys in picture order, and a
 * sorted copy of those keys is tallied into distinct colours with counts. A colour to keep is
 * taken out first; the rest fill the free entries directly, or through a median cut when there are
 * too many. Each distinct colour is then matched to an entry, and each pixel finds its colour by
 * binary search. That search needs the tally to stay in ascending order, so the median cut
 * reorders a copy.
 */
#include "core/picture/quantize.h"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

// Clears the top byte, so pixels that differ only in alpha share a key: 0x80FF0000 and 0xFFFF0000
// both become 0x00FF0000.
constexpr std::uint32_t kRgbMask = 0x00FFFFFF;

struct ColourCount {
    std::uint32_t Rgb = 0;
    std::uint64_t Count = 0;
};

// channel 0 blue, 1 green, 2 red
int ChannelOf(std::uint32_t rgb, int channel) { return int((rgb >> (8 * channel)) & 0xFF); }

std::vector<std::uint32_t> RgbKeys(const Bitmap32& bitmap) {
    // Each side is widened before the multiplication, so the product is not formed in the narrower
    // type of the sides.
    const std::size_t count = std::size_t(bitmap.Width) * std::size_t(bitmap.Height);
    std::vector<std::uint32_t> keys(count);
    for (std::size_t i = 0; i < count; ++i) keys[i] = bitmap.Pixels[i] & kRgbMask;
    return keys;
}

// Distinct colours in ascending order with the number of pixels of each.
std::vector<ColourCount> CountColours(std::vector<std::uint32_t> keys) {
    // Sorting puts equal keys side by side, so comparing with the last colour is enough: 5, 3, 5
    // becomes 3 counted once and 5 counted twice. The keys come by value, which leaves the
    // caller's in picture order.
    std::sort(keys.begin(), keys.end());
    std::vector<ColourCount> colours;
    for (std::uint32_t key : keys) {
        if (colours.empty() || colours.back().Rgb != key) colours.push_back({key, 0});
        ++colours.back().Count;
    }
    return colours;
}

// A run of `colours` that one palette entry stands for; Range is the spread of
// its widest channel, so the box most worth splitting is the one with the largest.
struct Box {
    std::size_t Begin = 0;
    std::size_t End = 0;
    int Channel = 0;
    int Range = 0;
};

// Measures the half-open run from begin to end. A run of one colour gets Range 0, which marks it
// as not splittable.
Box MakeBox(const std::vector<ColourCount>& colours, std::size_t begin, std::size_t end) {
    Box box{begin, end, 0, 0};
    for (int channel = 0; channel < 3; ++channel) {
        int low = 255;
        int high = 0;
        for (std::size_t i = begin; i < end; ++i) {
            low = std::min(low, ChannelOf(colours[i].Rgb, channel));
            high = std::max(high, ChannelOf(colours[i].Rgb, channel));
        }
        // The comparison is strict, so on a tie the lower channel wins, blue before green before
        // red.
        if (high - low > box.Range) {
            box.Range = high - low;
            box.Channel = channel;
        }
    }
    return box;
}

// Splits at the pixel-weighted median of the widest channel; both halves keep
// at least one colour.
std::pair<Box, Box> SplitBox(std::vector<ColourCount>& colours, const Box& box) {
    const auto first = colours.begin() + std::ptrdiff_t(box.Begin);
    const auto last = colours.begin() + std::ptrdiff_t(box.End);
    // Only this box's run is reordered, so the index ranges of the other boxes stay valid. The
    // list as a whole is no longer in ascending colour order afterwards.
    std::sort(first, last, [&](const ColourCount& a, const ColourCount& b) {
        return ChannelOf(a.Rgb, box.Channel) < ChannelOf(b.Rgb, box.Channel);
    });
    std::uint64_t total = 0;
    for (auto it = first; it != last; ++it) total += it->Count;
    std::uint64_t seen = 0;
    std::size_t split = box.Begin + 1;
    for (std::size_t i = box.Begin; i < box.End; ++i) {
        seen += colours[i].Count;
        // With counts 5, 1, 2 the total is 8 and the first colour already reaches half, so the
        // split falls after it. With counts 1, 1, 6 half is reached only at the last colour, and
        // the clamp below moves the split back by one.
        if (2 * seen >= total) {
            split = i + 1;
            break;
        }
    }
    // The bounds are in order only when the box holds at least two colours. MedianCut ensures that
    // by never splitting a box whose Range is 0.
    split = std::clamp(split, box.Begin + 1, box.End - 1);
    return {MakeBox(colours, box.Begin, split), MakeBox(colours, split, box.End)};
}

// Averages each channel weighted by pixel count. Adding half the total rounds to nearest: value 10
// on three pixels and 20 on one give (50 + 2) / 4 = 13. The box must not be empty, or the division
// would be by zero.
std::uint32_t MeanColour(const std::vector<ColourCount>& colours, const Box& box) {
    std::uint64_t total = 0;
    std::uint64_t sums[3] = {0, 0, 0};
    for (std::size_t i = box.Begin; i < box.End; ++i) {
        total += colours[i].Count;
        for (int channel = 0; channel < 3; ++channel)
            sums[channel] += std::uint64_t(ChannelOf(colours[i].Rgb, channel)) * colours[i].Count;
    }
    std::uint32_t mean = 0;
    for (int channel = 0; channel < 3; ++channel)
        mean |= std::uint32_t((sums[channel] + total / 2) / total) << (8 * channel);
    return mean;
}

// Starts with one box over all colours and splits the widest until there are `target` boxes, so
// each round adds exactly one. The boxes cover the whole list without overlapping.
std::vector<std::uint32_t> MedianCut(std::vector<ColourCount> colours, std::size_t target) {
    std::vector<Box> boxes{MakeBox(colours, 0, colours.size())};
    while (boxes.size() < target) {
        const auto widest = std::max_element(boxes.begin(), boxes.end(),
                                             [](const Box& a, const Box& b) { return a.Range < b.Range; });
        if (widest->Range == 0) break;  // every box holds one colour
        const auto [low, high] = SplitBox(colours, *widest);
        *widest = low;
        // This comes after the write through `widest`, because push_back may reallocate the vector
        // and invalidate that iterator.
        boxes.push_back(high);
    }
    std::vector<std::uint32_t> palette;
    palette.reserve(boxes.size());
    for (const Box& box : boxes) palette.push_back(MeanColour(colours, box));
    return palette;
}

// The largest result is 3 x 255 x 255 = 195075, well within an int.
int SquaredDistance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const int d = ChannelOf(a, channel) - ChannelOf(b, channel);
        sum += d * d;
    }
    return sum;
}

// Searches from firstEntry on, so a reserved entry 0 can be left out. The search ends early at an
// exact match, and on a tie the lower index stays. The index fits a byte because the palette has
// at most 256 entries.
std::uint8_t NearestEntry(const std::vector<std::uint32_t>& palette, std::size_t firstEntry, std::uint32_t rgb) {
    std::size_t best = firstEntry;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = firstEntry; i < palette.size() && bestDistance > 0; ++i) {
        const int distance = SquaredDistance(palette[i], rgb);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return std::uint8_t(best);
}

}  // namespace

IndexedPicture ReduceToPalette(const Bitmap32& bitmap, std::optional<std::uint32_t> keepExact) {
    std::vector<std::uint32_t> keys = RgbKeys(bitmap);
    std::vector<ColourCount> colours = CountColours(keys);

    std::optional<std::uint32_t> reserved;
    // A separate copy, so that removing the kept colour here leaves `colours` complete and sorted
    // for the pixel lookup at the end.
    std::vector<ColourCount> others = colours;
    if (keepExact) {
        const std::uint32_t keep = *keepExact & kRgbMask;
        const auto found = std::find_if(others.begin(), others.end(),
                                        [&](const ColourCount& c) { return c.Rgb == keep; });
        // A kept colour that no pixel has reserves nothing, and all 256 entries stay free.
        if (found != others.end()) {
            reserved = keep;
            others.erase(found);
        }
    }

    IndexedPicture picture;
    if (reserved) picture.Palette.push_back(*reserved);
    // 255 when a colour is reserved, otherwise 256.
    const std::size_t freeEntries = kMaxPaletteSize - picture.Palette.size();
    if (others.size() <= freeEntries) {
        for (const ColourCount& c : others) picture.Palette.push_back(c.Rgb);
    } else {
        const std::vector<std::uint32_t> cut = MedianCut(others, freeEntries);
        picture.Palette.insert(picture.Palette.end(), cut.begin(), cut.end());
    }
    if (picture.Palette.empty()) picture.Palette.push_back(0);  // unreachable for a non-empty bitmap

    // Every distinct colour is matched once; the pixels then look their colour up.
    const std::size_t firstFree = reserved ? 1 : 0;
    // Runs parallel to `colours`: entryOf[i] is the palette index of colours[i].
    std::vector<std::uint8_t> entryOf(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i)
        entryOf[i] = reserved && colours[i].Rgb == *reserved ? 0 : NearestEntry(picture.Palette, firstFree, colours[i].Rgb);

    picture.Indices.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The search always lands on an equal colour, since `colours` was counted from these same
        // keys.
        const auto at = std::lower_bound(colours.begin(), colours.end(), keys[i],
                                         [](const ColourCount& c, std::uint32_t key) { return c.Rgb < key; });
        picture.Indices[i] = entryOf[std::size_t(at - colours.begin())];
    }
    return picture;
}

}  // namespace velmora
