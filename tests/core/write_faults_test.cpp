// Every kind of file Velmora writes, under a disk that fills up part way: the final
// file is either absent or the one that was there before, no temporary is left over,
// and the error names the file and the cause.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/base/types.h"
#include "core/format/palettefiles.h"
#include "core/picture/bmp.h"
#include "core/picture/png.h"
#include "support/folderfixture.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Noise compresses badly, so the PNG is as long as the BMP and fails at the same points.
Bitmap32 Noise(std::int32_t side) {
    Bitmap32 b{side, side, std::vector<Rgba32>(std::size_t(side) * std::size_t(side))};
    std::uint32_t x = 12345;
    for (Rgba32& p : b.Pixels) p = (x = x * 1664525u + 1013904223u);
    return b;
}

std::vector<PaletteColour> Palette(std::size_t count) {
    std::vector<PaletteColour> p(count);
    for (std::size_t i = 0; i < count; ++i) p[i] = {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(i * 7), 0};
    return p;
}

struct Writer {
    const char* Name;
    const char* File;
    std::function<void(const fs::path&, const WriteOptions&)> Write;
};

std::vector<Writer> Writers() {
    return {
        {"BMP", "a.bmp", [](const fs::path& p, const WriteOptions& w) { SaveBitmapAsBmp(Noise(64), p, w); }},
        {"PNG", "a.png", [](const fs::path& p, const WriteOptions& w) { WritePngFile(Noise(64), true, 0xFF000000u, p, 5, 0, w); }},
        {"UOFiddler palette", "palette.txt",
         [](const fs::path& p, const WriteOptions& w) { WriteFileBytes(p, UOFiddlerPaletteText(Palette(1000)), w); }},
        {"MulPatcher palette", "palette_0.txt",
         [](const fs::path& p, const WriteOptions& w) { WriteFileBytes(p, MulPatcherPaletteText(Palette(1000)), w); }},
    };
}

class WriteFaultTest : public FolderTest {
protected:
    void TearDown() override {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        FolderTest::TearDown();
    }
    // Runs the writer expecting it to fail for want of space, and returns the error text.
    static std::string FailureOf(const Writer& writer, const fs::path& path, const WriteOptions& write = {}) {
        try {
            writer.Write(path, write);
        } catch (const Error& e) {
            EXPECT_EQ(e.Code(), ErrorCode::NoSpace);
            EXPECT_EQ(e.File(), path);
            return e.what();
        }
        ADD_FAILURE() << writer.Name << " did not fail";
        return {};
    }
    bool mounted_ = false;
};

TEST_F(WriteFaultTest, AFailedWriteLeavesNoFileOrTheOldOneAndNamesTheFile) {
    for (const Writer& writer : Writers()) {
        for (const std::uint64_t failAfter : {std::uint64_t(0), std::uint64_t(10), std::uint64_t(4000)}) {
            for (const bool hadOldFile : {false, true}) {
                SCOPED_TRACE(std::string(writer.Name) + ", fails after " + std::to_string(failAfter) +
                             (hadOldFile ? " bytes, over an old file" : " bytes, new file"));
                const fs::path path = dir_ / writer.File;
                fs::remove(path);
                if (hadOldFile) std::ofstream(path) << "the old file";
                const std::string error = FailureOf(writer, path, WriteOptions{{}, WriteFault{failAfter, ENOSPC}});
                EXPECT_EQ(error, "Cannot write file \"" + path.string() + "\". No space left on device");
                if (hadOldFile) {
                    EXPECT_EQ(Names(), std::vector<std::string>{writer.File});
                    EXPECT_EQ(Read(path), "the old file");
                } else {
                    EXPECT_EQ(Names(), std::vector<std::string>{});
                }
            }
        }
        // Without the fault the same writer succeeds, so the failures above were the fault's.
        writer.Write(dir_ / writer.File, {});
        EXPECT_GT(fs::file_size(dir_ / writer.File), 4000u) << writer.Name;
        fs::remove(dir_ / writer.File);
    }
}

// The same on a real file system that runs full: a 64 KiB tmpfs, where mounting is allowed.
TEST_F(WriteFaultTest, AFullFileSystemKeepsTheOldPictures) {
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    mounted_ = true;
    const Bitmap32 large = Noise(256);  // 256 KiB of pixels, four times the room
    std::ofstream(dir_ / "keep.bmp") << "old bmp";
    std::ofstream(dir_ / "keep.png") << "old png";
    const Writer writers[] = {
        {"new BMP", "a.bmp", [&](const fs::path& p, const WriteOptions& w) { SaveBitmapAsBmp(large, p, w); }},
        {"BMP over an old one", "keep.bmp", [&](const fs::path& p, const WriteOptions& w) { SaveBitmapAsBmp(large, p, w); }},
        {"PNG over an old one", "keep.png", [&](const fs::path& p, const WriteOptions& w) { WritePngFile(large, true, 0, p, 5, 0, w); }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.Name);
        const std::string error = FailureOf(writer, dir_ / writer.File);
        EXPECT_EQ(error, "Cannot write file \"" + (dir_ / writer.File).string() + "\". No space left on device");
        EXPECT_EQ(Names(), (std::vector<std::string>{"keep.bmp", "keep.png"}));
    }
    EXPECT_EQ(Read(dir_ / "keep.bmp"), "old bmp");
    EXPECT_EQ(Read(dir_ / "keep.png"), "old png");
}

}  // namespace
}  // namespace velmora
