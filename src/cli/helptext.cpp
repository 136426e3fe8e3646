// The help of each command, written out from its entry and the options of its App.
#include <algorithm>
#include <string>

#include "commandline.h"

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

// "-o, --output OUT", "--canvas".
std::string Label(const CLI::Option& option) {
    const std::string value = option.get_expected_max() == 0 ? "" : " " + option.get_option_text();
    return Spellings(option) + value;
}

}  // namespace

std::string Spellings(const CLI::Option& option) {
    std::string names;
    for (const std::string& name : option.get_snames()) names += (names.empty() ? "-" : ", -") + name;
    for (const std::string& name : option.get_lnames()) names += (names.empty() ? "--" : ", --") + name;
    return names;
}

std::string CommandHelp(const CLI::App& app, const Command& command) {
    const std::string lead = "Usage: velmora-cli " + command.Name + " ";
    std::string text;
    for (std::size_t i = 0; i < command.Usage.size(); ++i)
        text += (i == 0 ? lead : std::string(lead.size(), ' ')) + command.Usage[i] + "\n";
    text += "\n" + command.About + "\nOptions:\n";
    // The options' texts start two spaces after the longest label.
    const auto options = app.get_options([](const CLI::Option* option) {
        return !option->get_positional() && !option->get_description().empty();
    });
    std::size_t column = 0;
    for (const CLI::Option* option : options) column = std::max(column, Label(*option).size() + 4);
    for (const CLI::Option* option : options) {
        if (option != app.get_help_ptr()) text += HelpRow(Label(*option), option->get_description(), column);
    }
    text += HelpRow(Label(*app.get_help_ptr()), app.get_help_ptr()->get_description(), column);
    return text + command.Epilogue;
}

}  // namespace velmora::cli
