// export-all: a body that fails stops only itself, and its Error reaches the caller with
// its code; bodies side by side hold their source files together only up to the memory
// budget, however many threads there are.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/lebytes.h"
#include "core/export/libraryexport.h"
#include "core/format/binwriter.h"
#include "core/library/animationsource.h"
#include "support/errorcode.h"
#include "support/exportlibrary.h"
#include "support/folderfixture.h"
#include "support/peakmemory.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Past glibc's largest mmap threshold (32 MiB), so every load is mapped and given back whole.
constexpr std::int64_t kBodyBytes = std::int64_t(40) << 20;

// A library as a scan finds it, and a plain BMP export of it into `output`; the
// request points into this, so it stays where it was made.
struct ScannedExport {
    ScannedExport(const fs::path& library, const fs::path& output) : Source(library) {
        Source.Scan(Index);
        Request.Source = &Source;
        Request.Index = &Index;
        Request.Kind = ExportKind::PlainBmp;
        Request.OutputRoot = output;
    }
    ScannedExport(const ScannedExport&) = delete;
    ScannedExport& operator=(const ScannedExport&) = delete;

    FolderAnimationSource Source;
    AnimIndex Index;
    BodyExportRequest Request;
};

class LibraryExportTest : public FolderTest {};

TEST_F(LibraryExportTest, ABodyThatFailsStopsOnlyItselfAndHandsOnItsError) {
    exporttest::WriteAction(dir_ / "library", "000100", 0, 5);
    exporttest::WriteAction(dir_ / "library", "000101", 0, 5);
    ScannedExport scanned(dir_ / "library", dir_ / "out");
    BodyExportRequest& request = scanned.Request;
    // A body name that is no number between two bodies that export.
    const std::vector<std::string> bodies = {"000100", "anims", "000101"};
    std::vector<std::optional<ErrorCode>> codes;
    const BodyDoneSink bodyDone = [&](std::size_t body, const BodyExportResult& result) {
        EXPECT_EQ(body, codes.size());
        EXPECT_EQ(result.Outcome == ExportOutcome::Failed, result.Failure.has_value()) << bodies[body];
        codes.push_back(result.Failure ? std::optional<ErrorCode>(result.Failure->Code()) : std::nullopt);
    };
    const LibraryExportSummary summary = ExportLibrary(request, bodies, 2, {}, bodyDone);
    EXPECT_EQ(summary.Failed, 1u);
    EXPECT_EQ(codes, (std::vector<std::optional<ErrorCode>>{std::nullopt, ErrorCode::BadValue, std::nullopt}));
    EXPECT_TRUE(fs::exists(dir_ / "out" / "000101" / "0_0.bmp"));

    // An export folder that cannot be made: a file is in the way.
    std::ofstream(dir_ / "out-file") << "in the way";
    request.OutputRoot = dir_ / "out-file";
    codes.clear();
    EXPECT_EQ(ExportLibrary(request, {"000100"}, 1, {}, bodyDone).Failed, 1u);
    EXPECT_EQ(codes, (std::vector<std::optional<ErrorCode>>{ErrorCode::Write}));
}

class LibraryExportBudgetTest : public FolderTest {
protected:
    // Four bodies of one sparse action each: five small frames, the rest zeros the
    // header counts, so every load holds kBodyBytes.
    void SetUp() override {
        FolderTest::SetUp();
        BinFileContents layout;
        layout.MainEndX = 10;
        layout.MainEndY = 10;
        layout.Palette.assign(4, PaletteColour{1, 2, 3, 0});
        for (int i = 0; i < 5; ++i) {
            BinFrameContents frame;
            frame.EndX = 4;
            frame.EndY = 2;
            frame.RawStream = std::vector<std::uint8_t>{};
            layout.Frames.push_back(frame);
        }
        std::vector<std::uint8_t> bytes = BuildBinFile(layout);
        WriteLe<std::int32_t>(bytes.data() + 8, std::int32_t(kBodyBytes));
        for (int b = 0; b < 4; ++b) {
            const std::string body = BodyFolderName(300 + b);
            bodies_.push_back(body);
            fs::create_directories(dir_ / "library" / body);
            const fs::path file = dir_ / "library" / body / "04.bin";
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            fs::resize_file(file, std::uintmax_t(kBodyBytes));
        }
    }

    // Kilobytes the export added to the peak, all four bodies on four threads.
    std::int64_t PeakGrowth(std::uint64_t budget) {
        const ScannedExport scanned(dir_ / "library", dir_ / "out");
        EXPECT_TRUE(testsupport::ResetPeakMemory());
        const std::int64_t before = testsupport::ResidentKiB();
        const LibraryExportSummary summary = ExportLibrary(scanned.Request, bodies_, 4, {}, {}, budget);
        EXPECT_EQ(summary.Failed, 0u);
        EXPECT_EQ(summary.Progress.BodiesDone, 4u);
        return testsupport::PeakResidentKiB() - before;
    }

    std::vector<std::string> bodies_;
};

TEST_F(LibraryExportBudgetTest, BodiesTogetherHoldNoMoreThanTheBudgetAllows) {
    if (testsupport::kSanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping would be measured";
    if (!testsupport::ResetPeakMemory()) GTEST_SKIP() << "this system cannot reset a process's peak memory";
    const std::int64_t bodyKiB = kBodyBytes / 1024;
    // Room for one body: they go one after the other.
    const std::int64_t oneAtATime = PeakGrowth(std::uint64_t(kBodyBytes) + (std::uint64_t(8) << 20));
    // Room for two.
    const std::int64_t twoAtATime = PeakGrowth(std::uint64_t(2 * kBodyBytes) + (std::uint64_t(8) << 20));
    // A budget smaller than one body: each waits to run alone.
    const std::int64_t alone = PeakGrowth(std::uint64_t(1) << 20);
    std::printf("[ memory   ] four 40 MiB bodies on four threads: %lld, %lld and %lld MiB\n",
                static_cast<long long>(oneAtATime / 1024), static_cast<long long>(twoAtATime / 1024),
                static_cast<long long>(alone / 1024));
    EXPECT_LE(oneAtATime, bodyKiB + bodyKiB / 2);
    EXPECT_LE(alone, bodyKiB + bodyKiB / 2);
    EXPECT_LE(twoAtATime, 2 * bodyKiB + bodyKiB / 2);
}

}  // namespace
}  // namespace velmora
