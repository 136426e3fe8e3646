/*
 * Holds one table that pairs each command's name with the options it takes, and a lookup by name.
 * Specs that several commands share are constants, and two helpers add the common groups to a
 * command's own options. The table is built on the first call and lives until the program ends, so
 * the spans handed out stay valid.
 */
#include "optiontables.h"

#include <stdexcept>
#include <string>

#include "clicommon.h"

namespace velmora::cli {

namespace {

const OptionSpec kOutput{"-o", true, "--output"};
const OptionSpec kBody{kBodyOption, true, ""};
const OptionSpec kAction{kActionOption, true, ""};
const OptionSpec kBlend{"--blend", true, ""};
const OptionSpec kNormalColour{"--normal-color", true, ""};
const OptionSpec kScrollBarColour{"--scrollbar-color", true, ""};

// The action commands: their own options, then --body and --action, then the render options.
std::vector<OptionSpec> ActionCommand(std::vector<OptionSpec> own) {
    // Appends to the caller's list, so the command's own options keep the front: "sheet" has four
    // of its own and ends up with nine.
    own.insert(own.end(), {kBody, kAction, kBlend, kNormalColour, kScrollBarColour});
    return own;
}

// export and export-all.
std::vector<OptionSpec> FolderExport(std::vector<OptionSpec> more) {
    // Here the shared options come first and `more` follows: "export" gets these seven,
    // "export-all" nine.
    std::vector<OptionSpec> options = {kOutput,          {"--mulpatcher", false, ""}, {"--bmp", false, ""},
                                       {"--type", true, ""}, kBlend, kNormalColour, kScrollBarColour};
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

}  // namespace

// A command without options still needs its entry: "scan" yields an empty span, while a name that
// is not listed makes OptionsOf throw.
const std::vector<CommandOptions>& AllCommandOptions() {
    static const std::vector<CommandOptions> table = {
        {"info", {{"--frame", true, ""}, kBody, kAction}},
        {"render", {kBody, kAction, kOutput, {"--canvas", false, ""}, kBlend, kNormalColour, kScrollBarColour}},
        {"palette", {{"--format", true, ""}, kOutput, kBody, kAction}},
        {"scan", {}},
        {"export", FolderExport({})},
        {"export-all", FolderExport({{"-j", true, "--jobs"}, kBody})},
        {"sheet", ActionCommand({kOutput, {"--json", true, ""}, {"--direction", true, ""}, {"--spacing", true, ""}})},
        {"animate", ActionCommand({kOutput, {"--direction", true, ""}, {"--fps", true, ""}, {"--zoom", true, ""}})},
        {"frames", ActionCommand({kOutput, {"--direction", true, ""}})},
        {"demo", {{"--uop", false, ""}}},
        {"unpack", {kOutput}},
        {"pack", {kOutput, {"--zlib", false, ""}}},
        {"build", {kOutput, {"--anchor", true, ""}, {"--edges", false, ""}, {"--dither", false, ""},
                   {"--allow-partial-directions", false, ""}}},
        {"patch", {{"--with", true, ""}, kOutput}},
    };
    return table;
}

std::span<const OptionSpec> OptionsOf(std::string_view command) {
    // `entry` has to be a reference: the returned span points into the table's own vector, and a
    // copy would be gone on return.
    for (const CommandOptions& entry : AllCommandOptions())
        if (entry.Command == command) return entry.Options;
    throw std::logic_error("no option table for the command " + std::string(command));
}

}  // namespace velmora::cli
