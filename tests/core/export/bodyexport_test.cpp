/*
 * Runs ExportBody over small action libraries written into a scratch folder and checks the log
 * lines, pictures, palettes, liste.txt, progress reports and failure codes it gives. The fixture's
 * Export method scans a source into a fresh index, fills a request and exports one body, and a
 * test may pass its own source, observer, output root or write options. Two sources wrap a folder
 * library to make loads fail or to count them. The arithmetic shared by the tests is that an
 * action has five directions, direction d of action a goes to slot 5a + d, and its pictures are
 * named slot_index.bmp. Expected pictures come from the loader, decoder and BMP encoder called
 * directly, so the tests check which frame lands in which file and not the decoding itself.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>

#include "core/base/filewrite.h"
#include "core/export/bodyexport.h"
#include "core/format/palettefiles.h"
#include "core/picture/bmp.h"
#include "core/render/decoder.h"
#include "support/exportlibrary.h"
#include "support/filebytes.h"
#include "support/scratchfolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace exporttest;
using testsupport::ReadFileBytes;
using testsupport::ReadFileText;
using testsupport::ScratchFolder;
using testsupport::WriteFileBytes;

const std::string kRule = "---------------------------------";
// Copies kRule, so it must stay below it: globals of one source file are initialised in the order
// they are defined.
const std::vector<std::string> kClosing = {kRule, "Done.", kRule};

// Takes the list by value, so the caller's lines stay as they were. An empty list gives just the
// closing lines, which is the log of a finished export that found no action.
std::vector<std::string> WithClosing(std::vector<std::string> lines) {
    lines.insert(lines.end(), kClosing.begin(), kClosing.end());
    return lines;
}

// A folder library whose loads of one action fail as an unreadable file does.
class FailingSource final : public AnimationSource {
public:
    FailingSource(fs::path root, std::int32_t failingAction) : inner_(std::move(root)), failing_(failingAction) {}
    const fs::path& Root() const override { return inner_.Root(); }
    ScanResult Scan(AnimIndex& index, const WorkObserver& observer) const override { return inner_.Scan(index, observer); }
    LoadResult Load(std::string_view body, std::string_view action, LoadedAnimation& anim) const override {
        // The action arrives as a file name and not as a number, so the chosen number is turned
        // into its file name before comparing. This check comes before the inner load, so the
        // failure does not depend on what is on disk.
        if (action == ActionFileName(failing_))
            return {LoadStatus::ReadError,
                    Error(ErrorCode::Read, "Cannot read file \"" + Describe(body, action) + "\". Input/output error")};
        return inner_.Load(body, action, anim);
    }
    std::string Describe(std::string_view body, std::string_view action) const override {
        return inner_.Describe(body, action);
    }
    using AnimationSource::Load;

private:
    FolderAnimationSource inner_;
    std::int32_t failing_;
};

// A folder library that counts its loads, and whose chosen action, from its second load
// on, reads as a file that is not an action (one changed between the plan and its turn).
class CountingSource final : public AnimationSource {
public:
    // With the default of -1 the tests use this source as a plain counter whose loads all go
    // through to the folder.
    CountingSource(fs::path root, std::int32_t changing = -1) : inner_(std::move(root)), changing_(changing) {}
    const fs::path& Root() const override { return inner_.Root(); }
    ScanResult Scan(AnimIndex& index, const WorkObserver& observer) const override { return inner_.Scan(index, observer); }
    LoadResult Load(std::string_view body, std::string_view action, LoadedAnimation& anim) const override {
        // Counted before the check below, so the first load sees 1 and passes, the second sees 2
        // and is refused, and refused loads are part of the totals too.
        const int count = ++loads_[std::string(action)];
        if (action == ActionFileName(changing_) && count > 1)
            return {LoadStatus::NotAnimation, Error(ErrorCode::NotABin, kNotBinFileLine)};
        return inner_.Load(body, action, anim);
    }
    std::string Describe(std::string_view body, std::string_view action) const override {
        return inner_.Describe(body, action);
    }
    // The base class has an answer of its own, as FailingSource gets by without this method.
    // Passing on the folder's answer keeps the reported lengths those of a plain folder library,
    // so counting loads does not alter what the export is told about its sources.
    std::uint64_t LoadLength(std::string_view body, std::string_view action) const override {
        return inner_.LoadLength(body, action);
    }
    using AnimationSource::Load;
    using AnimationSource::Scan;
    // Mutable because Load is const. The key is the action's file name without the body, so counts
    // of two bodies would run together; a source should serve one body's export. It is public so
    // that a test can copy it out after the export.
    mutable std::map<std::string, int> loads_;

private:
    FolderAnimationSource inner_;
    std::int32_t changing_;
};

// Keeps the library and the default export folder as neighbours below one scratch folder. They
// must not be nested, because an export folder that lands inside the library is refused.
class BodyExportTest : public ::testing::Test {
protected:
    fs::path Root() const { return scratch_.Path() / "library"; }
    fs::path Out() const { return scratch_.Path() / "out"; }

    // Scans the library as "Load directory" does and exports one body from it.
    BodyExportResult Export(const std::string& body, ExportKind kind,
                            AnimationType type = AnimationType::Monster, const WorkObserver& observer = {},
                            const AnimationSource* source = nullptr, fs::path outputRoot = {},
                            const FrameWrittenSink& frameWritten = {}, const WriteOptions& write = {}) {
        // Built even when a test passes its own source, because the request keeps a plain pointer
        // to the source. This local and the index must outlive the ExportBody call, and both do.
        FolderAnimationSource folder(Root());
        if (!source) source = &folder;
        AnimIndex index;
        // The scan is made anew on each call, so a test may add, replace or delete action files
        // between two exports and the second one sees the change.
        source->Scan(index);
        BodyExportRequest request;
        request.Source = source;
        request.Index = &index;
        request.BodyName = body;
        request.Kind = kind;
        request.Type = type;
        // An empty path stands for the default export folder, so a test cannot use this helper to
        // try an empty output root.
        request.OutputRoot = outputRoot.empty() ? Out() : outputRoot;
        request.Write = write;
        return ExportBody(request, observer, frameWritten);
    }

    // The picture a frame gives under the default settings, as `render` writes it.
    static std::vector<std::uint8_t> FramePicture(const fs::path& file, std::int32_t frame) {
        LoadedAnimation anim;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be
        // used in a function that returns one.
        EXPECT_EQ(LoadAction(file, anim).Status, LoadStatus::Loaded);
        Bitmap32 bitmap;
        DecodeFrame(anim, frame, RenderSettings{}, bitmap);
        return EncodeBmp(bitmap);
    }

    ScratchFolder scratch_;
};

// The failure's text for a test's message; empty when there was none.
std::string Why(const BodyExportResult& result) { return result.Failure ? result.Failure->what() : std::string(); }

// Gives an empty optional when there was no failure, so comparing it with an error code fails the
// check instead of reading a missing failure.
std::optional<ErrorCode> FailureCode(const BodyExportResult& result) {
    return result.Failure ? std::optional<ErrorCode>(result.Failure->Code()) : std::nullopt;
}

// Collects the numbers before the underscore, so 17_0.bmp and 17_3.bmp both give the one entry 17.
// The set tells that a slot has some picture, not how many.
std::set<std::int32_t> PictureSlots(const fs::path& folder) {
    std::set<std::int32_t> slots;
    // The suffix test must come first: palette_7.txt has no leading number, and std::stoi would
    // throw on it.
    for (const std::string& name : FileNames(folder))
        if (name.ends_with(".bmp")) slots.insert(std::stoi(name.substr(0, name.find('_'))));
    return slots;
}

// Both ends are included, so Range(5, 9) holds five numbers. A first above last gives an empty
// set.
std::set<std::int32_t> Range(std::int32_t first, std::int32_t last) {
    std::set<std::int32_t> r;
    for (std::int32_t i = first; i <= last; ++i) r.insert(i);
    return r;
}

// A closing CR LF ends the last line and does not start an empty one, so the number of lines
// equals the number of line ends in a well-formed file. Empty text gives no lines.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            // The marker makes an unterminated last line differ from the expected one, so "a\r\nb"
            // gives "a" and "b<no CR LF>" and a forgotten line end fails the comparison.
            lines.push_back(text.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The full-size case: 22 actions of 50 frames make 1100 pictures, and five slots per action make
// 110 slots of ten pictures each.
TEST_F(BodyExportTest, MonsterBodyOfTwentyTwoFullActions) {
    std::vector<fs::path> files;
    // The index into files equals the action number, which the picture checks further down rely
    // on.
    for (std::int32_t a = 0; a < 22; ++a) files.push_back(WriteAction(Root(), "000100", a, 50));
    std::vector<WorkProgress> reports;
    WorkObserver observer;
    observer.Progress = [&](const WorkProgress& p) { reports.push_back(p); };
    const BodyExportResult result = Export("000100", ExportKind::MulPatcher, AnimationType::Monster, observer);

    ASSERT_EQ(result.Outcome, ExportOutcome::Done) << Why(result);
    const std::vector<std::string> names = {"Walk", "Idle", "Die 1", "Die 2", "Attack 1", "Attack 2", "Attack 3",
                                            "Attack Bow", "Attack Crossbow", "Attack Throw", "Get Hit", "Pillage",
                                            "Stomp", "Cast 1", "Cast 2", "Block Right", "Block Left", "Idle",
                                            "Fidget", "Fly", "Take Off", "Get Hit In Air"};
    std::vector<std::string> log;
    for (std::int32_t a = 0; a < 22; ++a)
        log.push_back("[" + std::to_string(a) + "] -> " + std::to_string(a) + " (" + names[std::size_t(a)] + ")");
    EXPECT_EQ(result.Log, WithClosing(log));
    EXPECT_TRUE(result.Notes.empty());

    const fs::path folder = Out() / "000100";
    const std::vector<std::string> written = FileNames(folder);
    // One picture for each frame, one palette for each slot, and liste.txt. An exact count also
    // catches stray files.
    EXPECT_EQ(written.size(), 1100u + 110u + 1u);
    EXPECT_EQ(std::count_if(written.begin(), written.end(), [](auto& n) { return n.starts_with("palette_"); }), 110);
    // ASSERT stops at the first missing picture, where EXPECT could print up to 1100 failures.
    for (std::int32_t slot = 0; slot < 110; ++slot)
        for (std::int32_t k = 0; k < 10; ++k)
            ASSERT_TRUE(fs::exists(folder / (std::to_string(slot) + "_" + std::to_string(k) + ".bmp"))) << slot;
    EXPECT_EQ(result.PalettesWritten, 110);

    // Direction d of an action is its frames 10d to 10d + 9.
    EXPECT_EQ(ReadFileBytes(folder / "0_0.bmp"), FramePicture(files[0], 0));
    EXPECT_EQ(ReadFileBytes(folder / "1_0.bmp"), FramePicture(files[0], 10));
    // Slot 17 is 3 * 5 + 2, so action 3 and direction 2. With ten frames per direction, its
    // picture 3 is frame 2 * 10 + 3 = 23.
    EXPECT_EQ(ReadFileBytes(folder / "17_3.bmp"), FramePicture(files[3], 23));
    EXPECT_EQ(ReadFileBytes(folder / "109_9.bmp"), FramePicture(files[21], 49));
    // The five slots of an action carry that action's palette: slot 7 belongs to action 1 (7 / 5)
    // and slot 109 to action 21.
    EXPECT_EQ(ReadFileText(folder / "palette_7.txt"), MulPatcherPaletteText(ActionLayout(1, 50).Palette));
    EXPECT_EQ(ReadFileText(folder / "palette_109.txt"), MulPatcherPaletteText(ActionLayout(21, 50).Palette));

    const std::vector<std::string> liste = SplitCrLf(ReadFileText(folder / "liste.txt"));
    // Three lines for each of the 1100 pictures. ASSERT is needed here, as the ranges taken below
    // would run out of bounds on a shorter list.
    ASSERT_EQ(liste.size(), 3300u);
    // Frame i is 2 + i % 4 wide: frame 0 is 2 wide, frame 1 is 3 wide, frame 49 is 3 wide.
    EXPECT_EQ(std::vector<std::string>(liste.begin(), liste.begin() + 6),
              (std::vector<std::string>{"0:0", "CenterX:1", "CenterY:0", "0:1", "CenterX:2", "CenterY:0"}));
    // CenterX is half the width rounded up: 2 gives 1, and 3 gives 2. Frame 49 is 2 + 49 % 4 = 3
    // wide, hence the 2 here.
    EXPECT_EQ(std::vector<std::string>(liste.end() - 3, liste.end()),
              (std::vector<std::string>{"109:9", "CenterX:2", "CenterY:0"}));

    // The totals are known before the first file, and the count ends complete.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().Total, 1100);
    EXPECT_EQ(reports.front().What, "actions 0/22");
    EXPECT_EQ(reports.front().Done, 0);
    EXPECT_EQ(reports.back().Done, 1100);
    EXPECT_EQ(reports.back().What, "actions 22/22");
}

// One row of the table below: which action files exist, and which log lines and picture slots an
// export of the given kind and type makes of them.
struct ChoiceCase {
    const char* Name;
    ExportKind Kind;
    AnimationType Type;
    std::string Body;
    std::vector<std::int32_t> Actions;  // files in the body folder, five frames each
    std::vector<std::string> Log;       // without the closing lines
    std::set<std::int32_t> Slots;       // slots that get pictures
};

// Joins the fixture's helpers with GoogleTest's parameter access. Each row runs on a fixture
// object of its own.
class SourceChoice : public BodyExportTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(SourceChoice, LogsAndSlots) {
    const ChoiceCase& c = GetParam();
    // Five frames are the fewest that fill five directions, so each exported action gives one
    // picture in each of its slots.
    for (std::int32_t a : c.Actions) WriteAction(Root(), c.Body, a, 5);
    const BodyExportResult result = Export(c.Body, c.Kind, c.Type);
    ASSERT_EQ(result.Outcome, ExportOutcome::Done) << Why(result);
    EXPECT_EQ(result.Log, WithClosing(c.Log));
    EXPECT_EQ(PictureSlots(Out() / c.Body), c.Slots);
    const bool mulpatcher = c.Kind == ExportKind::MulPatcher;
    // A MulPatcher export writes liste.txt even for the rows that expect no action at all, while a
    // plain export does not write it in any row.
    EXPECT_EQ(fs::exists(Out() / c.Body / "liste.txt"), mulpatcher);
    // A palette belongs to a slot and not to a picture, so the expected count is the number of
    // slots. Plain exports write none.
    EXPECT_EQ(result.PalettesWritten, mulpatcher ? std::int64_t(c.Slots.size()) : 0);
}

// Turns action numbers into their picture slots: Slots({0, 1}) is 0 to 9, and Slots({7}) is 35 to
// 39.
std::set<std::int32_t> Slots(std::initializer_list<std::int32_t> actions) {
    std::set<std::int32_t> s;
    for (std::int32_t a : actions) s.merge(Range(a * 5, a * 5 + 4));
    return s;
}

// A log line reads "[target] -> source (name)", and the pictures go to the target's slots. With
// files 22 and 1, a monster's target 0 takes file 22, so its pictures land in slots 0 to 4 and not
// in 110 to 114. One file may serve two targets: file 12 of an animal fills targets 7 and 12. A
// target without a name keeps its empty brackets, and a plain export has no names at all. The Name
// column becomes part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    BodyExport, SourceChoice,
    ::testing::Values(
        ChoiceCase{"MonsterTakes22ForAMissingWalk", ExportKind::MulPatcher, AnimationType::Monster, "000100",
                   {22, 1}, {"[0] -> 22 (Walk)", "[1] -> 1 (Idle)"}, Slots({0, 1})},
        ChoiceCase{"MonsterPrefersItsOwnWalk", ExportKind::MulPatcher, AnimationType::Monster, "000100", {0, 22},
                   {"[0] -> 0 (Walk)"}, Slots({0})},
        ChoiceCase{"AnimalPrefers22", ExportKind::MulPatcher, AnimationType::Animal, "000100", {0, 22},
                   {"[0] -> 22 (Walk)"}, Slots({0})},
        ChoiceCase{"AnimalNamesPastItsTableAreEmpty", ExportKind::MulPatcher, AnimationType::Animal, "000100",
                   {12, 13}, {"[7] -> 12 (Get Hit)", "[12] -> 12 (Die 2)", "[13] -> 13 ()"}, Slots({7, 12, 13})},
        ChoiceCase{"SeaTakes25And26ForIdles", ExportKind::MulPatcher, AnimationType::Sea, "000450", {25, 26},
                   {"[2] -> 25 (Idle)", "[3] -> 26 (Idle)", "[25] -> 25 ()", "[26] -> 26 ()"},
                   Slots({2, 3, 25, 26})},
        ChoiceCase{"MissingActionKeepsLaterSlots", ExportKind::MulPatcher, AnimationType::Monster, "000100",
                   {2, 4}, {"[2] -> 2 (Die 1)", "[4] -> 4 (Attack 1)"}, Slots({2, 4})},
        ChoiceCase{"ThirteenActionsBelow400", ExportKind::MulPatcher, AnimationType::Monster, "000250", {0, 12, 13},
                   {"[0] -> 0 (Walk)", "[12] -> 12 (Stomp)"}, Slots({0, 12})},
        ChoiceCase{"PlainIgnoresTypeAndTables", ExportKind::PlainBmp, AnimationType::Sea, "000100", {0, 1, 22},
                   {"[0] -> 0", "[1] -> 1", "[22] -> 22"}, Slots({0, 1, 22})},
        ChoiceCase{"PlainTakesActionsPastTheTableByTheirFile", ExportKind::PlainBmp, AnimationType::Monster,
                   "000100", {51, 60, 99}, {"[51] -> 51", "[60] -> 60", "[99] -> 99"}, Slots({51, 60, 99})},
        // Bodies past the presence table's last one take the files their folder holds.
        ChoiceCase{"MonsterBodyPastTheTable", ExportKind::MulPatcher, AnimationType::Monster, "002500", {0, 22, 1, 13},
                   {"[0] -> 0 (Walk)", "[1] -> 1 (Idle)", "[13] -> 13 (Cast 1)", "[22] -> 22 ()"},
                   Slots({0, 1, 13, 22})},
        ChoiceCase{"AnimalBodyPastTheTablePrefers22", ExportKind::MulPatcher, AnimationType::Animal, "002500",
                   {0, 22}, {"[0] -> 22 (Walk)", "[22] -> 22 ()"}, Slots({0, 22})},
        ChoiceCase{"PlainBodyPastTheTable", ExportKind::PlainBmp, AnimationType::Monster, "004095", {0, 51, 60, 99},
                   {"[0] -> 0", "[51] -> 51", "[60] -> 60", "[99] -> 99"}, Slots({0, 51, 60, 99})},
        ChoiceCase{"BodyOutsideTheTableHasNoActions", ExportKind::MulPatcher, AnimationType::Monster, "2000", {0, 1},
                   {}, {}},
        ChoiceCase{"PlainBodyOutsideTheTableHasNoActions", ExportKind::PlainBmp, AnimationType::Monster, "-1",
                   {0, 60}, {}, {}},
        ChoiceCase{"FolderNamedOtherwiseHasNoFiles", ExportKind::PlainBmp, AnimationType::Monster, "400", {0, 1},
                   {}, {}}),
    [](const auto& test) { return std::string(test.param.Name); });

// A body folder without action files is no failure: the export ends as Done with just the closing
// lines, and it still creates liste.txt with no bytes in it.
TEST_F(BodyExportTest, NoActionLeavesAnEmptyListe) {
    fs::create_directories(Root() / "000100");
    const BodyExportResult result = Export("000100", ExportKind::MulPatcher);
    ASSERT_EQ(result.Outcome, ExportOutcome::Done) << Why(result);
    EXPECT_EQ(result.Log, kClosing);
    EXPECT_EQ(FileNames(Out() / "000100"), std::vector<std::string>{"liste.txt"});
    EXPECT_EQ(fs::file_size(Out() / "000100" / "liste.txt"), 0u);
}

// Sources the loader refuses, or that do not fill five directions, take their line and
// their five slots and write nothing; the export goes on.
TEST_F(BodyExportTest, UnusableSourcesAreLoggedAndSkipped) {
    WriteAction(Root(), "000100", 0, 5);
    std::vector<std::uint8_t> notBin = ActionLayout(1, 5).Bytes();
    // One wrong byte near the start makes the loader say that the file is not a BIN file, while
    // the next file, cut short by three bytes, is reported as damaged. The two refusals have
    // different texts, so both are needed.
    notBin[3] = 'X';
    WriteFileBytes(Root() / "000100" / "01.bin", notBin);
    std::vector<std::uint8_t> damaged = ActionLayout(2, 5).Bytes();
    damaged.resize(damaged.size() - 3);
    WriteFileBytes(Root() / "000100" / "02.bin", damaged);
    WriteAction(Root(), "000100", 3, 4);   // fewer than five frames
    WriteAction(Root(), "000100", 4, 12);  // two per direction, frames 10 and 11 left over
    WriteAction(Root(), "000100", 5, 5);

    const BodyExportResult result = Export("000100", ExportKind::MulPatcher);
    ASSERT_EQ(result.Outcome, ExportOutcome::Done) << Why(result);
    // Six action lines, two lines for the files the loader refuses, and the three closing lines.
    // The checks below rely on this for their positions.
    ASSERT_EQ(result.Log.size(), 11u);
    EXPECT_EQ(result.Log[1], "[1] -> 1 (Idle)");
    // The lines of rejected files name them.
    EXPECT_EQ(result.Log[2], (Root() / "000100" / "01.bin").string() + ": This is not UOSA BIN file!");
    EXPECT_EQ(result.Log[3], "[2] -> 2 (Die 1)");
    EXPECT_TRUE(result.Log[4].starts_with((Root() / "000100" / "02.bin").string() + ": Damaged UOSA BIN file: "))
        << result.Log[4];
    EXPECT_EQ(result.Log[5], "[3] -> 3 (Die 2)");
    EXPECT_EQ(result.Log[6], "[4] -> 4 (Attack 1)");
    EXPECT_EQ(result.Log[7], "[5] -> 5 (Attack 2)");
    // Actions 1 to 3 write nothing, yet 4 and 5 keep slots 20 to 29. Slots follow the action
    // number and not the count of actions exported so far.
    EXPECT_EQ(PictureSlots(Out() / "000100"), Slots({0, 4, 5}));
    // Twelve frames give 12 / 5 = 2 per direction, so slot 20 ends at 20_1.bmp. The two frames
    // left over must not become a third picture.
    EXPECT_FALSE(fs::exists(Out() / "000100" / "20_2.bmp"));
    // Slot 24 is direction 4 of action 4, so its picture 1 is frame 4 * 2 + 1 = 9, the last one
    // used.
    EXPECT_EQ(ReadFileBytes(Out() / "000100" / "24_1.bmp"), FramePicture(Root() / "000100" / "04.bin", 9));
    // The files with too few or uneven frames load without trouble, so they are told in Notes,
    // while the refused files are told in the log.
    ASSERT_EQ(result.Notes.size(), 2u);
    EXPECT_NE(result.Notes[0].find("03.bin: 4 frames"), std::string::npos) << result.Notes[0];
    EXPECT_NE(result.Notes[1].find("04.bin: 12 frames"), std::string::npos) << result.Notes[1];
    EXPECT_NE(result.Notes[1].find("frames 10 to 11 are left out"), std::string::npos) << result.Notes[1];
    // Actions 0, 4 and 5 give 5, 10 and 5 pictures with three lines each, so 60 lines. Skipped
    // actions leave no entry.
    EXPECT_EQ(SplitCrLf(ReadFileText(Out() / "000100" / "liste.txt")).size(), 3u * (5 + 10 + 5));
    // The last loaded file stays loaded, with its last exported frame.
    ASSERT_TRUE(result.LastAnimation.has_value());
    EXPECT_EQ(result.LastAnimation->FrameCount, 5);
    EXPECT_EQ(result.LastFrameIndex, 4);
}

// The scan takes a file's first two characters for its action; an export reads NN.bin,
// and says which files it passes over instead of skipping the action without a word.
TEST_F(BodyExportTest, FilesTheScanTakesForAnActionButNotItsFileAreNamed) {
    WriteAction(Root(), "000100", 0, 5);
    ActionLayout(4, 5).Write(Root() / "000100" / "04foo.bin");
    ActionLayout(4, 5).Write(Root() / "000100" / "04.old");
    WriteAction(Root(), "000100", 5, 5);
    ActionLayout(5, 5).Write(Root() / "000100" / "05b.bin");  // beside its 05.bin: nothing to say
    // Both kinds write into the same export folder, so the slots checked after the second round
    // include the first round's pictures. The expected set is the same for both.
    for (const ExportKind kind : {ExportKind::PlainBmp, ExportKind::MulPatcher}) {
        const BodyExportResult result = Export("000100", kind);
        ASSERT_EQ(result.Outcome, ExportOutcome::Done) << Why(result);
        const std::string suffix = kind == ExportKind::MulPatcher ? " (Attack 1)" : "";
        const std::string why = ": not exported; an export reads action 4 from 04.bin only";
        // Entry 0 is action 0's own line. The two passed-over files follow action 4's line in name
        // order, with 04.old before 04foo.bin because a dot sorts before a letter.
        EXPECT_EQ(std::vector<std::string>(result.Log.begin() + 1, result.Log.begin() + 4),
                  (std::vector<std::string>{"[4] -> 4" + suffix, (Root() / "000100" / "04.old").string() + why,
                                            (Root() / "000100" / "04foo.bin").string() + why}));
        // Coming straight after action 4's lines, this shows that action 5 took its turn. Its
        // slots are filled from 05.bin, although 05b.bin lies beside it.
        EXPECT_EQ(result.Log[4], "[5] -> 5" + std::string(kind == ExportKind::MulPatcher ? " (Attack 2)" : ""));
        EXPECT_EQ(PictureSlots(Out() / "000100"), Slots({0, 5}));
    }
}

// Sources past what the export keeps from its plan are loaded again at their turn: the
// same files, log and totals as an export that kept them all; the last one stays loaded.
// One that no longer loads at its turn is logged by name like any rejected file.
TEST_F(BodyExportTest, SourcesNotKeptAreLoadedAgainAtTheirTurn) {
    for (std::int32_t a : {0, 1, 4}) WriteAction(Root(), "000100", a, 10);
    struct Run {
        BodyExportResult Result;
        std::map<std::string, int> Loads;
        std::vector<WorkProgress> Reports;
    };
    // Fills the request by hand, because the fixture's Export has no parameter for
    // KeptSourceBytes. The load counts are copied into the result since the source ends with this
    // call.
    const auto run = [&](std::uint64_t kept, const fs::path& out, std::int32_t changing = -1) {
        CountingSource source(Root(), changing);
        AnimIndex index;
        source.Scan(index);
        BodyExportRequest request;
        request.Source = &source;
        request.Index = &index;
        request.BodyName = "000100";
        request.Kind = ExportKind::MulPatcher;
        request.OutputRoot = out;
        request.KeptSourceBytes = kept;
        Run r;
        WorkObserver observer;
        observer.Progress = [&](const WorkProgress& p) { r.Reports.push_back(p); };
        r.Result = ExportBody(request, observer);
        r.Loads = source.loads_;
        return r;
    };
    // A limit of 64 MiB holds all three small files, while 0 keeps none of them. Separate output
    // folders allow the file by file comparison below.
    const Run kept = run(std::uint64_t(64) << 20, Out() / "kept");
    const Run again = run(0, Out() / "again");
    ASSERT_EQ(again.Result.Outcome, ExportOutcome::Done) << Why(again.Result);
    EXPECT_EQ(kept.Loads, (std::map<std::string, int>{{"00.bin", 1}, {"01.bin", 1}, {"04.bin", 1}}));
    // One load while the export is planned and one at the action's turn. The kept run makes do
    // with the first.
    EXPECT_EQ(again.Loads, (std::map<std::string, int>{{"00.bin", 2}, {"01.bin", 2}, {"04.bin", 2}}));
    EXPECT_EQ(again.Result.Log, kept.Result.Log);
    // Three actions of ten frames. Loading a file twice must not count its frames twice.
    EXPECT_EQ(again.Reports.front().Total, 30);
    EXPECT_EQ(again.Reports.back().Done, 30);
    const std::vector<std::string> names = FileNames(Out() / "kept" / "000100");
    // The names must match before the loop, which walks the kept run's list alone and would not
    // notice an extra file in the other folder.
    ASSERT_EQ(names, FileNames(Out() / "again" / "000100"));
    for (const std::string& name : names)
        EXPECT_EQ(ReadFileBytes(Out() / "again" / "000100" / name), ReadFileBytes(Out() / "kept" / "000100" / name)) << name;
    ASSERT_TRUE(again.Result.LastAnimation.has_value());
    EXPECT_EQ(again.Result.LastAnimation->FrameCount, 10);
    EXPECT_EQ(again.Result.LastFrameIndex, 9);

    // Nothing is kept here, so action 1 passes its first load during the plan and is refused at
    // its second. Its slots 5 to 9 stay empty and the export still ends as Done.
    const Run changed = run(0, Out() / "changed", 1);
    ASSERT_EQ(changed.Result.Outcome, ExportOutcome::Done) << Why(changed.Result);
    ASSERT_GE(changed.Result.Log.size(), 3u);
    EXPECT_EQ(changed.Result.Log[1], "[1] -> 1 (Idle)");
    EXPECT_EQ(changed.Result.Log[2], (Root() / "000100" / "01.bin").string() + ": This is not UOSA BIN file!");
    EXPECT_EQ(PictureSlots(Out() / "changed" / "000100"), Slots({0, 4}));
}

// With five frames each direction has one, so frame i is written as i_0.bmp. That is why the file
// names below match the frame indices.
TEST_F(BodyExportTest, FrameOfNoWidthOrHeightKeepsItsOtherSide) {
    auto layout = ActionLayout(0, 5);
    layout.Frames[1].Width = 0;  // 0 x 2
    layout.Frames[1].Height = 2;
    // A frame without area has no pixels, so its cells go too and the layout stays consistent with
    // its width and height.
    layout.Frames[1].Cells.clear();
    layout.Frames[2].Width = 7;  // 7 x 0
    layout.Frames[2].Height = 0;
    layout.Frames[2].Cells.clear();
    layout.Frames[3].Width = 40;  // wider than the 16-pixel canvas: still exported whole
    layout.Frames[3].Height = 1;
    // One cell for each pixel of the 40 x 1 frame.
    layout.Frames[3].Cells.assign(40, BinCell{2, 0});
    layout.Write(Root() / "000100" / "00.bin");

    const BodyExportResult result = Export("000100", ExportKind::MulPatcher);
    ASSERT_EQ(result.Outcome, ExportOutcome::Done) << Why(result);
    const fs::path folder = Out() / "000100";
    struct Side {
        const char* File;
        std::int32_t Width, Height;
        std::size_t Bytes;
    };
    // A BMP starts with 14 + 40 = 54 bytes of headers. A side of zero leaves just these, and the
    // 40 x 1 picture adds 40 pixels of four bytes, 160 in all.
    for (const Side& s : {Side{"1_0.bmp", 0, 2, 54}, Side{"2_0.bmp", 7, 0, 54}, Side{"3_0.bmp", 40, 1, 54 + 160}}) {
        const std::vector<std::uint8_t> bmp = ReadFileBytes(folder / s.File);
        ASSERT_EQ(bmp.size(), s.Bytes) << s.File;
        // The width is stored at byte 18 with its low byte first. The two low bytes are enough for
        // the widths used here.
        EXPECT_EQ(std::int32_t(bmp[18] | bmp[19] << 8), s.Width) << s.File;
        // The height at byte 22 is negative, which in a BMP means rows stored from top to bottom.
        // All four bytes are needed to get the sign back.
        EXPECT_EQ(std::int32_t(std::uint32_t(bmp[22] | bmp[23] << 8 | bmp[24] << 16 | bmp[25] << 24)), -s.Height)
            << s.File;
    }
    const std::vector<std::string> liste = SplitCrLf(ReadFileText(folder / "liste.txt"));
    EXPECT_EQ(liste[4], "CenterX:0");
    EXPECT_EQ(liste[7], "CenterX:4");
    EXPECT_EQ(liste[10], "CenterX:20");
}

TEST_F(BodyExportTest, StackedExportsIntoOneFolder) {
    for (std::int32_t a : {0, 1, 2}) WriteAction(Root(), "000100", a, 5);
    ASSERT_EQ(Export("000100", ExportKind::MulPatcher).Outcome, ExportOutcome::Done);
    // Leaves action 0 as the sole source, so whatever is found for actions 1 and 2 afterwards
    // comes from the first export.
    fs::remove(Root() / "000100" / "01.bin");
    fs::remove(Root() / "000100" / "02.bin");
    WriteAction(Root(), "000100", 0, 10);  // now two frames per direction

    // A second MulPatcher export with fewer actions: the extra files stay, liste.txt
    // describes only the second.
    ASSERT_EQ(Export("000100", ExportKind::MulPatcher).Outcome, ExportOutcome::Done);
    const fs::path folder = Out() / "000100";
    EXPECT_EQ(PictureSlots(folder), Slots({0, 1, 2}));
    // Slot 14 is direction 4 of action 2, which the second export no longer has.
    EXPECT_TRUE(fs::exists(folder / "palette_14.txt"));
    // Ten pictures of action 0 with three lines each. Entries of the first export would make the
    // file longer.
    EXPECT_EQ(SplitCrLf(ReadFileText(folder / "liste.txt")).size(), 30u);
    // This picture cannot stem from the first export, which had one frame per direction and so
    // wrote no 0_1.bmp.
    EXPECT_EQ(ReadFileBytes(folder / "0_1.bmp"), FramePicture(Root() / "000100" / "00.bin", 1));

    // The plain export replaces the pictures of equal names and leaves the rest.
    const std::string liste = ReadFileText(folder / "liste.txt");
    ASSERT_EQ(Export("000100", ExportKind::PlainBmp).Outcome, ExportOutcome::Done);
    EXPECT_EQ(ReadFileText(folder / "liste.txt"), liste);
    // Ten pictures of action 0, five each of actions 1 and 2 from the first export, the 15
    // palettes of slots 0 to 14, and liste.txt.
    EXPECT_EQ(FileNames(folder).size(), 10u + 5u + 5u + 15u + 1u);
}

TEST_F(BodyExportTest, ReadErrorPartWayStopsThere) {
    for (std::int32_t a : {0, 1, 2}) WriteAction(Root(), "000100", a, 5);
    const fs::path folder = Out() / "000100";
    WriteFileBytes(folder / "liste.txt", {'o', 'l', 'd'});
    // This source fails action 1 from its first load on, yet action 0's pictures are expected. The
    // error must stop the export at that action's turn and not before the first file.
    const FailingSource source(Root(), 1);
    const BodyExportResult result =
        Export("000100", ExportKind::MulPatcher, AnimationType::Monster, {}, &source);
    EXPECT_EQ(result.Outcome, ExportOutcome::Failed);
    // Action 1 has its line although its load fails, action 2 has none, and the closing lines are
    // missing because the export did not finish.
    EXPECT_EQ(result.Log, (std::vector<std::string>{"[0] -> 0 (Walk)", "[1] -> 1 (Idle)"}));
    EXPECT_EQ(FailureCode(result), ErrorCode::Read);
    EXPECT_NE(Why(result).find("01.bin"), std::string::npos) << Why(result);
    EXPECT_EQ(PictureSlots(folder), Slots({0}));
    // An export that stops part way leaves the earlier liste.txt untouched, neither emptied nor
    // half written.
    EXPECT_EQ(ReadFileText(folder / "liste.txt"), "old");
}

TEST_F(BodyExportTest, WriteErrorPartWayStopsThere) {
    WriteAction(Root(), "000100", 0, 10);
    const fs::path folder = Out() / "000100";
    // Ten frames give two per direction, so this name is the sixth picture in order, the second
    // one of slot 2.
    fs::create_directories(folder / "2_1.bmp");  // a folder where a picture must go
    const BodyExportResult result = Export("000100", ExportKind::MulPatcher);
    EXPECT_EQ(result.Outcome, ExportOutcome::Failed);
    EXPECT_EQ(FailureCode(result), ErrorCode::Write);
    EXPECT_NE(Why(result).find("2_1.bmp"), std::string::npos) << Why(result);
    EXPECT_EQ(result.Log, std::vector<std::string>{"[0] -> 0 (Walk)"});
    EXPECT_EQ(PictureSlots(folder), Range(0, 2));  // 0_*, 1_* and 2_0 were written before
    // Checked by itself because the blocking folder 2_1.bmp also ends in .bmp, so it could put
    // slot 2 into the set above without any picture there.
    EXPECT_TRUE(fs::exists(folder / "2_0.bmp"));
    EXPECT_FALSE(fs::exists(folder / "3_0.bmp"));
    EXPECT_FALSE(fs::exists(folder / "liste.txt"));
    // A slot's palette follows its pictures. Slots 0 and 1 were complete, and slot 2 failed before
    // its palette's turn.
    EXPECT_EQ(result.PalettesWritten, 2);
}

// A disk that fills up part way: the export stops naming the file, and every file it
// leaves is whole - the same bytes a full export writes - with no temporary left over.
TEST_F(BodyExportTest, DiskFullPartWayLeavesOnlyWholeFiles) {
    for (std::int32_t a : {0, 1, 2}) WriteAction(Root(), "000100", a, 10);
    // A full export of the same library, whose files are the measure for whatever the failing
    // exports leave behind.
    const fs::path reference = scratch_.Path() / "reference";
    ASSERT_EQ(Export("000100", ExportKind::MulPatcher, AnimationType::Monster, {}, nullptr, reference).Outcome,
              ExportOutcome::Done);
    // 0: the very first file fails; larger limits let the small pictures through and stop
    // at a longer file (a palette, liste.txt).
    for (const std::uint64_t failAfter : {std::uint64_t(0), std::uint64_t(100), std::uint64_t(700)}) {
        SCOPED_TRACE("fails after " + std::to_string(failAfter) + " bytes");
        // Each limit gets a folder of its own, so files written under one limit cannot pass for
        // those of another.
        const fs::path out = scratch_.Path() / ("full-" + std::to_string(failAfter));
        const BodyExportResult result = Export("000100", ExportKind::MulPatcher, AnimationType::Monster, {}, nullptr,
                                               out, {}, WriteOptions{{}, WriteFault{failAfter, ENOSPC}});
        EXPECT_EQ(result.Outcome, ExportOutcome::Failed);
        EXPECT_EQ(FailureCode(result), ErrorCode::NoSpace);
        // rfind with position 0 looks at the start of the text alone, so this checks that the
        // message begins with the path inside the export folder.
        EXPECT_EQ(Why(result).rfind("Cannot write file \"" + (out / "000100").string(), 0), 0u) << Why(result);
        const std::vector<std::string> left = FileNames(out / "000100");
        EXPECT_FALSE(std::count(left.begin(), left.end(), "liste.txt"));
        for (const std::string& name : left) {
            // This part of a name marks the temporary files. One that stayed behind would show up
            // in the listing.
            EXPECT_EQ(name.find("velmora-unfinished"), std::string::npos) << name;
            EXPECT_EQ(ReadFileBytes(out / "000100" / name), ReadFileBytes(reference / "000100" / name)) << name;
        }
    }
}

TEST_F(BodyExportTest, RefusesEveryOutputThatLandsInTheLibrary) {
    WriteAction(Root(), "000100", 0, 5);
    fs::create_directories(scratch_.Path() / "elsewhere");
    // A path that does not look like part of the library but leads into it, so comparing the
    // written paths alone would let it pass.
    fs::create_directory_symlink(Root(), scratch_.Path() / "elsewhere" / "link");
    struct Case {
        fs::path OutputRoot;
        const char* Why;
    };
    // The body folder itself is the export folder's last part, so an output root of the
    // library's parent with body "library" is the library root itself.
    const Case cases[] = {
        {Root(), "lies inside"},
        {Root() / "000100", "lies inside"},
        {Root() / "sub" / "..", "lies inside"},
        {scratch_.Path() / "elsewhere" / "link", "a link leads it into"},
    };
    for (const Case& c : cases) {
        const BodyExportResult result =
            Export("000100", ExportKind::MulPatcher, AnimationType::Monster, {}, nullptr, c.OutputRoot);
        EXPECT_EQ(result.Outcome, ExportOutcome::Failed) << c.OutputRoot;
        EXPECT_EQ(FailureCode(result), ErrorCode::GuardRefused) << c.OutputRoot;
        EXPECT_NE(Why(result).find(c.Why), std::string::npos) << Why(result);
        // The refusal comes before the first action, so not even one log line is written.
        EXPECT_TRUE(result.Log.empty());
    }
    // A library whose own folder name is a body number: exporting that body beside it
    // would write into the library itself.
    WriteAction(scratch_.Path(), "123", 0, 5);
    // The export folder is the output root plus the body name. Here that is the scratch folder
    // plus "123", which is this library's own root.
    const FolderAnimationSource numbered(scratch_.Path() / "123");
    const BodyExportResult root =
        Export("123", ExportKind::PlainBmp, AnimationType::Monster, {}, &numbered, scratch_.Path());
    EXPECT_EQ(root.Outcome, ExportOutcome::Failed);
    EXPECT_EQ(FailureCode(root), ErrorCode::GuardRefused);
    EXPECT_NE(Why(root).find("it is the library"), std::string::npos) << Why(root);
    // The refused exports must leave no trace: the listings of both libraries still hold what the
    // test put there.
    EXPECT_EQ(FileNames(scratch_.Path() / "123"), std::vector<std::string>{"00.bin"});
    EXPECT_EQ(FileNames(Root()), std::vector<std::string>{"000100"});
    EXPECT_EQ(FileNames(Root() / "000100"), std::vector<std::string>{"00.bin"});
}

TEST_F(BodyExportTest, LinksInTheExportFolderAreReplacedNotFollowed) {
    const fs::path source = WriteAction(Root(), "000100", 0, 5);
    const std::vector<std::uint8_t> before = ReadFileBytes(source);
    const fs::path folder = Out() / "000100";
    fs::create_directories(folder);
    // All three links lead to the library's own action file. Writing through any of them would
    // overwrite the source that is being exported.
    for (const char* name : {"0_0.bmp", "palette_0.txt", "liste.txt"}) fs::create_symlink(source, folder / name);
    ASSERT_EQ(Export("000100", ExportKind::MulPatcher).Outcome, ExportOutcome::Done);
    EXPECT_EQ(ReadFileBytes(source), before);
    // symlink_status looks at the entry itself, while a check that follows links would see a
    // regular file in either case.
    for (const char* name : {"0_0.bmp", "palette_0.txt", "liste.txt"})
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(folder / name))) << name;
    EXPECT_EQ(ReadFileBytes(folder / "0_0.bmp"), FramePicture(source, 0));
}

TEST_F(BodyExportTest, BodyNameThatIsNotANumberWritesNothing) {
    const BodyExportResult result = Export("anims", ExportKind::MulPatcher);
    EXPECT_EQ(result.Outcome, ExportOutcome::Failed);
    EXPECT_EQ(FailureCode(result), ErrorCode::BadValue);
    EXPECT_EQ(Why(result), "'anims' is not a valid integer value");
    // The name is refused before anything is created, so not even the export folder exists.
    EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(BodyExportTest, CancelStopsBetweenTwoFrames) {
    for (std::int32_t a : {0, 1}) WriteAction(Root(), "000100", a, 10);
    std::stop_source cancel;
    WorkObserver observer;
    observer.Stop = cancel.get_token();
    std::vector<std::string> lines;
    observer.Log = [&](const std::string& line) { lines.push_back(line); };
    std::int64_t written = 0;
    // Called once a picture is on disk, which the check on its file confirms. Asking for the stop
    // from here makes the point of cancelling exact and free of timing.
    const FrameWrittenSink frameWritten = [&](const ExportedFrame& frame) {
        EXPECT_TRUE(fs::exists(frame.File));
        // Action 0 has ten frames, so the 13th picture is the third one of action 1.
        if (++written == 13) cancel.request_stop();
    };
    const BodyExportResult result =
        Export("000100", ExportKind::MulPatcher, AnimationType::Monster, observer, nullptr, {}, frameWritten);
    EXPECT_EQ(result.Outcome, ExportOutcome::Cancelled);
    EXPECT_EQ(FailureCode(result), ErrorCode::Cancelled);
    // A cancelled export ends its log with one line of its own in place of the closing lines, and
    // the observer is given the same lines in the same order.
    EXPECT_EQ(result.Log, (std::vector<std::string>{"[0] -> 0 (Walk)", "[1] -> 1 (Idle)", "Export cancelled."}));
    EXPECT_EQ(lines, result.Log);
    EXPECT_EQ(result.Progress.FramesDone, 13);
    EXPECT_EQ(FileNames(Out() / "000100").size(), 13u + 6u);  // pictures, the first action's palettes, palette_5
    EXPECT_FALSE(fs::exists(Out() / "000100" / "liste.txt"));
    // Frame index 2 within action 1, the 13th picture. The index counts within the loaded action
    // and not over the whole export.
    EXPECT_EQ(result.LastFrameIndex, 2);
}

TEST_F(BodyExportTest, PicturesFollowTheRenderSettings) {
    const fs::path file = WriteAction(Root(), "000100", 0, 5);
    FolderAnimationSource source(Root());
    AnimIndex index;
    source.Scan(index);
    // Goes through the table of blend modes, so a mode added there is tested without a change
    // here.
    for (const BlendModeName& mode : kBlendModeNames) {
        BodyExportRequest request;
        request.Source = &source;
        request.Index = &index;
        request.BodyName = "000100";
        request.Kind = ExportKind::PlainBmp;
        request.Settings = {mode.Mode, 20, 0xFF102030u};
        // One folder per mode, so a picture of one mode cannot be taken for that of the next.
        request.OutputRoot = Out() / std::string(mode.CommandName);
        ASSERT_EQ(ExportBody(request).Outcome, ExportOutcome::Done);
        LoadedAnimation anim;
        LoadAction(file, anim);
        for (std::int32_t frame = 0; frame < 5; ++frame) {
            Bitmap32 bitmap;
            // Decodes with the settings of the request itself, so an export that fell back to the
            // defaults would differ wherever the settings matter.
            DecodeFrame(anim, frame, request.Settings, bitmap);
            // Five frames mean one per direction, so the frame number is also the slot number and
            // the picture index is 0.
            EXPECT_EQ(ReadFileBytes(request.OutputRoot / "000100" / (std::to_string(frame) + "_0.bmp")), EncodeBmp(bitmap))
                << mode.CommandName << " frame " << frame;
        }
    }
}

}  // namespace
}  // namespace velmora
