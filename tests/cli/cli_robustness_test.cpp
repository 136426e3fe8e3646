// The tool under faults and at its size limits, watched from outside as a child process:
// a render killed while it writes leaves no truncated picture, and the peak memory of
// `info` and `render` stays near the input and the bitmaps they draw.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/lebytes.h"
#include "core/format/binwriter.h"
#include "core/format/uoparchive.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "clifixtures.h"
#include "support/peakmemory.h"

namespace velmora::clitest {
namespace {

namespace fs = std::filesystem;

// One frame of side x side pixels on a canvas just as large. Its run data is empty, so
// the file is small while the bitmap is as large as asked.
std::string WriteLargeFrame(const ScratchFolder& folder, std::int16_t side, const std::string& name = "large.bin") {
    BinFileContents layout;
    layout.MainEndX = side;
    layout.MainEndY = side;
    layout.Palette.assign(4, PaletteColour{200, 100, 50, 0});
    BinFrameContents frame;
    frame.EndX = side;
    frame.EndY = side;
    frame.RawStream = std::vector<std::uint8_t>{};
    layout.Frames = {frame};
    const std::string path = folder / name;
    WriteFileBytes(path, BuildBinFile(layout));
    return path;
}

bool HasTemporary(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().find(".velmora-unfinished-") != std::string::npos &&
            entry.file_size(ec) > 0)
            return true;
    return false;
}

TEST(CliRobustness, ARenderKilledWhileWritingLeavesNoTruncatedPicture) {
    ScratchFolder folder;
    const std::string input = WriteLargeFrame(folder, 4096);
    const fs::path out = folder.Path() / "out";
    fs::create_directory(out);
    for (const char* name : {"a.bmp", "a.png", "keep.bmp", "keep.png"}) {
        SCOPED_TRACE(name);
        const fs::path target = out / name;
        const bool hadOld = std::string(name).rfind("keep", 0) == 0;
        if (hadOld) std::ofstream(target) << "old picture";
        const pid_t pid = SpawnCli({"render", input, "0", "-o", target.string()});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool caught = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (HasTemporary(out)) {
                ::kill(pid, SIGKILL);
                caught = true;
                break;
            }
            if (::waitpid(pid, nullptr, WNOHANG) == pid) break;  // finished before it could be caught
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (caught) {
            EXPECT_TRUE(WaitForCli(pid).Killed);
        }
        if (!caught) {
            ADD_FAILURE() << "the render finished before its write could be interrupted";
            continue;
        }
        if (hadOld) {
            EXPECT_EQ(ReadFileText(target), "old picture");
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
        // What is left is the temporary alone, named for what it is; clear it for the next case.
        for (const auto& entry : fs::directory_iterator(out)) {
            const std::string left = entry.path().filename().string();
            if (left.rfind("keep", 0) == 0) continue;
            EXPECT_EQ(left.rfind("." + std::string(name) + ".velmora-unfinished-", 0), 0u) << left;
            fs::remove(entry.path());
        }
    }
}

using testsupport::kMiB;
using testsupport::kSanitized;
// What the tool needs besides its input and bitmaps.
constexpr std::int64_t kSmallConstantKiB = testsupport::kCliBaseKiB;

// A sparse file whose header promises `fileSize` bytes: one frame of 4 x 2, the rest zeros.
std::string WriteSparse(const ScratchFolder& folder, const std::string& name, std::int64_t length,
                        std::int32_t fileSize) {
    BinFileContents layout;
    layout.MainEndX = 10;
    layout.MainEndY = 10;
    layout.Palette.assign(4, PaletteColour{1, 2, 3, 0});
    BinFrameContents frame;
    frame.EndX = 4;
    frame.EndY = 2;
    frame.RawStream = std::vector<std::uint8_t>{};
    layout.Frames = {frame};
    std::vector<std::uint8_t> bytes = BuildBinFile(layout);
    WriteLe<std::int32_t>(bytes.data() + 8, fileSize);
    const std::string path = folder / name;
    WriteFileBytes(path, bytes);
    fs::resize_file(path, std::uintmax_t(length));
    return path;
}

TEST(CliRobustness, PeakMemoryStaysNearTheInputAndTheBitmaps) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping would be measured";
    ScratchFolder folder;
    std::error_code ec;
    const std::int64_t large = std::int64_t(200) << 20;
    const std::string lying = WriteSparse(folder, "lying.bin", std::int64_t(2) << 30, 0x7FFFFFFF);
    const std::string big = WriteSparse(folder, "big.bin", large, std::int32_t(large));
    const std::string frame = WriteLargeFrame(folder, 8192, "frame.bin");  // the largest frame the limits allow
    // The canvas is one pixel larger each way than the box, so this one's is the largest.
    const std::string onCanvas = WriteLargeFrame(folder, 8191, "canvas.bin");
    const std::int64_t bitmapKiB = std::int64_t(8192) * 8192 * 4 / 1024;
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        int ExitCode;
        std::int64_t BoundKiB;
    } cases[] = {
        {"info on 2 GiB whose header claims 2 GiB: refused unread", {"info", lying}, 1, kSmallConstantKiB},
        {"info on a 200 MiB file: one copy", {"info", big}, 0, large / 1024 + kSmallConstantKiB},
        {"render of the largest frame as BMP", {"render", frame, "0", "-o", folder / "f.bmp"}, 0,
         bitmapKiB + kSmallConstantKiB},
        {"render of the largest frame as PNG", {"render", frame, "0", "-o", folder / "f.png"}, 0,
         bitmapKiB + kSmallConstantKiB},
        {"render of the largest frame on its canvas", {"render", onCanvas, "0", "--canvas", "-o", folder / "c.bmp"}, 0,
         2 * bitmapKiB + kSmallConstantKiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliExit f = WaitForCli(SpawnCli(c.Args));
        EXPECT_EQ(f.ExitCode, c.ExitCode);
        EXPECT_LE(f.PeakKiB, c.BoundKiB) << "peak " << f.PeakKiB / kMiB << " MiB";
        std::printf("[ memory   ] %s: peak %lld MiB\n", c.Name, static_cast<long long>(f.PeakKiB / kMiB));
    }
}

// An action of five small frames whose header promises `fileSize` bytes, the rest of
// them zeros in a sparse file: loading it takes that much memory, writing its frames little.
void WriteLargeAction(const fs::path& path, std::int32_t fileSize) {
    BinFileContents layout;
    layout.MainEndX = 10;
    layout.MainEndY = 10;
    layout.Palette.assign(4, PaletteColour{1, 2, 3, 0});
    BinFrameContents frame;
    frame.Width = 4;
    frame.Height = 2;
    frame.Cells.assign(8, BinCell{1, 0});  // its runs end it: the zeros behind are never decoded
    layout.Frames.assign(5, frame);
    std::vector<std::uint8_t> bytes = BuildBinFile(layout);
    WriteLe<std::int32_t>(bytes.data() + 8, fileSize);
    fs::create_directories(path.parent_path());
    WriteFileBytes(path.string(), bytes);
    fs::resize_file(path, std::uintmax_t(fileSize));
}

// An export holds one large action at a time, not the whole body; a patch one overlay
// file, not all of them.
TEST(CliRobustness, PeakMemoryOfExportsAndPatchesStaysAtOneAction) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping would be measured";
    ScratchFolder folder;
    const std::int32_t exportAction = 80 << 20, patchAction = 24 << 20;
    for (std::int32_t a = 0; a < 4; ++a)
        WriteLargeAction(folder.Path() / "library" / "000100" / ("0" + std::to_string(a) + ".bin"), exportAction);
    for (std::int32_t a = 0; a < 6; ++a)
        WriteLargeAction(folder.Path() / "overlay" / "000100" / ("1" + std::to_string(a) + ".bin"), patchAction);
    fs::create_directories(folder.Path() / "game");
    WriteUopArchive(folder.Path() / "game" / "AnimationFrame1.uop",
                    {{UopNameHash(UopAnimationName(100, 10)), std::vector<std::uint8_t>(100, 7), UopCompression::Zlib, 0, false}});
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::int64_t BoundKiB;
    } cases[] = {
        {"export of a body of four 80 MiB actions", {"export", folder / "library", "100", "--bmp", "-o", folder / "e"},
         exportAction / 1024 + kSmallConstantKiB + 16 * kMiB},
        {"export-all of it", {"export-all", folder / "library", "--mulpatcher", "-o", folder / "a"},
         exportAction / 1024 + kSmallConstantKiB + 16 * kMiB},
        {"patch of six 24 MiB actions", {"patch", folder / "game", "--with", folder / "overlay", "-o", folder / "p"},
         patchAction / 1024 + kSmallConstantKiB + 16 * kMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliExit f = WaitForCli(SpawnCli(c.Args));
        EXPECT_EQ(f.ExitCode, 0);
        EXPECT_LE(f.PeakKiB, c.BoundKiB) << "peak " << f.PeakKiB / kMiB << " MiB";
        std::printf("[ memory   ] %s: peak %lld MiB\n", c.Name, static_cast<long long>(f.PeakKiB / kMiB));
    }
    EXPECT_TRUE(fs::exists(folder.Path() / "e" / "000100" / "15_0.bmp"));
    EXPECT_TRUE(fs::exists(folder.Path() / "a" / "000100" / "liste.txt"));
    EXPECT_EQ(UopArchive::Open(folder.Path() / "p" / "AnimationFrame1.uop").Entries().size(), 6u);
}

}  // namespace
}  // namespace velmora::clitest
