// Decoding a whole action against copying the same number of pixel bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/base/types.h"
#include "core/format/animdata.h"
#include "core/render/decoder.h"

namespace velmora {
namespace {

// Builds one synthetic action with a fixed-seed generator, decodes it whole in five blend modes
// and sets that against a plain memcpy of as many bytes. The frames are drawn as runs into one
// shared stream, and each frame record keeps the offset at which its own runs begin. The action is
// built on first use, ahead of the timed loop, and then shared by all the benchmarks here. Both
// sides report bytes processed from the same total, so their rates compare directly.
constexpr int kFrameCount = 50;

// Appends run data the way an encoder writes a creature's outline: skips for the
// empty stretches, and per filled stretch a run framed by two edge pixels.
class StreamWriter {
public:
    explicit StreamWriter(std::mt19937& rng) : rng_(rng) {}

    // Splits at 127, so the byte stays below 0x80 and can't be taken for a run: 300 pixels become
    // 127, 127, 46. Zero writes nothing.
    void Skip(std::int64_t pixels) {
        for (; pixels > 0; pixels -= 127) bytes_.push_back(std::uint8_t(std::min<std::int64_t>(pixels, 127)));
    }

    // A filled stretch of `length` >= 2 pixels: edge, full pixels, edge. Full pixels
    // beyond 127 go on in further runs without edges.
    void Stretch(std::int64_t length) {
        std::int64_t full = length - 2;
        bool first = true;
        // Runs at least once, so a length of 2 still writes its two edges around zero full pixels.
        // A length of 300 has 298 full pixels, written as 127, 127 and 44, with the lead edge on
        // the first run and the trail edge on the last.
        do {
            const std::int64_t n = std::min<std::int64_t>(full, 127);
            full -= n;
            const bool last = full == 0;
            const std::uint8_t lead = first ? Weight() : 0;
            const std::uint8_t trail = last ? Weight() : 0;
            bytes_.push_back(std::uint8_t(0x80 + n));
            bytes_.push_back(std::uint8_t(lead << 4 | trail));
            // A zero weight means no edge pixel, so no index byte may follow for it; Weight()
            // gives 1 to 15, which keeps real edges distinct.
            if (lead != 0) bytes_.push_back(Index());
            for (std::int64_t i = 0; i < n; ++i) bytes_.push_back(Index());
            if (trail != 0) bytes_.push_back(Index());
            first = false;
        } while (full > 0);
    }

    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    std::uint8_t Weight() { return std::uint8_t(1 + rng_() % 15); }
    // Neighbouring pixels mostly share a shade, as in drawn sprites.
    std::uint8_t Index() {
        if (rng_() % 4 == 0) shade_ = std::uint8_t(rng_());
        return shade_;
    }

    // Shared with the caller, which also draws from it between frames: adding or moving one draw
    // changes all the data after it.
    std::mt19937& rng_;
    std::vector<std::uint8_t> bytes_;
    std::uint8_t shade_ = 0;
};

// One frame: an upright body (an ellipse) that splits into two legs in its lower third.
void WriteFrame(StreamWriter& writer, std::mt19937& rng, std::int32_t width, std::int32_t height) {
    const double cx = width / 2.0 + double(rng() % 9) - 4.0;
    const double rx = width * 0.42;
    const double ry = height * 0.48;
    // Carried over row ends, so the right margin of one row and the left margin of the next become
    // one skip.
    std::int64_t pending = 0;  // empty pixels not yet written as skips
    for (std::int32_t y = 0; y < height; ++y) {
        const double dy = (y - height / 2.0) / ry;
        // Rows above or below the ellipse get zero width, which also keeps the square root off
        // negative numbers.
        const double half = dy * dy < 1.0 ? rx * std::sqrt(1.0 - dy * dy) : 0.0;
        const auto x0 = std::int32_t(cx - half);
        const auto x1 = std::min(width, std::int32_t(cx + half));
        std::vector<std::pair<std::int32_t, std::int32_t>> stretches;
        if (x1 - x0 >= 2) {
            // The gap between the legs takes 6 pixels. At the smallest width let through, 13, the
            // legs are 3 and 4 wide, still above the 2 that Stretch needs.
            const bool legs = y > height * 2 / 3 && x1 - x0 > 12;
            const std::int32_t mid = (x0 + x1) / 2;
            if (legs) stretches = {{x0, mid - 3}, {mid + 3, x1}};
            else stretches = {{x0, x1}};
        }
        std::int32_t x = 0;
        for (const auto& [from, to] : stretches) {
            pending += from - x;
            writer.Skip(pending);
            pending = 0;
            writer.Stretch(to - from);
            x = to;
        }
        pending += width - x;
    }
    // Writes out the empty tail, so skips and runs together cover exactly width x height pixels.
    writer.Skip(pending);
}

struct GeneratedAction {
    LoadedAnimation Anim;
    std::vector<std::size_t> FrameBytes;  // output bytes of each frame
    std::int64_t TotalBytes = 0;
};

GeneratedAction GenerateAction() {
    std::mt19937 rng(2024);
    GeneratedAction action;
    LoadedAnimation& anim = action.Anim;
    anim.ColorCount = 256;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t transparency = rng() % 10 == 0 ? std::uint8_t(rng()) : 0;
        anim.BinPalette.push_back({std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), transparency});
    }
    anim.FrameCount = kFrameCount;
    anim.PixelBase = 40 + 1024 + 16 * kFrameCount;
    StreamWriter writer(rng);
    for (int f = 0; f < kFrameCount; ++f) {
        const auto width = std::int16_t(140 + rng() % 21);
        const auto height = std::int16_t(140 + rng() % 21);
        FrameRecord frame;
        frame.InitCoordsX = std::int16_t(-width / 2);
        frame.InitCoordsY = std::int16_t(-height);
        frame.EndCoordsX = std::int16_t(frame.InitCoordsX + width);
        frame.EndCoordsY = 0;
        frame.Width = width;
        frame.Height = height;
        // Taken before WriteFrame appends anything, so it points at this frame's first byte; the
        // first frame gets PixelBase itself, 1864.
        frame.DataOffset = std::int32_t(anim.PixelBase + std::int64_t(writer.Bytes().size()));
        anim.DrawFrames.push_back(frame);
        WriteFrame(writer, rng, width, height);
        action.FrameBytes.push_back(std::size_t(width) * std::size_t(height) * sizeof(Rgba32));
        action.TotalBytes += std::int64_t(action.FrameBytes.back());
    }
    // Moves the stream out only after the last frame, since the offsets above are read from its
    // growing size.
    anim.PixelData = std::move(writer.Bytes());
    return action;
}

const GeneratedAction& Action() {
    static const GeneratedAction action = GenerateAction();
    return action;
}

void BM_DecodeAction(benchmark::State& state, BlendMode mode) {
    const GeneratedAction& action = Action();
    RenderSettings settings;
    settings.Mode = mode;
    // Kept outside the loop, so constructing the bitmaps isn't timed.
    std::vector<Bitmap32> frames(kFrameCount);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kFrameCount; ++i) DecodeFrame(action.Anim, i, settings, frames[std::size_t(i)]);
        benchmark::DoNotOptimize(frames.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * action.TotalBytes);
}

// The floor: the same output bytes, copied frame by frame into per-frame buffers.
void BM_CopyBaseline(benchmark::State& state) {
    const GeneratedAction& action = Action();
    std::vector<std::vector<Rgba32>> sources;
    std::vector<std::vector<Rgba32>> targets;
    for (std::size_t bytes : action.FrameBytes) {
        sources.emplace_back(bytes / sizeof(Rgba32), 0xFF102030u);
        targets.emplace_back(bytes / sizeof(Rgba32), 0);
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < sources.size(); ++i)
            std::memcpy(targets[i].data(), sources[i].data(), action.FrameBytes[i]);
        benchmark::DoNotOptimize(targets.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * action.TotalBytes);
}

BENCHMARK_CAPTURE(BM_DecodeAction, normal, BlendMode::Normal);
BENCHMARK_CAPTURE(BM_DecodeAction, normalblack, BlendMode::NormalBlack);
BENCHMARK_CAPTURE(BM_DecodeAction, combine, BlendMode::Combine);
BENCHMARK_CAPTURE(BM_DecodeAction, combineold, BlendMode::CombineOld);
BENCHMARK_CAPTURE(BM_DecodeAction, alpha, BlendMode::Alpha);
BENCHMARK(BM_CopyBaseline);

}  // namespace
}  // namespace velmora
