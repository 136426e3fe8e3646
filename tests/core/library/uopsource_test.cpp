/*
 * Builds UOP archives from generated animations and checks that the source reading them gives the
 * tree, index, log and pixels that a folder of the same actions gives. Archive entries are keyed
 * by the hash of a name made from body and action, so which copy of an action was loaded is told
 * by a red value put into its palette. A scan opens the archives and later loads use what the last
 * complete scan opened; a load without a scan before it opens them itself.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/errorcode.h"
#include "support/scanstop.h"
#include "core/format/binwriter.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/library/animationsource.h"
#include "core/library/uopsource.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testsupport::ScanStopAt;

struct Action {
    std::int32_t Body;
    std::int32_t Action;
    std::int32_t Frames;
};

// The colour becomes the red value of palette entry 0, which a test can read back after loading to
// see which of several same-named entries was used.
std::vector<std::uint8_t> ActionBytes(std::int32_t frames, std::uint8_t colour) {
    BinFileContents layout;
    layout.MainEndX = 3;
    layout.MainEndY = 3;
    layout.Palette = {{colour, 20, 30, 0}};
    for (std::int32_t i = 0; i < frames; ++i) {
        BinFrameContents frame;
        frame.FrameId = std::uint16_t(i);
        frame.Width = 1;
        frame.Height = 1;
        frame.Cells = {{0, 0}};
        layout.Frames.push_back(frame);
    }
    return BuildBinFile(layout);
}

// The archive gets the hash of the name, not the name itself, so a scan can recognise an entry
// only by hashing the names it knows how to form.
UopInput Entry(const Action& a, std::uint8_t colour = 10, UopCompression compression = UopCompression::Zlib) {
    return {UopNameHash(UopAnimationName(a.Body, a.Action)), ActionBytes(a.Frames, colour), compression, 0, false};
}

class UopSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velmora-uopsource-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Archives and loose files get separate roots, because body folders beside archives would
        // decide what kind of source is opened.
        fs::create_directories(dir_ / "uop");
        fs::create_directories(dir_ / "files");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::path dir_;
};

// Bodies and actions beyond AnimIndex's table still show in the tree, as in a folder.
const std::vector<Action> kLibrary = {
    {400, 4, 3}, {7, 0, 1}, {400, 0, 2}, {2500, 60, 1}, {4095, 99, 1}, {100, 22, 4},
};

TEST_F(UopSourceTest, ArchivesGiveTheTreeIndexAndAnimationsOfTheExtractedTwin) {
    std::vector<UopInput> first, second;
    for (std::size_t i = 0; i < kLibrary.size(); ++i) {
        // Odd positions go to the first archive and even ones to the second, while positions 0 and
        // 3 are stored without compression. Both archives thus hold stored and compressed entries,
        // and neighbours in the list never share an archive.
        const Action& a = kLibrary[i];
        (i % 2 ? first : second).push_back(Entry(a, 10, i % 3 ? UopCompression::Zlib : UopCompression::Stored));
        WriteFile(dir_ / "files" / BodyFolderName(a.Body) / ActionFileName(a.Action), ActionBytes(a.Frames, 10));
    }
    first.push_back({0x1234, {1, 2, 3}, UopCompression::Stored, 0, false});  // not an animation's name
    // With two entries to a block, the four entries of this archive do not fit in one, so reading
    // has to follow on to the next block.
    WriteUopArchive(dir_ / "uop" / "AnimationFrame1.uop", first, {.BlockCapacity = 2});
    // The other spelling shows that archive names are matched without regard to case.
    WriteUopArchive(dir_ / "uop" / "animationframe2.UOP", second);

    const auto archives = OpenAnimationSource(dir_ / "uop");
    const auto folder = OpenAnimationSource(dir_ / "files");
    // Makes sure the archives were really chosen as the source; the comparisons below would mean
    // little between two folder sources.
    ASSERT_NE(dynamic_cast<const UopAnimationSource*>(archives.get()), nullptr);
    AnimIndex fromArchives, fromFolder;
    const ScanResult a = archives->Scan(fromArchives);
    const ScanResult f = folder->Scan(fromFolder);
    ASSERT_TRUE(a.Completed) << a.Text();
    ASSERT_EQ(a.Roots.size(), f.Roots.size());
    for (std::size_t i = 0; i < a.Roots.size(); ++i) {
        EXPECT_EQ(a.Roots[i].Text, f.Roots[i].Text);
        ASSERT_EQ(a.Roots[i].Children.size(), f.Roots[i].Children.size());
        for (std::size_t j = 0; j < a.Roots[i].Children.size(); ++j)
            EXPECT_EQ(a.Roots[i].Children[j].Text, f.Roots[i].Children[j].Text);
    }
    std::vector<std::string> expectedLog = f.Log;
    // The entry with hash 0x1234 matches no animation name. It is counted in one extra line just
    // before the closing "Done.", the only difference from the folder's log.
    expectedLog.insert(expectedLog.end() - 1, "1 entry is not an animation of bodies 0 to 4095, actions 0 to 99, and left out");
    EXPECT_EQ(a.Log, expectedLog);
    for (std::int32_t body = 0; body < AnimIndex::kBodies; ++body)
        for (std::int32_t action = 0; action < AnimIndex::kActions; ++action)
            ASSERT_EQ(fromArchives.At(body, action), fromFolder.At(body, action)) << body << "/" << action;

    // Loads go beyond the table as well: bodies 2500 and 4095 have no cell in the index but can
    // still be loaded by number.
    for (const Action& act : kLibrary) {
        LoadedAnimation viaArchive, viaFile;
        ASSERT_EQ(archives->Load(act.Body, act.Action, viaArchive).Status, LoadStatus::Loaded);
        ASSERT_EQ(folder->Load(act.Body, act.Action, viaFile).Status, LoadStatus::Loaded);
        EXPECT_EQ(viaArchive.FrameCount, act.Frames);
        EXPECT_EQ(viaArchive.PixelData, viaFile.PixelData);
        EXPECT_EQ(viaArchive.BinPalette, viaFile.BinPalette);
    }
    LoadedAnimation untouched;
    EXPECT_EQ(archives->Load(400, 5, untouched).Status, LoadStatus::NoFile);
    // The folder scan would read action 4 from the first two characters of this name, but an
    // archive holds no such file, so a load by name must not settle for the entry of 04.bin.
    EXPECT_EQ(archives->Load("000400", "04_old.bin", untouched).Status, LoadStatus::NoFile);
    // Names the tree could hold in another case or width still find the entry.
    EXPECT_EQ(archives->Load("000400", "04.BIN", untouched).Status, LoadStatus::Loaded);
}

TEST_F(UopSourceTest, ALaterArchiveReplacesTheSameNameAndTheLogSaysSoOncePerArchive) {
    const Action shared{400, 4, 1};
    // The archives are taken in the order of their numbers, 1, 6, 10; as text, 10 would come
    // before 6 and the wrong copy would win. Archive 6 replaces one entry and archive 10 replaces
    // two, whichever earlier archive these came from.
    WriteUopArchive(dir_ / "uop" / "AnimationFrame1.uop", {Entry(shared, 1), Entry({400, 5, 1}, 1)});
    WriteUopArchive(dir_ / "uop" / "AnimationFrame10.uop", {Entry(shared, 10), Entry({400, 5, 1}, 10)});
    WriteUopArchive(dir_ / "uop" / "AnimationFrame6.uop", {Entry(shared, 6)});
    const auto source = OpenAnimationSource(dir_ / "uop");
    AnimIndex index;
    const ScanResult scan = source->Scan(index);
    ASSERT_TRUE(scan.Completed) << scan.Text();
    const std::vector<std::string> expected = {
        "Adding values into AnimIndex array ...", "Done.", "Loading animations ...",
        "AnimationFrame6.uop: 1 entry replaces that of an earlier archive",
        "AnimationFrame10.uop: 2 entries replace that of an earlier archive", "Done."};
    EXPECT_EQ(scan.Log, expected);
    ASSERT_EQ(scan.Roots.size(), 1u);
    EXPECT_EQ(scan.Roots[0].Children.size(), 2u);
    LoadedAnimation anim;
    ASSERT_EQ(source->Load(400, 4, anim).Status, LoadStatus::Loaded);
    // Red 10 is the copy from the archive with the highest number.
    EXPECT_EQ(anim.BinPalette[0].Red, 10);
}

TEST_F(UopSourceTest, NamesRepeatedInsideOneArchiveAreLoggedOncePerArchive) {
    const Action walk{400, 4, 1}, run{400, 5, 1};
    // In the first archive walk is listed three times and run twice, which makes 2 + 1 = 3
    // repeats. The second lists run twice: one repeat, and one replacement of the first archive's
    // run, since replacements count names and not entries.
    WriteUopArchive(dir_ / "uop" / "AnimationFrame1.uop",
                    {Entry(walk, 1), Entry(walk, 2), Entry(run, 1), Entry(walk, 3), Entry(run, 4)});
    WriteUopArchive(dir_ / "uop" / "AnimationFrame2.uop", {Entry(run, 7), Entry(run, 8)});
    const auto source = OpenAnimationSource(dir_ / "uop");
    AnimIndex index;
    const ScanResult scan = source->Scan(index);
    ASSERT_TRUE(scan.Completed) << scan.Text();
    const std::vector<std::string> expected = {
        "Adding values into AnimIndex array ...", "Done.", "Loading animations ...",
        "AnimationFrame1.uop: 3 entries repeat the name of an earlier entry of the same archive; the last listed is used",
        "AnimationFrame2.uop: 1 entry repeats the name of an earlier entry of the same archive; the last listed is used",
        "AnimationFrame2.uop: 1 entry replaces that of an earlier archive", "Done."};
    EXPECT_EQ(scan.Log, expected);
    LoadedAnimation anim;
    ASSERT_EQ(source->Load(400, 4, anim).Status, LoadStatus::Loaded);
    // The last walk listed has red 3. For run the later archive goes first and then its last
    // entry, which gives 8.
    EXPECT_EQ(anim.BinPalette[0].Red, 3);
    ASSERT_EQ(source->Load(400, 5, anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.BinPalette[0].Red, 8);
}

TEST_F(UopSourceTest, TheRootDecidesTheKindOfLibrary) {
    WriteUopArchive(dir_ / "uop" / "AnimationFrame1.uop", {Entry({400, 4, 1})});
    WriteUopArchive(dir_ / "files" / "AnimationFrame1.uop", {Entry({400, 4, 1})});
    WriteFile(dir_ / "files" / "000400" / "04.bin", ActionBytes(1, 5));
    WriteFile(dir_ / "empty" / "readme.txt", {});
    struct Case {
        fs::path Root;
        bool Archives;
    };
    // Only archives without body folders beside them make an archive source. An empty or missing
    // root still gives a source, of the folder kind, and Root returns the path as it was passed,
    // even when that is a single archive.
    const std::vector<Case> cases = {
        {dir_ / "uop", true},
        {dir_ / "uop" / "AnimationFrame1.uop", true},  // one archive named directly
        {dir_ / "files", false},                       // body folders win over archives beside them
        {dir_ / "empty", false},
        {dir_ / "missing", false},
    };
    for (const Case& c : cases) {
        const auto source = OpenAnimationSource(c.Root);
        EXPECT_EQ(dynamic_cast<const UopAnimationSource*>(source.get()) != nullptr, c.Archives) << c.Root;
        EXPECT_EQ(source->Root(), c.Root);
    }
}

TEST_F(UopSourceTest, ADamagedArchiveStopsTheScanAndLoadsReportTheArchive) {
    WriteUopArchive(dir_ / "uop" / "AnimationFrame1.uop", {Entry({400, 4, 1})});
    const fs::path damaged = dir_ / "uop" / "AnimationFrame2.uop";
    // Five bytes begin like an archive but end inside the header, so opening it must fail.
    WriteFile(damaged, {'M', 'Y', 'P', 0, 5});
    const auto source = OpenAnimationSource(dir_ / "uop");
    AnimIndex index;
    const ScanResult scan = source->Scan(index);
    EXPECT_FALSE(scan.Completed);
    EXPECT_NE(scan.Text().find(damaged.string()), std::string::npos) << scan.Text();
    EXPECT_NE(scan.Text().find("the header is truncated"), std::string::npos) << scan.Text();
    EXPECT_EQ(scan.Log.back(), "Loading animations ...");

    LoadedAnimation anim;
    // The wanted action lies in the intact first archive, yet the load fails. The damaged one
    // comes later and could hold a replacement, so serving the earlier copy might show the wrong
    // animation.
    const LoadResult load = source->Load(400, 4, anim);
    EXPECT_EQ(load.Status, LoadStatus::ReadError);
    ASSERT_TRUE(load.Failure.has_value());
    EXPECT_EQ(load.Failure->Code(), ErrorCode::Damaged);
    EXPECT_EQ(load.Failure->File(), damaged);
}

// A stop before the archives are open, between two of them, or while their names are
// looked up ends the scan as cancelled; the tree and the index agree, and the source
// still loads from what its last whole scan opened.
TEST_F(UopSourceTest, AStopEndsTheScanAsCancelledAndKeepsTheLastWholeScan) {
    WriteUopArchive(dir_ / "uop" / "AnimationFrame1.uop", {Entry({100, 1, 1}), Entry({200, 2, 1})});
    WriteUopArchive(dir_ / "uop" / "AnimationFrame2.uop", {Entry({300, 3, 1})});
    const auto source = OpenAnimationSource(dir_ / "uop");
    AnimIndex whole;
    ASSERT_TRUE(source->Scan(whole).Completed);
    // Archive 2 is gone: a scan that opened it anew would fail on it.
    fs::remove(dir_ / "uop" / "AnimationFrame2.uop");
    // Removing the file first and then writing makes a new file under the old name. Writing over
    // the old one would change the very data that the first scan opened.
    WriteFile(dir_ / "uop" / "AnimationFrame2.uop", {'M', 'Y', 'P', 0, 5});

    struct Case {
        const char* Name;
        int StopAfterSteps;  // 0: asked before the scan starts
    };
    // Opening one archive counts as a step, and bodies are looked up only after all are open, so
    // both stops leave the tree and the index empty.
    const std::vector<Case> cases = {{"before the archives", 0}, {"after the first archive", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const ScanStopAt stop(c.StopAfterSteps);
        AnimIndex index;
        const ScanResult scan = source->Scan(index, stop.Observer());
        EXPECT_FALSE(scan.Completed);
        ASSERT_TRUE(scan.Failure.has_value());
        EXPECT_EQ(scan.Failure->Code(), ErrorCode::Cancelled);
        EXPECT_TRUE(scan.Roots.empty());
        EXPECT_EQ(index.At(100, 1), 0);
        LoadedAnimation anim;
        // Body 300 was in the archive that is now damaged on disk, so this load succeeds only if
        // the source kept what the whole scan had opened.
        EXPECT_EQ(source->Load(300, 3, anim).Status, LoadStatus::Loaded);
    }

    // A stop after the first body found among the names: that body alone, in both.
    fs::remove(dir_ / "uop" / "AnimationFrame2.uop");
    // A new source has no earlier scan to fall back on, so its steps start with opening the one
    // archive left.
    const auto fresh = OpenAnimationSource(dir_ / "uop");
    const ScanStopAt stop(2);  // the one archive, then body 100
    AnimIndex index;
    const ScanResult scan = fresh->Scan(index, stop.Observer());
    ASSERT_TRUE(scan.Failure.has_value());
    EXPECT_EQ(scan.Failure->Code(), ErrorCode::Cancelled);
    ASSERT_EQ(scan.Roots.size(), 1u);
    EXPECT_EQ(scan.Roots[0].Text, "000100");
    // Body 100 is in the tree and in the index, while body 200, next in order, is in neither.
    EXPECT_NE(index.At(100, 1), 0);
    EXPECT_EQ(index.At(200, 2), 0);
}

TEST_F(UopSourceTest, AnEntryThatIsNoAnimationIsReportedAsTheLoaderReportsAFile) {
    // The entry has a proper animation name but content of another kind, stored so that its bytes
    // reach the loader unchanged. The source finds it, so the status is NotAnimation and not
    // NoFile, with the text a loose file would give.
    WriteUopArchive(dir_ / "uop" / "AnimationFrame1.uop",
                    {{UopNameHash(UopAnimationName(400, 4)), {'N', 'O', 'P', 'E', 0, 0}, UopCompression::Stored, 0, false}});
    const auto source = OpenAnimationSource(dir_ / "uop");
    LoadedAnimation anim;
    const LoadResult load = source->Load(400, 4, anim);
    EXPECT_EQ(load.Status, LoadStatus::NotAnimation);
    ASSERT_TRUE(load.Failure.has_value());
    EXPECT_EQ(load.Failure->Code(), ErrorCode::NotABin);
    EXPECT_EQ(load.Text(), "This is not UOSA BIN file!");
}

}  // namespace
}  // namespace velmora
