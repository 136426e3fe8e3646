// The tool's help and each command's, written out from the command entries.
#include <algorithm>
#include <string>

#include "commands.h"
#include "runcli.h"

namespace velmora::cli {

namespace {

// "  LABEL    text", the text at `column`, two spaces after a label too long for it; the
// text's further lines start at `column` too.
std::string HelpRow(const std::string& label, const std::string& text, std::size_t column) {
    std::string row = "  " + label;
    row.resize(std::max(row.size() + 2, column), ' ');
    for (const char c : text) {
        row += c;
        if (c == '\n') row.append(column, ' ');
    }
    return row + "\n";
}

}  // namespace

std::string CommandHelp(const Command& command) {
    const std::string lead = "Usage: velmora-cli " + command.Name + " ";
    std::string text;
    for (std::size_t i = 0; i < command.Usage.size(); ++i)
        text += (i == 0 ? lead : std::string(lead.size(), ' ')) + command.Usage[i] + "\n";
    text += "\n" + command.About + "\nOptions:\n";
    for (const Option& option : command.Options) {
        if (option.Help.empty()) continue;
        const std::string label =
            !option.Label.empty() ? option.Label : option.Name + (option.TakesValue() ? " " + option.ValueName : "");
        text += HelpRow(label, option.Help, command.HelpColumn);
    }
    text += HelpRow("--help", "show this help", command.HelpColumn);
    return text + command.Epilogue;
}

std::string ToolHelp() {
    std::string text =
        "Usage: velmora-cli COMMAND [ARGUMENTS]\n"
        "\n"
        "Reads Ultima Online Enhanced Client BIN animation files without the window.\n"
        "\n"
        "Commands:\n";
    // The summaries start two spaces after the longest name.
    std::size_t width = 0;
    for (const Command* command : AllCommands()) width = std::max(width, command->Name.size());
    for (const Command* command : AllCommands()) {
        std::string name = command->Name;
        name.resize(width + 2, ' ');
        text += "  " + name + command->Summary + "\n";
    }
    text +=
        "\n"
        "Run 'velmora-cli COMMAND --help' for the arguments of a command.\n"
        "Exit status: 0 success, 1 the work failed, 2 the tool was called wrongly.\n";
    return text;
}

}  // namespace velmora::cli
