// The three inputs of a build: Velmora's sheet and frames folder round trip to the same
// canvases, an Aseprite sheet (written here in its format) gives the frames it shows,
// and every bad input is refused with the file and the reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "support/errorcode.h"
#include "../export/actionfixture.h"
#include "../picture/builtreadback.h"
#include "core/authoring/actioninput.h"
#include "core/base/filewrite.h"
#include "core/export/actionsequence.h"
#include "core/export/actionsheet.h"
#include "core/picture/png.h"

namespace velmora {
namespace {

using testing::ExpectSameCanvases;
using testing::ParseBuilt;
using testing::ScratchFolder;

// Each sheet and frame export below uses these same settings, so a sheet and a frames folder made
// from one action can be compared through the files they build to.
const RenderSettings kAsTheyAre{BlendMode::Normal, 255, kDefaultScrollBarColor};

// Reads an input and builds it in one go, as most round trips here need. Partial directions are
// allowed because one of the actions has 7 frames, which five directions cannot share evenly; the
// default options refuse such a count.
BuiltAction BuildFrom(const std::filesystem::path& input, const BuildInputOptions& inputOptions = {}) {
    const BuildInput read = ReadBuildInput(input, inputOptions);
    ActionBuildOptions options;
    // Hands on the canvas box the input's JSON recorded. For an input that records none, this
    // stays empty.
    options.Box = read.Box;
    options.AllowPartialDirections = true;
    return BuildActionBin(read.Frames, options);
}

TEST(BuildInput, SheetsAndFramesOfAnActionBuildBackToTheSameCanvases) {
    // Ten frames divide into five directions of two; seven do not divide, so the second action
    // covers the uneven case.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> actions = {
        {"generated", testing::GeneratedAction(11, 10)},
        {"generated, 7 frames", testing::GeneratedAction(12, 7)},
    };
    for (const auto& [name, bytes] : actions) {
        SCOPED_TRACE(name);
        const LoadedAnimation original = ParseBuilt(bytes);
        ScratchFolder scratch;
        const SpriteSheet sheet = BuildSpriteSheet(original, {kAllDirections, 2}, kAsTheyAre);
        // The path is only a label for where the action came from: no such file is created. Its
        // folder and file name come back in the name of the frames' JSON, 000400_04.json, opened
        // further down.
        WriteSpriteSheet(sheet, ActionOriginOfPath("lib/000400/04.bin"), kAsTheyAre, scratch.Path() / "s.png",
                         scratch.Path() / "s.json");
        const BuiltAction fromSheet = BuildFrom(scratch.Path() / "s.json");
        // Shows that the box was taken from the sheet's JSON and not worked out from the pictures.
        EXPECT_TRUE(fromSheet.BoxFromInput);
        ExpectSameCanvases(original, ParseBuilt(fromSheet.File));

        // The frames get a subfolder of their own, apart from s.png and s.json, because a folder
        // input takes the PNG files it finds there as frames.
        WriteFrameSequence(original, ActionOriginOfPath("lib/000400/04.bin"), kAllDirections, kAsTheyAre, scratch.Path() / "f");
        const BuiltAction fromFrames = BuildFrom(scratch.Path() / "f");
        ExpectSameCanvases(original, ParseBuilt(fromFrames.File));
        // Stricter than comparing canvases: both routes must give the same file byte for byte, so
        // neither may lose or reorder anything the build uses.
        EXPECT_EQ(fromFrames.File, fromSheet.File);
        // Naming the JSON inside the folder must mean the same as naming the folder.
        EXPECT_EQ(BuildFrom(scratch.Path() / "f" / "000400_04.json").File, fromSheet.File);
    }
}

// The JSON holds both the anchor and the box. With it removed, the first read fails with Missing;
// the second gets the anchor from the options but still has no box, so the test supplies that to
// the build itself.
TEST(BuildInput, AFolderWithoutItsJsonTakesTheAnchorGiven) {
    const LoadedAnimation original = ParseBuilt(testing::GeneratedAction(5, 10));
    ScratchFolder scratch;
    WriteFrameSequence(original, ActionOriginOfPath("lib/000400/04.bin"), kAllDirections, kAsTheyAre, scratch.Path());
    std::filesystem::remove(scratch.Path() / "000400_04.json");
    EXPECT_EQ(ThrownCode([&] { ReadBuildInput(scratch.Path()); }), ErrorCode::Missing);
    BuildInputOptions options;
    // The box is measured from the anchor, while the option wants the anchor's place inside the
    // picture, hence the change of sign: a box starting at -30 has its anchor 30 pixels in from
    // the left edge.
    options.Anchor = AnchorPoint{-original.MainInitX, -original.MainInitY};
    const BuildInput read = ReadBuildInput(scratch.Path(), options);
    EXPECT_FALSE(read.Box);
    ActionBuildOptions sameBox;
    // Without this box the build has no record of the original canvas, which the comparison below
    // depends on.
    sameBox.Box = AnimationBox{original.MainInitX, original.MainInitY, original.MainEndX, original.MainEndY};
    ExpectSameCanvases(original, ParseBuilt(BuildActionBin(read.Frames, sameBox).File));
}

// An Aseprite sheet of ten 6 x 5 frames, each trimmed to the 2 x 3 block at (1 + i % 3, 1)
// of its frame and drawn in a colour of its own; frame i's block lies at (3 i, 0) on the sheet.
struct AsepriteSheet {
    // True writes the frames as an object keyed by name, false as an array whose items carry a
    // filename.
    bool Hash = false;
    std::string Tags;    // "" none, "five", "named" (d4..d0 listed in that order)
    std::string Slices;  // "" none, "origin", "pivot"
};

// Adds 8 to each of the three low bytes per frame: frame 0 is 0x102030 and frame 9 is 0x586878, so
// no byte carries into the next and all ten colours differ. The full top byte keeps them apart
// from the 0 of an empty pixel.
Rgba32 FrameColour(std::int32_t i) { return 0xFF000000u | std::uint32_t(0x102030 + i * 0x080808); }

// Writes walk.png and walk.json into a folder that must already exist and returns the JSON's path.
// The JSON names the picture by its bare file name, so the two have to stay side by side.
std::filesystem::path WriteAseprite(const std::filesystem::path& folder, const AsepriteSheet& how) {
    // Ten blocks, each 2 pixels wide and 3 columns after the last, fill 30 columns by 3 rows, or
    // 90 pixels. The third column of each step stays 0, so a block read one column off shows up as
    // a wrong pixel.
    Bitmap32 sheet{30, 3, std::vector<Rgba32>(90, 0u)};
    for (std::int32_t i = 0; i < 10; ++i)
        for (std::int32_t y = 0; y < 3; ++y)
            for (std::int32_t x = 0; x < 2; ++x) sheet.Pixels[std::size_t(y) * 30 + std::size_t(3 * i + x)] = FrameColour(i);
    WritePngFile(sheet, true, 0, folder / "walk.png", 6, 0);
    // ordered_json keeps members in the order they were added; the plain json type would sort the
    // keys and lose the frame order of the hash form.
    nlohmann::ordered_json frames = how.Hash ? nlohmann::ordered_json::object() : nlohmann::ordered_json::array();
    for (std::int32_t i = 0; i < 10; ++i) {
        // The hash form's keys do not sort into frame order: only the object's order tells it.
        const std::string name = "walk " + std::to_string(9 - i) + "-" + std::to_string(i) + ".aseprite";
        // For i = 4 the block is cut from x = 12 on the sheet and belongs at columns 2 and 3, rows
        // 1 to 3, of the 6 x 5 frame. The offset is at most 3, so a block always fits its frame.
        nlohmann::ordered_json f = {{"frame", {{"x", 3 * i}, {"y", 0}, {"w", 2}, {"h", 3}}},
                                    {"rotated", false},
                                    {"trimmed", true},
                                    {"spriteSourceSize", {{"x", 1 + i % 3}, {"y", 1}, {"w", 2}, {"h", 3}}},
                                    {"sourceSize", {{"w", 6}, {"h", 5}}},
                                    {"duration", 100}};
        if (how.Hash) {
            frames[name] = f;
        } else {
            f["filename"] = name;
            frames.push_back(f);
        }
    }
    nlohmann::ordered_json meta = {{"app", "https://www.aseprite.org/"}, {"version", "1.3"}, {"image", "walk.png"},
                                   {"format", "RGBA8888"}, {"size", {{"w", 30}, {"h", 3}}}, {"scale", "1"}};
    nlohmann::ordered_json tags = nlohmann::ordered_json::array();
    // Both ends of a tag's range are inclusive, so tag d covers frames 2 d and 2 d + 1. In the
    // "named" form the first tag listed is d4 with frames 8 and 9; the frames themselves do not
    // move, so a reader has to order directions by the tags' names to get frame 0 first.
    for (std::int32_t d = 0; d < 5; ++d) {
        const std::int32_t listed = how.Tags == "named" ? 4 - d : d;
        const std::string name = how.Tags == "named" ? "d" + std::to_string(listed) : "dir" + std::to_string(d);
        tags.push_back({{"name", name}, {"from", 2 * listed}, {"to", 2 * listed + 1}, {"direction", "forward"}});
    }
    // With no tags the member is left out altogether, not written as an empty list.
    if (!how.Tags.empty()) meta["frameTags"] = tags;
    // Makes the whole slices list: one slice with a single key at frame 0. A pivot counts from the
    // corner of the bounds, not from the frame's corner.
    auto slice = [](const char* name, std::int32_t x, std::int32_t y, std::optional<AnchorPoint> pivot) {
        nlohmann::ordered_json key;
        key["frame"] = 0;
        key["bounds"] = {{"x", x}, {"y", y}, {"w", 4}, {"h", 4}};
        if (pivot) key["pivot"] = {{"x", pivot->X}, {"y", pivot->Y}};
        nlohmann::ordered_json s;
        s["name"] = name;
        s["color"] = "#0000ffff";
        // The array call is spelled out because braces around a single json value may be taken as
        // a copy of that value instead of a list holding it.
        s["keys"] = nlohmann::ordered_json::array({key});
        return nlohmann::ordered_json::array({s});
    };
    // Both kinds of slice mark the same point: here the corner of the bounds, 3,4, and in the next
    // one the corner 1,1 plus the pivot 2,3.
    if (how.Slices == "origin") meta["slices"] = slice("origin", 3, 4, std::nullopt);
    if (how.Slices == "pivot") meta["slices"] = slice("feet", 1, 1, AnchorPoint{2, 3});
    const nlohmann::ordered_json json = {{"frames", frames}, {"meta", meta}};
    // The indented form also puts a space after each colon. The refusal cases below search this
    // text for pieces such as "x": 27, which a compact dump would not contain.
    WriteFileBytes(folder / "walk.json", json.dump(1));
    return folder / "walk.json";
}

TEST(BuildInput, AsepriteSheetsGiveTheirFramesUntrimmedInDirectionOrder) {
    const struct {
        std::string Name;
        AsepriteSheet How;
        // Empty where the sheet's slice has to supply the anchor. Each case arrives at 3,4, so one
        // set of checks serves them all.
        std::optional<AnchorPoint> Anchor;
    } cases[] = {
        {"array, five tags, origin slice", {false, "five", "origin"}, std::nullopt},
        {"hash, tags d0..d4 listed backwards, a slice with a pivot", {true, "named", "pivot"}, std::nullopt},
        {"array, no tags, the anchor given", {false, "", ""}, AnchorPoint{3, 4}},
        {"hash, the anchor given wins over the slice", {true, "five", "origin"}, AnchorPoint{3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder scratch;
        BuildInputOptions options;
        options.Anchor = c.Anchor;
        const BuildInput read = ReadBuildInput(WriteAseprite(scratch.Path(), c.How), options);
        EXPECT_EQ(read.Kind, "Aseprite sprite sheet");
        // Fatal, like the size checks below, because the loops index frames and pixels by these
        // numbers.
        ASSERT_EQ(read.Frames.size(), 10u);
        for (std::int32_t i = 0; i < 10; ++i) {
            const ActionPicture& frame = read.Frames[std::size_t(i)];
            EXPECT_EQ(frame.AnchorX, 3);
            EXPECT_EQ(frame.AnchorY, 4);
            ASSERT_EQ(frame.Picture.Width, 6);
            ASSERT_EQ(frame.Picture.Height, 5);
            for (std::int32_t y = 0; y < 5; ++y)
                for (std::int32_t x = 0; x < 6; ++x) {
                    // The block's place in the untrimmed frame: for i = 4, columns 2 and 3 and
                    // rows 1 to 3. Everything around it must come back as 0.
                    const bool inside = x >= 1 + i % 3 && x < 3 + i % 3 && y >= 1 && y < 4;
                    EXPECT_EQ(frame.Picture.At(x, y), inside ? FrameColour(i) : 0u) << i << " " << x << "," << y;
                }
        }
        // Ten frames make five directions of two, so the default options accept them.
        const LoadedAnimation built = ParseBuilt(BuildActionBin(read.Frames).File);
        // The built frame starts at its block, not at the corner of the 6 x 5 picture, which would
        // give -3. Coordinates count from the anchor, so the block's corner 2,1 becomes -1,-3.
        EXPECT_EQ(built.DrawFrames[1].InitCoordsX, 2 - 3);  // frame 1's block starts at x = 2
        EXPECT_EQ(built.DrawFrames[1].InitCoordsY, 1 - 4);
    }
}

// Passes only if the step throws an Error whose text contains the given part. Matching a part lets
// the message start with a scratch path that differs from run to run; an exception of another type
// escapes and fails the test.
void ExpectRefused(const std::function<void()>& step, const std::string& part) {
    try {
        step();
        ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
}

TEST(BuildInput, BadInputsAreRefusedNamingTheFileAndTheReason) {
    ScratchFolder scratch;
    const std::filesystem::path root = scratch.Path();
    const std::filesystem::path sheetJson = WriteAseprite(root, {false, "five", "origin"});
    const std::vector<std::uint8_t> bytes = testing::ReadFileBytes(sheetJson);
    const std::string aseprite(bytes.begin(), bytes.end());
    // Saves a copy of the good JSON with the first match of a text replaced, so "{" is the
    // outermost brace and "w": 6 is frame 0's source width. If the text is not found, replace
    // throws out_of_range and the test ends.
    auto variant = [&](const std::string& name, const std::string& from, const std::string& to) {
        std::string text = aseprite;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        WriteFileBytes(root / name, text);
        return root / name;
    };
    // For changes easier to make on the parsed values than in the text. The outcome is always
    // well-formed JSON, so the refusal must come from what it says.
    auto edited = [&](const std::string& name, const std::function<void(nlohmann::ordered_json&)>& edit) {
        nlohmann::ordered_json json = nlohmann::ordered_json::parse(aseprite);
        edit(json);
        WriteFileBytes(root / name, json.dump(1));
        return root / name;
    };
    WriteFileBytes(root / "notpng.png", "this is text");
    std::filesystem::create_directories(root / "empty");
    std::filesystem::create_directories(root / "nojson");
    // A single frame without a JSON. It serves three times: for the missing anchor, as the base of
    // the FIFO folder, and for the frame count that is not a multiple of five.
    WritePngFile(Bitmap32{1, 1, {0xFF000000u}}, true, 0, root / "nojson" / "a.png", 6, 0);

    // The files are written while this list is being filled, before the first one is read, so each
    // case needs a file name of its own. Some of the numbers: a 2 wide block moved to x = 29 ends
    // at 31 on a 30 wide sheet; one placed at 5 ends at 7 in a 6 wide frame.
    const struct {
        std::string Name;
        std::filesystem::path Input;
        std::string Message;
    } cases[] = {
        {"bad JSON", variant("bad.json", "{", "{{"), "bad.json: it is not JSON that can be read"},
        {"a PNG that is not one", variant("notpng.json", "\"walk.png\"", "\"notpng.png\""),
         "notpng.png\": it is not a PNG picture (the PNG signature is missing)"},
        {"a missing picture", variant("gone.json", "\"walk.png\"", "\"gone.png\""), "gone.png\": the file cannot be opened"},
        {"no anchor", variant("noanchor.json", "\"origin\"", "\"hat\""), "noanchor.json: no anchor: give --anchor X,Y"},
        {"a frame off the sheet", variant("off.json", "\"x\": 27", "\"x\": 29"), "off.json: walk.png, frame \"walk 0-9.aseprite\": the frame reaches past the 30 x 3 sheet"},
        {"a field of the wrong type", variant("type.json", "\"w\": 6", "\"w\": \"6\""), "type.json: frames[0].sourceSize.w is not an integer"},
        {"directions of unequal length", variant("tags.json", "\"to\": 9", "\"to\": 8"),
         "tags.json: the tag \"dir4\" holds 1 frames and \"dir0\" 2: directions need the same number"},
        {"a folder without frames", root / "empty", "holds no PNG frames"},
        {"a folder without its JSON", root / "nojson", "give --anchor X,Y"},
        {"nothing there", root / "missing.json", "there is no such file or folder"},
        {"JSON of something else", [&] { WriteFileBytes(root / "other.json", "{\"a\": 1}"); return root / "other.json"; }(),
         "other.json: it is neither a sprite sheet's JSON"},
        {"JSON nested 75,000 levels", variant("deep.json", "{", "{\"deep\": " + std::string(75000, '[') + std::string(75000, ']') + ", "),
         "deep.json: its values nest more than 64 levels deep"},
        {"JSON nested 65 levels", variant("deep65.json", "{", "{\"deep\": " + std::string(65, '[') + std::string(65, ']') + ", "),
         "deep65.json: its values nest more than 64 levels deep"},
        {"JSON of more values than a sheet holds",
         variant("wide.json", "{", "{\"wide\": [" + [] { std::string zeros; for (int i = 0; i < 4300000; ++i) zeros += "0,"; return zeros; }() + "0], "),
         "wide.json: it holds more than 4194304 values"},
        {"rotated as a text", edited("rotated.json", [](auto& j) { j["frames"][0]["rotated"] = "true"; }),
         "rotated.json: frames[0].rotated is not true or false"},
        {"a picture's name holding NUL", variant("nul.json", "\"walk.png\"", "\"walk.png\\u0000.txt\""),
         "nul.json: meta.image holds a NUL character"},
        {"a trimmed block outside its frame", edited("trim.json", [](auto& j) { j["frames"][0]["spriteSourceSize"]["x"] = 5; }),
         "trim.json: frames[0]: the trimmed 2 x 3 block at 5,1 (spriteSourceSize) lies outside the 6 x 5 frame (sourceSize)"},
        {"an anchor past int32", edited("wrap.json", [](auto& j) {
             auto& key = j["meta"]["slices"][0]["keys"][0];
             // Either number alone fits an int32, but their sum, 4294967294, does not and would
             // wrap to -2 in 32 bits. The y stays the slice's 4 plus a pivot of 0.
             key["bounds"]["x"] = 2147483647;
             key["pivot"] = {{"x", 2147483647}, {"y", 0}};
         }),
         "wrap.json: the origin slice's keys[0]: the anchor (bounds plus pivot) lies at 4294967294,4"},
        {"no frames", edited("none.json", [](auto& j) { j["frames"] = nlohmann::ordered_json::array(); j["meta"].erase("frameTags"); }),
         "none.json: there are no frames to build an action from"},
        {"a FIFO named as the picture", [&] {
             // Opening a FIFO for reading normally waits until something writes to it, so a reader
             // that opened this one without checking its type would hang the test.
             EXPECT_EQ(::mkfifo((root / "fifo.png").c_str(), 0600), 0);
             return variant("fifo.json", "\"walk.png\"", "\"fifo.png\"");
         }(), "fifo.png\": it is a FIFO, not a regular file"},
        {"a FIFO among the frames", [&] {
             // Works on a copy because a later check needs "nojson" to hold exactly one frame. No
             // anchor is given here either, yet the FIFO must be what is reported.
             std::filesystem::copy(root / "nojson", root / "fifoframes", std::filesystem::copy_options::recursive);
             EXPECT_EQ(::mkfifo((root / "fifoframes" / "b.png").c_str(), 0600), 0);
             return root / "fifoframes";
         }(), "b.png\": it is a FIFO, not a regular file"},
        {"a FIFO named as the JSON", [&] {
             EXPECT_EQ(::mkfifo((root / "input.json").c_str(), 0600), 0);
             return root / "input.json";
         }(), "input.json\": it is a FIFO, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectRefused([&] { ReadBuildInput(c.Input); }, c.Message);
    }
    // Sizes past int16 and a count that is not 5 n are the build's refusals, naming the picture.
    BuildInputOptions far, origin;
    // The top of frame 0's block is at y = 1, and 1 - 40000 = -39999, below the int16 limit of
    // -32768. The sheet's own slice would put the anchor at 3,4, so this also shows that the given
    // anchor is used instead.
    far.Anchor = AnchorPoint{0, 40000};
    // This folder has no JSON, so it needs some anchor to get past the reader and reach the
    // build's check of the count.
    origin.Anchor = AnchorPoint{0, 0};
    ExpectRefused([&] { BuildActionBin(ReadBuildInput(sheetJson, far).Frames); },
                  "walk.png, frame \"walk 9-0.aseprite\": the frame's top edge lies at -39999");
    ExpectRefused([&] { BuildActionBin(ReadBuildInput(root / "nojson", origin).Frames); },
                  "1 frame is not five directions");
    // An anchor from the JSON is named with the picture.
    ExpectRefused([&] { BuildActionBin(ReadBuildInput(edited("farslice.json", [](auto& j) { j["meta"]["slices"][0]["keys"][0]["bounds"]["y"] = 40000; })).Frames); },
                  "walk.png, frame \"walk 9-0.aseprite\": the frame's top edge lies at -39999 from the anchor (the anchor given in " +
                      FullPathText(root / "farslice.json") + ")");
}

// The JSON of frames, or of a sheet, nested far deeper than any is: refused before a
// value is built (copying or destroying one that deep would exhaust the stack).
TEST(BuildInput, DeepJsonBesideFramesOrASheetIsRefused) {
    const LoadedAnimation original = ParseBuilt(testing::GeneratedAction(5, 10));
    ScratchFolder scratch;
    WriteFrameSequence(original, ActionOriginOfPath("lib/000400/04.bin"), kAllDirections, kAsTheyAre, scratch.Path() / "f");
    const SpriteSheet sheet = BuildSpriteSheet(original, {kAllDirections, 2}, kAsTheyAre);
    WriteSpriteSheet(sheet, ActionOriginOfPath("lib/000400/04.bin"), kAsTheyAre, scratch.Path() / "s.png", scratch.Path() / "s.json");
    const std::string deep = "{\"deep\": " + std::string(75000, '[') + std::string(75000, ']') + ", ";
    for (const std::filesystem::path& json : {scratch.Path() / "f" / "000400_04.json", scratch.Path() / "s.json"}) {
        const std::vector<std::uint8_t> bytes = testing::ReadFileBytes(json);
        // Skips the file's own opening brace, since the deep text brings one. The result is still
        // well-formed JSON with one more member at the front, so only the depth can be the reason
        // for refusal.
        WriteFileBytes(json, deep + std::string(bytes.begin() + 1, bytes.end()));
    }
    // Two files but three inputs: the frames' JSON is reached both through its folder and by its
    // own name.
    for (const std::filesystem::path& input : {scratch.Path() / "f", scratch.Path() / "f" / "000400_04.json", scratch.Path() / "s.json"}) {
        SCOPED_TRACE(input.string());
        ExpectRefused([&] { ReadBuildInput(input); }, "its values nest more than 64 levels deep");
    }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Names that are not UTF-8 are written into the JSON, which stays valid, and the sheet
// builds back from it.
TEST(BuildInput, NamesThatAreNotUtf8GoIntoTheJsonAndBuildBack) {
    const LoadedAnimation original = ParseBuilt(testing::GeneratedAction(5, 10));
    ScratchFolder scratch;
    // The byte 0xE9 on its own is not valid UTF-8. The JSON is expected to hold it as the
    // character U+00E9, which UTF-8 writes as the two bytes C3 A9.
    const std::string name = "caf\xe9";
    const SpriteSheet sheet = BuildSpriteSheet(original, {kAllDirections, 2}, kAsTheyAre);
    WriteSpriteSheet(sheet, ActionOriginOfPath("lib/000400/" + name + ".bin"), kAsTheyAre, scratch.Path() / (name + ".png"),
                     scratch.Path() / (name + ".json"));
    const std::vector<std::uint8_t> bytes = testing::ReadFileBytes(scratch.Path() / (name + ".json"));
    // The parser rejects malformed UTF-8, so getting through this line already shows that the JSON
    // is valid.
    const nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end());
    EXPECT_EQ(json["image"]["file"], "caf\xc3\xa9.png");
    EXPECT_EQ(json["source"]["file"], "caf\xc3\xa9.bin");
    EXPECT_TRUE(json["image"].contains("names"));
    // The name in the JSON has one byte more than the one on disk, so the build must find the
    // picture even though the two differ.
    ExpectSameCanvases(original, ParseBuilt(BuildFrom(scratch.Path() / (name + ".json")).File));

    WriteFrameSequence(original, ActionOriginOfPath("lib/000400/" + name + ".bin"), kAllDirections, kAsTheyAre, scratch.Path() / "f");
    // The JSON is looked up by its extension, as its name comes from the odd one above. The flag
    // keeps the test from passing when the loop finds no JSON at all.
    bool sawJson = false;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path() / "f")) {
        if (entry.path().extension() != ".json") continue;
        sawJson = true;
        const std::vector<std::uint8_t> frames = testing::ReadFileBytes(entry.path());
        EXPECT_EQ(nlohmann::json::parse(frames.begin(), frames.end())["source"]["file"], "caf\xc3\xa9.bin");
    }
    EXPECT_TRUE(sawJson);
    ExpectSameCanvases(original, ParseBuilt(BuildFrom(scratch.Path() / "f").File));
}

}  // namespace
}  // namespace velmora
