// palette: the two palette text formats, line for line.
#include <gtest/gtest.h>

#include "core/format/palettefiles.h"
#include "clifixtures.h"
#include "support/cliprocess.h"

namespace velmora::clitest {
namespace {

TEST(CliPalette, BothFormatsWriteTheirLinesWithCrLf) {
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    const LoadedAnimation anim = ParseSample(ReadFileBytes(bin));
    struct Format {
        std::string Name;
        // Each line is a 16-bit colour with five bits per channel, the 8-bit value divided by 8:
        // (10,20,30) becomes 1, 2, 3. UOFiddler sets the top bit and puts red highest: 32768 + 1 *
        // 1024 + 2 * 32 + 3 = 33859. MulPatcher leaves the top bit clear and puts blue highest: 3
        // * 1024 + 2 * 32 + 1 = 3137.
        std::string Expected;
    };
    // Entries (10,20,30), (240,250,245), (200,100,50), (100,150,200): the near-white one
    // is written as 235 grey only for UOFiddler.
    for (const Format& f : {Format{"uofiddler", "33859\r\n63421\r\n58758\r\n45657\r\n"},
                            Format{"mulpatcher", "3137\r\n31742\r\n6553\r\n26188\r\n"}}) {
        const std::string out = folder / (f.Name + ".txt");
        const CliRun run = RunCli({"palette", bin, "--format", f.Name, "-o", out});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(ReadFileText(out), f.Expected) << f.Name;
        // The literals above pin the format itself; this comparison shows that the command writes
        // the core's text unchanged.
        EXPECT_EQ(ReadFileText(out), f.Name == "uofiddler" ? UOFiddlerPaletteText(anim.BinPalette)
                                                       : MulPatcherPaletteText(anim.BinPalette));
    }
}

// The line ending belongs to an entry, so no entries means no stray CR LF either.
TEST(CliPalette, EmptyPaletteGivesAnEmptyFile) {
    ScratchFolder folder;
    auto layout = SampleLayout();
    layout.Palette.clear();
    WriteFileBytes(folder / "plain.bin", BuildBinFile(layout));
    const CliRun run = RunCli({"palette", folder / "plain.bin", "--format", "uofiddler", "-o", folder / "p.txt"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadFileText(folder / "p.txt"), "");
}

TEST(CliPalette, OutputThatCannotBeCreatedFails) {
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    // The parent folder is never made, so opening the output fails although the input is good.
    const std::string out = folder / "missing/palette.txt";
    const CliRun run = RunCli({"palette", bin, "--format", "mulpatcher", "-o", out});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("Cannot create file"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("palette.txt"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace velmora::clitest
