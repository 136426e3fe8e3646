// build: pictures an author drew (a sprite sheet and its JSON, or a folder of frames)
// back into one BIN action file.
#include <array>
#include <filesystem>

#include "core/authoring/actionbuild.h"
#include "core/authoring/actioninput.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

// Values are found by these exact names, so declaring and reading share one constant for each
// option; a spelling changed in only one place would make the option look as if it were not given.
constexpr const char* kAnchor = "--anchor";
constexpr const char* kEdges = "--edges";
constexpr const char* kDither = "--dither";
constexpr const char* kCroppedFrames = "--cropped-frames";
constexpr const char* kKeyColour = "--key-color";
constexpr const char* kAllowPartial = "--allow-partial-directions";

void DeclareBuild(CLI::App& app) {
    AddPositional(app, "INPUT");
    AddOutput(app, "OUT.bin", "the BIN file to write (replaced when it exists)");
    AddRead(app, kAnchor, "X,Y",
            "where the origin lies in each frame: required for a\n"
            "folder without its JSON and for an Aseprite sheet\n"
            "without a slice named origin; wins over the input's",
            [](const std::string& word) {
                // Parsing here reports a malformed anchor while the command line is read, before
                // any picture is opened. Whatever code the Error from ParseAnchor carries, the
                // rethrown one has the code Usage, so the tool ends with exit status 2 and the
                // usage hint, and the text is kept.
                try {
                    (void)ParseAnchor(word);
                } catch (const Error& e) {
                    throw UsageError(e.what());  // a value the command line gave
                }
                return word;
            });
    AddFlag(app, kEdges, "pixels of alpha 1 to 254 become edge pixels weighted\nby their alpha");
    AddFlag(app, kDither, "dither when the colours are quantized");
    // Changes how a differing size is taken: without the flag it counts as a mistake, since the
    // frame's content would shift against the others.
    AddFlag(app, kCroppedFrames,
            "frames of different sizes are cropped on purpose:\n"
            "each is placed by its own anchor (otherwise a frame\n"
            "unlike the input's canvas or first frame is refused)");
    AddColour(app, kKeyColour,
              "the colour that stands for transparent in pictures\n"
              "flattened onto it: pixels of exactly that colour\n"
              "are left out");
    // For example, 52 frames make five directions of 10 and leave 2 over. Without the flag that
    // count is refused; with it the file is built, and the exports leave out the last 2.
    AddFlag(app, kAllowPartial,
            "build a frame count that is not five directions of\n"
            "equal length (the exports drop the frames past them)");
}

// Only gathers the job and reports the outcome; reading, quantizing and writing all happen inside
// BuildActionFile. An Error from there passes through, so the "Built" line appears only after a
// finished build.
int RunBuild(const Call& call) {
    const std::string& input = call.Word(0);
    const std::string output = call.Get<std::string>(kOutputOption);
    ActionBuildJob job;
    job.Input = input;
    job.Output = output;
    job.InputOptions.Anchor = call.Find<AnchorPoint>(kAnchor);
    job.InputOptions.CroppedFrames = call.Has(kCroppedFrames);
    // Keeps the low 24 bits, the colour without its top byte: 0xFFFF00FF becomes 0xFF00FF. Without
    // --key-color the job's own default stays in place.
    if (const auto key = call.Find<Rgba32>(kKeyColour)) job.Options.KeyColour = *key & 0xFFFFFFu;
    job.MakeOutputFolder = true;
    // Covers the writing of the output; the observer passed to BuildActionFile covers the work
    // before it, so a signal is heeded in both phases.
    job.Write = InterruptAsCancel::StopWrites();
    job.Options.Edges = call.Has(kEdges);
    job.Options.Dither = call.Has(kDither);
    job.Options.AllowPartialDirections = call.Has(kAllowPartial);
    WorkObserver observer = InterruptAsCancel::StopOnSignal();  // the reading and the quantizing stop on a signal too
    // Warnings go to standard error, which leaves standard output to the result line. They neither
    // stop the build nor change the exit status.
    observer.Log = [](const std::string& warning) { PrintError("warning: " + warning); };
    const ActionBuildSummary built = BuildActionFile(job, observer);
    // PrintLine and not PrintOut, because both paths come from the command line: a line end inside
    // one is shown escaped and the report stays a single line.
    PrintLine("Built " + output + " from the " + built.Kind + " " + input + ": " + std::to_string(built.Frames) +
              (built.Frames == 1 ? " frame, " : " frames, ") + built.Colours);
    return kExitSuccess;
}

}  // namespace

// The limits in the About text are written out by hand and not taken from the core's constants, so
// a limit changed there has to be changed here as well. They apply together: a picture 16384
// pixels wide can be 4096 high at most, since that already makes 64 Mi pixels, and at 4 bytes each
// those are the 256 MiB given for memory. There is no After check, as this command does not take
// --body and --action.
const Command& BuildCommand() {
    static const Command command = {
        .Name = "build",
        .Summary = "build a BIN action from a sprite sheet or a folder of frames",
        .Usage = {"INPUT -o OUT.bin [--anchor X,Y] [--edges] [--dither]", "[--cropped-frames] [--key-color RRGGBB]",
                  "[--allow-partial-directions]"},
        .About = "Builds one BIN action file from pictures with straight alpha. INPUT is the JSON of\n"
                 "a sprite sheet written by 'sheet' or exported by Aseprite (hash or array form, five\n"
                 "frame tags or tags d0 to d4 for the directions), or a folder of PNG frames as\n"
                 "'frames' writes them (names sort into file order, dx frames last; the JSON beside\n"
                 "them gives the anchor and the animation's box). Each frame is cropped to its\n"
                 "pixels and placed by the anchor, the point where the animation's origin lies.\n"
                 "Pixels of alpha 128 and more are kept, the rest left out. Up to 256 colours are\n"
                 "kept exactly; more are quantized to one palette, and the quality is reported.\n"
                 "The same input always gives the same file. The output's folder is made when\n"
                 "missing.\n"
                 "\n"
                 "Every frame has the size of the canvas the input states (the cells of a sheet\n"
                 "written by 'sheet', the canvas in the JSON beside a folder of frames) or, when\n"
                 "it states none, of the first frame; an Aseprite sheet's trimmed frames go back\n"
                 "into their sourceSize, which every frame shares. A frame of another size would\n"
                 "move the creature in it and is refused, unless --cropped-frames says the frames\n"
                 "are cropped on purpose: each is then placed by its own anchor. A frame with no\n"
                 "transparent pixel at all would build into a solid box and is refused: pictures\n"
                 "flattened onto a colour need --key-color, the colour that stands for\n"
                 "transparent.\n"
                 "\n"
                 "Limits: a picture of at most 16384 pixels a side and 64 Mi pixels, 128 Mi pixels\n"
                 "for all frames together, 65536 frames, a JSON of 16 MiB nested at most 64 deep,\n"
                 "a file built of 256 MiB. Only regular files are read. Memory: one picture at a\n"
                 "time (a sheet, or one frame of a folder: 4 bytes a pixel, 256 MiB at most), one\n"
                 "frame cut from a sheet, the run data built so far (three times over while the\n"
                 "file is put together) and, when the colours are quantized, 64 MiB for a table of\n"
                 "every colour and 12 bytes for each distinct colour.\n",
        .Declare = DeclareBuild,
        .Run = RunBuild,
    };
    return command;
}

}  // namespace velmora::cli
