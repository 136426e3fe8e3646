// The tool stopped by a signal part way through its work, and its peak memory on inputs
// made to be as large as the limits allow, watched from outside as a child process.
// A stop at any moment ends with exit 1 and the line saying what stays, leaves no
// unfinished file, and keeps a file it was replacing; animate, pack and export-all
// need a few pictures or pieces of memory, not the whole input or output.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/library/uoppacking.h"
#include "core/picture/png.h"
#include "clifixtures.h"
#include "support/cliprocess.h"
#include "support/peakmemory.h"

namespace velmora::clitest {
namespace {

namespace fs = std::filesystem;

using testsupport::kMiB;
using testsupport::kSanitized;
// What the tool needs besides its work.
constexpr std::int64_t kSmallConstantKiB = testsupport::kCliBaseKiB;

// An action of `frames` frames with no pixels on a side x side canvas: a file of a few
// hundred bytes whose every frame is a whole canvas once drawn.
void WriteEmptyFrames(const fs::path& path, std::int16_t width, std::int16_t height, int frames) {
    BinLayout layout;
    layout.Box(0, 0, width, height).Colours(std::vector<PaletteColour>(4, PaletteColour{200, 100, 50, 0}));
    for (int i = 0; i < frames; ++i) layout.Corners(0, 0, width, height);
    layout.Write(path);
}

// `bodies` body folders of one sparse action each, `length` bytes long: five small
// frames, the rest zeros the header counts.
void WriteLongLibrary(const fs::path& root, int bodies, std::int64_t length) {
    BinLayout action;
    action.Box(0, 0, 10, 10).Colours(std::vector<PaletteColour>(4, PaletteColour{1, 2, 3, 0}));
    for (int i = 0; i < 5; ++i) action.Corners(0, 0, 4, 2);
    for (int b = 0; b < bodies; ++b) {
        char name[16];
        std::snprintf(name, sizeof name, "%06d", 200 + b);
        action.WriteLong(root / name / "04.bin", length);
    }
}

std::vector<fs::path> FilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    return files;
}

bool Unfinished(const fs::path& file) {
    return file.filename().string().find(".velmora-unfinished-") != std::string::npos;
}

std::size_t CountUnfinished(const fs::path& folder) {
    std::size_t n = 0;
    for (const fs::path& f : FilesUnder(folder)) n += Unfinished(f);
    return n;
}

std::size_t CountFinished(const fs::path& folder) { return FilesUnder(folder).size() - CountUnfinished(folder); }

// The tool has its stop handling in place (it catches SIGTERM) and is at work.
bool Listening(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Waits for `moment`, then sends `signal`; false when the tool ended first.
bool SignalAt(pid_t pid, const std::function<bool()>& moment, int signal) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Listening(pid) && moment()) return ::kill(pid, signal) == 0;
        if (::waitpid(pid, nullptr, WNOHANG | WNOWAIT) == pid) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

TEST(CliStop, ASignalAtAnyMomentLeavesOnlyFinishedFilesAndSaysSo) {
    ScratchFolder folder;
    const fs::path library = folder.Path() / "long";
    WriteLongLibrary(library, 4, std::int64_t(40) << 20);
    const fs::path archive = folder.Path() / "archive" / "AnimationFrame1.uop";
    fs::create_directories(archive.parent_path());
    PackLibrary(library, archive, UopCompression::Stored);
    const fs::path sheetInput = folder.Path() / "frames.bin";
    WriteEmptyFrames(sheetInput, 800, 800, 40);

    const fs::path out = folder.Path() / "out";
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::function<bool()> Moment;
        int Signal;
        fs::path Kept;  // a file of the same name from before, which must stay as it was
    } cases[] = {
        {"pack, SIGINT while the archive is unfinished",
         {"pack", library.string(), "-o", (out / "a.uop").string()},
         [&] { return CountUnfinished(out) > 0; }, SIGINT, out / "a.uop"},
        {"pack, SIGTERM as it starts", {"pack", library.string(), "-o", (out / "b.uop").string()},
         [] { return true; }, SIGTERM, out / "b.uop"},
        {"unpack, SIGHUP after the first file", {"unpack", archive.parent_path().string(), "-o", (out / "u").string()},
         [&] { return CountFinished(out / "u") > 0; }, SIGHUP, {}},
        {"export-all, SIGTERM after some pictures",
         {"export-all", library.string(), "--bmp", "-j", "2", "-o", (out / "e").string()},
         [&] { return CountFinished(out / "e") > 2; }, SIGTERM, {}},
        {"export-all, SIGPIPE after some pictures",
         {"export-all", library.string(), "--bmp", "-j", "2", "-o", (out / "e").string()},
         [&] { return CountFinished(out / "e") > 2; }, SIGPIPE, {}},
        {"sheet, SIGINT while the frames are drawn",
         {"sheet", sheetInput.string(), "-o", (out / "s.png").string()},
         [] { return true; }, SIGINT, out / "s.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(out);
        fs::create_directories(out);
        if (!c.Kept.empty()) WriteFileBytes(c.Kept, {'o', 'l', 'd'});
        const std::string errors = (folder.Path() / "errors.txt").string();
        const pid_t pid = SpawnCli(c.Args, errors);
        ASSERT_TRUE(SignalAt(pid, c.Moment, c.Signal)) << "the tool ended before the moment came";
        const CliExit done = WaitForCli(pid);
        EXPECT_EQ(done.ExitCode, 1);
        const std::string said = ReadFileText(errors);
        EXPECT_NE(said.find("velmora-cli: stopped by SIG"), std::string::npos) << said;
        EXPECT_NE(said.find("no unfinished file is left"), std::string::npos) << said;
        EXPECT_EQ(CountUnfinished(out), 0u);
        if (!c.Kept.empty()) {
            EXPECT_EQ(ReadFileText(c.Kept), "old");
        }
    }
}

// The archives a patch writes are one set: stopped while the second is written, after
// the first is finished, the patch leaves both archives that were there.
TEST(CliStop, APatchStoppedPartWayLeavesTheOldSet) {
    ScratchFolder folder;
    const fs::path game = folder.Path() / "game", overlay = folder.Path() / "overlay", out = folder.Path() / "out";
    fs::create_directories(game);
    WriteUopArchive(game / "AnimationFrame1.uop",
                    {{UopNameHash(UopAnimationName(100, 0)), std::vector<std::uint8_t>(64, 1), UopCompression::Stored, 0, false}});
    WriteLongLibrary(folder.Path() / "long", 4, std::int64_t(40) << 20);
    PackLibrary(folder.Path() / "long", game / "AnimationFrame2.uop", UopCompression::Stored);
    WriteEmptyFrames(overlay / "000100" / "00.bin", 10, 10, 5);  // replaces the first archive's entry
    WriteEmptyFrames(overlay / "000900" / "00.bin", 10, 10, 5);  // added to the second
    fs::create_directories(out);
    WriteFileBytes(out / "AnimationFrame1.uop", {'o', 'l', 'd', '1'});
    WriteFileBytes(out / "AnimationFrame2.uop", {'o', 'l', 'd', '2'});
    const std::string errors = (folder.Path() / "errors.txt").string();
    const pid_t pid = SpawnCli({"patch", game.string(), "--with", overlay.string(), "-o", out.string()}, errors);
    // Both new archives unfinished: the first is written, the second under way.
    ASSERT_TRUE(SignalAt(pid, [&] { return CountUnfinished(out) >= 2; }, SIGINT)) << "the patch ended first";
    const CliExit done = WaitForCli(pid);
    EXPECT_EQ(done.ExitCode, 1);
    EXPECT_NE(ReadFileText(errors).find("velmora-cli: stopped by SIGINT"), std::string::npos) << ReadFileText(errors);
    EXPECT_EQ(CountUnfinished(out), 0u);
    EXPECT_EQ(ReadFileText(out / "AnimationFrame1.uop"), "old1");
    EXPECT_EQ(ReadFileText(out / "AnimationFrame2.uop"), "old2");
}

// Five frames of noise: millions of colours to quantize, a build of a minute or more
// when nothing stops it.
fs::path WriteNoiseFrames(const fs::path& folder, std::int32_t side) {
    fs::create_directories(folder);
    std::uint32_t seed = 12345;
    for (int f = 0; f < 5; ++f) {
        Bitmap32 picture{side, side, std::vector<Rgba32>(std::size_t(side) * std::size_t(side))};
        for (Rgba32& pixel : picture.Pixels) {
            seed = seed * 1664525u + 1013904223u;
            pixel = 0xFF000000u | (seed >> 8);
        }
        picture.Pixels[0] = 0u;  // a picture with no transparent pixel would be refused as flattened
        WritePngFile(picture, true, 0, folder / ("frame_d" + std::to_string(f) + "_00.png"), 0, 0);
    }
    return folder;
}

// Ends within `seconds`, else is killed; the exit it had (or -2 for a kill).
int EndsWithin(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -2;
}

TEST(CliStop, ABuildStopsSoonAfterASignalWritingNothing) {
    ScratchFolder folder;
    const fs::path frames = WriteNoiseFrames(folder.Path() / "noise", 1200);
    const fs::path out = folder.Path() / "out.bin";
    const struct {
        const char* Name;
        int Signal;
        int AfterMs;  // after the tool listens for signals
    } cases[] = {
        {"SIGINT as the pictures are read", SIGINT, 0},
        {"SIGTERM a little later", SIGTERM, 400},
        {"SIGHUP while the colours are reduced", SIGHUP, 2500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string errors = (folder.Path() / "errors.txt").string();
        const pid_t pid = SpawnCli({"build", frames.string(), "--anchor", "0,0", "-o", out.string()}, errors);
        ASSERT_TRUE(SignalAt(pid, [start = std::chrono::steady_clock::now(), &c] {
            return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(c.AfterMs);
        }, c.Signal)) << "the build ended before the signal";
        // Generous for the sanitizers; a Release build stops within a second (bench_build).
        EXPECT_EQ(EndsWithin(pid, 30), 1);
        const std::string said = ReadFileText(errors);
        EXPECT_NE(said.find("velmora-cli: stopped by SIG"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(CountUnfinished(folder.Path()), 0u);
    }
}

// A reader of the output that goes away (| head -c1) stops the tool as a signal does,
// with no unfinished file left, rather than killing it half way through a file. The
// reader here is gone before the tool starts, so its first line meets a closed pipe.
TEST(CliStop, AReaderThatGoesAwayStopsTheExportLikeASignal) {
    ScratchFolder folder;
    const fs::path library = folder.Path() / "long";
    WriteLongLibrary(library, 4, std::int64_t(40) << 20);
    const fs::path out = folder.Path() / "out";
    const fs::path status = folder.Path() / "status.txt";
    const fs::path errors = folder.Path() / "errors.txt";
    const std::string call = "{ sleep 1; \"" + CliPath() + "\" export-all \"" + library.string() + "\" --bmp -j 1 -o \"" +
                             out.string() + "\" 2> \"" + errors.string() + "\"; echo $? > \"" + status.string() +
                             "\"; } | true";
    ASSERT_EQ(std::system(call.c_str()), 0);
    EXPECT_EQ(ReadFileText(status), "1\n") << ReadFileText(errors);
    EXPECT_NE(ReadFileText(errors).find("stopped by SIGPIPE"), std::string::npos) << ReadFileText(errors);
    EXPECT_EQ(CountUnfinished(out), 0u);
    EXPECT_LT(CountFinished(out), 4u * 5u);  // it stopped rather than finished
}

TEST(CliStop, PeakMemoryIsAFewPicturesOrPiecesWhateverTheInputHolds) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping would be measured";
    ScratchFolder folder;
    // Ten frames a direction of 2000 x 2000: 16 MB a canvas, 160 MB all frames of one.
    const fs::path frames = folder.Path() / "frames.bin";
    WriteEmptyFrames(frames, 2000, 2000, 50);
    // The largest sheet the limits allow: ten cells of 818 x 1637 a row, five rows,
    // 8180 x 8185 pixels (64 Mi pixels at most), 268 MB as one picture.
    const fs::path cells = folder.Path() / "cells.bin";
    WriteEmptyFrames(cells, 817, 1636, 50);
    const std::int64_t cellKiB = std::int64_t(818) * 1637 * 4 / 1024;
    const std::int64_t canvasKiB = std::int64_t(2000) * 2000 * 4 / 1024;
    const fs::path library = folder.Path() / "long";
    WriteLongLibrary(library, 4, std::int64_t(40) << 20);
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::int64_t BoundKiB;
    } cases[] = {
        {"animate as GIF: the frame and the one it is drawn from",
         {"animate", frames.string(), "-o", (folder.Path() / "a.gif").string()}, 3 * canvasKiB + kSmallConstantKiB},
        {"animate as WebP: the frame, its copy and libwebp's canvases",
         {"animate", frames.string(), "-o", (folder.Path() / "a.webp").string()}, 7 * canvasKiB + kSmallConstantKiB},
        {"the largest sheet: a row of cells and one more", {"sheet", cells.string(), "-o", (folder.Path() / "s.png").string()},
         11 * cellKiB + kSmallConstantKiB},
        {"pack of 160 MiB: pieces of one file", {"pack", library.string(), "-o", (folder.Path() / "p.uop").string()},
         64 * kMiB},
        {"pack with zlib", {"pack", library.string(), "--zlib", "-o", (folder.Path() / "z.uop").string()}, 64 * kMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliExit done = WaitForCli(SpawnCli(c.Args));
        EXPECT_EQ(done.ExitCode, 0);
        EXPECT_LE(done.PeakKiB, c.BoundKiB) << "peak " << done.PeakKiB / kMiB << " MiB";
        std::printf("[ memory   ] %s: peak %lld MiB\n", c.Name, static_cast<long long>(done.PeakKiB / kMiB));
    }
}

}  // namespace
}  // namespace velmora::clitest

namespace velmora::clitest {
namespace {

// A build holds one picture at a time and its frames as run data: five solid frames take
// one picture and the file's run data, ten thousand overlapping cells of a sheet one cell.
TEST(CliStop, ABuildHoldsOnePictureAtATime) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping would be measured";
    ScratchFolder folder;
    const fs::path solid = folder.Path() / "solid";
    fs::create_directories(solid);
    const std::int32_t side = 2048;
    const std::int64_t pictureKiB = std::int64_t(side) * side * 4 / 1024;
    {
        // One transparent corner: a picture with none would be taken for one flattened onto a colour.
        Bitmap32 picture{side, side, std::vector<Rgba32>(std::size_t(side) * side, 0xFF336699u)};
        picture.Pixels[0] = 0u;
        for (int f = 0; f < 5; ++f) WritePngFile(picture, true, 0, solid / ("frame_d" + std::to_string(f) + "_00.png"), 9, 0);
    }
    // The sheet: a dot on 1000 x 1000 transparent pixels, every cell the same 100 x 100 corner.
    const fs::path sheet = folder.Path() / "sheet";
    fs::create_directories(sheet);
    {
        Bitmap32 picture{1000, 1000, std::vector<Rgba32>(1000000, 0u)};
        picture.Pixels[50 * 1000 + 50] = 0xFF102030u;
        WritePngFile(picture, true, 0, sheet / "s.png", 9, 0);
        std::string json = "{\"image\": {\"file\": \"s.png\"}, \"frames\": [";
        for (int i = 0; i < 10000; ++i)
            json += std::string(i ? "," : "") + "{\"file_index\": " + std::to_string(i) +
                    ", \"rect\": {\"x\": 0, \"y\": 0, \"width\": 100, \"height\": 100}, \"anchor\": {\"x\": 0, \"y\": 0}}";
        json += "]}";
        WriteFileBytes(sheet / "s.json", std::vector<std::uint8_t>(json.begin(), json.end()));
    }
    const struct {
        const char* Name;
        fs::path Input;
        std::int64_t PicturesKiB;  // besides three times the file's run data
    } cases[] = {
        {"five solid frames of 2048 x 2048", solid, pictureKiB},
        {"10,000 overlapping cells of one sheet", sheet / "s.json", 1000 * 1000 * 4 / 1024 + 100 * 100 * 4 / 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path out = folder.Path() / "out.bin";
        const CliExit done = WaitForCli(SpawnCli({"build", c.Input.string(), "--anchor", "0,0", "-o", out.string()}));
        ASSERT_EQ(done.ExitCode, 0);
        const std::int64_t fileKiB = std::int64_t(fs::file_size(out)) / 1024;
        EXPECT_LE(done.PeakKiB, c.PicturesKiB + 3 * fileKiB + kSmallConstantKiB) << "peak " << done.PeakKiB / kMiB << " MiB";
        std::printf("[ memory   ] build, %s: peak %lld MiB, file %lld MiB\n", c.Name, static_cast<long long>(done.PeakKiB / kMiB),
                    static_cast<long long>(fileKiB / kMiB));
    }
}

}  // namespace
}  // namespace velmora::clitest
