// sheet: the frames of an action on one PNG, a row per direction, with a JSON
// description of every frame's place beside it.
#include <filesystem>

#include "core/export/actionsheet.h"
#include "actionoptions.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"
#include "optiontables.h"

namespace velmora::cli {

namespace {

const std::array<std::string, 1> kPositionals = {"INPUT"};

struct SheetRequest {
    std::string File;
    std::string Output;
    std::string Json;
    SheetOptions Sheet;
    RenderSettings Settings;
};

SheetRequest ReadRequest(const ParsedArgs& parsed) {
    RequirePositionals(parsed, kPositionals);
    SheetRequest request;
    request.File = parsed.Positionals[0];
    request.Output = RequireValue(parsed, "-o");
    if (!HasExtension(request.Output, ".png")) throw UsageError("the sheet '" + request.Output + "' must end in .png");
    request.Json = parsed.Value("--json").value_or(std::filesystem::path(request.Output).replace_extension(".json").string());
    if (!HasExtension(request.Json, ".json"))
        throw UsageError("the description '" + request.Json + "' must end in .json");
    if (auto direction = parsed.Value("--direction")) request.Sheet.Direction = ParseDirection(*direction, true);
    if (auto spacing = parsed.Value("--spacing"))
        request.Sheet.Spacing = ParseBoundedInteger("--spacing", *spacing, 0, ActionLimits{}.MaxSpacing);
    request.Settings = ReadRenderSettings(parsed);
    return request;
}

int RunSheet(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, OptionsOf("sheet"));
    if (parsed.Help) {
        PrintOut(kSheetCommand.Help);
        return kExitSuccess;
    }
    const SheetRequest request = ReadRequest(parsed);
    GuardOutputs(parsed, request.File, {request.Output, request.Json});
    const ActionInput input = LoadActionInput(parsed, request.File);
    // Everything about the input is checked before the first file is written.
    RunOnInput(input.Name, [&] { PlanSpriteSheet(input.Anim, request.Sheet); });
    DrawAndWriteSpriteSheet(input.Anim, request.Sheet, request.Settings, input.Origin, request.Output, request.Json,
                            input.Name, {}, InterruptAsCancel::StopOnSignal());
    return kExitSuccess;
}

}  // namespace

// The help text; the render options' lines come from the render settings themselves.
const std::string kSheetHelp = std::string(
    "Usage: velmora-cli sheet INPUT -o OUT.png [--json OUT.json] [--direction all|0..4]\n"
    "                         [--spacing N] [--body B --action A] [--blend MODE]\n"
    "                         [--normal-color N] [--scrollbar-color RRGGBB]\n"
    "\n"
    "Draws the frames of the BIN file INPUT as the window draws them and lays them\n"
    "out on one PNG (straight alpha), a row per direction; the directions are the\n"
    "five equal parts of the frames, and frames past them, if any, get a last row of\n"
    "their own. Every cell is the same size: the animation's canvas when every frame\n"
    "fits it, else the smallest box holding every frame, so the creature stands still\n"
    "from cell to cell. The JSON names the source, the cell size and, for every\n"
    "frame, its direction, its index in the direction and in the file, its rectangle\n"
    "on the sheet and its anchor (the point of the cell where the animation's origin\n"
    "lies).\n"
    "\n"
    "Options:\n"
    "  -o OUT.png              the sheet to write\n"
    "  --json OUT.json         the description to write (default: OUT.json beside OUT.png)\n"
    "  --direction D           all (default) or one direction 0..4\n"
    "  --spacing N             transparent pixels between cells, 0 (default) to 1024\n"
    VELMORA_LIBRARY_INPUT_HELP)
    + RenderOptionsHelp()
    + "  --help                  show this help\n";

const Command kSheetCommand = {
    "sheet",
    "write an action's frames as one PNG sprite sheet with a JSON description",
    kSheetHelp,
    RunSheet,
};

}  // namespace velmora::cli
