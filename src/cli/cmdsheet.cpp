// sheet: the frames of an action on one PNG, a row per direction, with a JSON
// description of every frame's place beside it.
#include <filesystem>

#include "core/base/filewrite.h"
#include "core/export/actionsheet.h"
#include "actionoptions.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

// Declared and read through one constant. Call::Has answers false for a spelling the App does not
// know, so a literal mistyped at one of the two places would look like an option that was not
// given.
constexpr const char* kJson = "--json";
// AddDirection is handed no name, so this spelling has to match the one it declares.
constexpr const char* kDirection = "--direction";
constexpr const char* kSpacing = "--spacing";

void DeclareSheet(CLI::App& app) {
    AddPositional(app, "INPUT");
    AddOutputFile(app, "OUT.png", {".png"}, "the sheet to write", "the sheet '{value}' must end in .png");
    AddExtension(app, kJson, "OUT.json", {".json"}, "the description to write (default: OUT.json beside OUT.png)",
                 "the description '{value}' must end in .json");
    AddDirection(app, true, SheetOptions{}.Direction, "all (default) or one direction 0..4");
    // The limit and the default come from the core's own structures, and AddBounded writes the
    // same numbers into the help that it checks the value against.
    AddBounded(app, kSpacing, "N", 0, ActionLimits{}.MaxSpacing, SheetOptions{}.Spacing,
               "transparent pixels between cells, {default} (default) to {high}");
    AddLibraryInput(app, LibraryInputRows::Joined);
    AddRenderOptions(app);
}

int RunSheet(const Call& call) {
    const std::string& file = call.Word(0);
    const std::string output = call.Get<OutputFile>(kOutputOption).Path;
    // Only the last extension is swapped: out/walk.png gives out/walk.json, and a.b.png gives
    // a.b.json.
    const std::string json = call.Has(kJson) ? call.Get<OutputFile>(kJson).Path
                                             : std::filesystem::path(output).replace_extension(".json").string();
    SheetOptions sheet;
    sheet.Direction = call.Get<std::int32_t>(kDirection);
    sheet.Spacing = call.Get<std::int32_t>(kSpacing);
    const RenderSettings settings = RenderSettingsOf(call);

    // The JSON path goes in even when it was derived above, since the user may never have typed
    // it.
    GuardOutputs(call, file, {output, json});
    const ActionInput input = LoadActionInput(call, file);
    // Everything about the input is checked before the first file is written.
    RunOnInput(input.Name, [&] { PlanSpriteSheet(input.Anim, sheet); });
    // Folders come after the plan, so an action that PlanSpriteSheet refuses leaves no new folder
    // behind.
    CreateFolderOf(output);  // made when missing, as the frames' folder is
    // With --json the description may lie in another folder than the sheet, so its folder is made
    // on its own.
    CreateFolderOf(json);
    // Takes the same `sheet` options the plan was checked with; changing them between the two
    // calls would make that check worthless.
    DrawAndWriteSpriteSheet(input.Anim, sheet, settings, input.Origin, output, json, input.Name, {},
                            InterruptAsCancel::StopOnSignal(), kPngCompression, InterruptAsCancel::StopWrites());
    return kExitSuccess;
}

}  // namespace

// The entry is built on the first call and lives until the program ends, so callers may keep its
// address. OnlyReads keeps its default false because the command writes files, and
// BodyAndActionGoTogether runs after the values are read but before RunSheet.
const Command& SheetCommand() {
    static const Command command = {
        .Name = "sheet",
        .Summary = "write an action's frames as one PNG sprite sheet with a JSON description",
        .Usage = {"INPUT -o OUT.png [--json OUT.json] [--direction all|0..4]",
                  "[--spacing N] [--body B --action A] [--blend MODE]", "[--normal-color N] [--scrollbar-color RRGGBB]"},
        .About = "Draws the frames of the BIN file INPUT as the window draws them and lays them\n"
                 "out on one PNG (straight alpha), a row per direction; the directions are the\n"
                 "five equal parts of the frames, and frames past them, if any, get a last row of\n"
                 "their own. Every cell is the same size: the animation's canvas when every frame\n"
                 "fits it, else the smallest box holding every frame, so the creature stands still\n"
                 "from cell to cell. The JSON names the source, the cell size and, for every\n"
                 "frame, its direction, its index in the direction and in the file, its rectangle\n"
                 "on the sheet and its anchor (the point of the cell where the animation's origin\n"
                 "lies). The folders of OUT.png and OUT.json are made when missing.\n",
        .Declare = DeclareSheet,
        .After = {BodyAndActionGoTogether},
        .Run = RunSheet,
    };
    return command;
}

}  // namespace velmora::cli
