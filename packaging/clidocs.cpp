// Writes velmora-cli's man page and its bash completion by walking its CLI::App, the one
// the tool reads its calls and writes its help with, so neither can drift from the tool.
//   velmora_clidocs man VERSION OUT   the man page (roff)
//   velmora_clidocs bash OUT          the bash completion script
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "core/base/filewrite.h"
#include "core/base/types.h"
#include "commandline.h"
#include "commands.h"
#include "runcli.h"

namespace {

using velmora::cli::Command;

// Help text as roff: shown as it is typed (no filling), with roff's escape and control
// characters made plain.
std::string Roff(std::string_view text) {
    std::string out = ".nf\n";
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    if (!lineStart) out += '\n';
    return out + ".fi\n";
}

std::string ManPage(const std::string& version) {
    std::string page = ".TH VELMORA-CLI 1 \"\" \"Velmora " + version + "\" \"User Commands\"\n";
    page += ".SH NAME\nvelmora\\-cli \\- read, draw and export Ultima Online Enhanced Client animations\n";
    page += ".SH SYNOPSIS\n.B velmora\\-cli\n.I COMMAND\n.RI [ ARGUMENTS ]\n";
    page += ".SH DESCRIPTION\n" + Roff(velmora::cli::ToolHelp());
    page += ".SH COMMANDS\n";
    for (const Command* command : velmora::cli::AllCommands()) {
        std::string name;
        for (const char c : command->Name) name += c == '-' ? std::string("\\-") : std::string(1, c);
        page += ".SS " + name + "\n" + Roff(velmora::cli::CommandHelp(velmora::cli::CommandApp(*command), *command));
    }
    page += ".SH SEE ALSO\n.BR velmora (1)\n";
    return page;
}

// The validator of `option` called `name`, or nothing.
const CLI::Validator* ValidatorNamed(CLI::Option& option, const std::string& name) {
    try {
        return option.get_validator(name);
    } catch (const CLI::OptionNotFound&) {
        return nullptr;
    }
}

std::string BashCompletion() {
    std::string commands;
    std::string cases;
    for (CLI::App* command : velmora::cli::Tool().get_subcommands([](CLI::App*) { return true; })) {
        const std::string& name = command->get_name();
        commands += (commands.empty() ? "" : " ") + name;
        std::string options;
        std::string paths;   // the options whose value is a path: file names are offered
        std::string others;  // numbers, colours, points: nothing is offered
        std::string chosen;  // the cases of the options whose values are a list: the list is offered
        for (CLI::Option* option : command->get_options([](CLI::Option* o) { return !o->get_positional(); })) {
            std::string spellings = velmora::cli::Spellings(*option);
            for (std::size_t at = spellings.find(", "); at != std::string::npos; at = spellings.find(", "))
                spellings.replace(at, 2, "|");
            for (const char c : spellings) options += c == '|' ? ' ' : c;
            options += ' ';
            if (option->get_expected_max() == 0) continue;
            if (const CLI::Validator* choice = ValidatorNamed(*option, velmora::cli::kChoiceValidator)) {
                chosen += " " + spellings + ") COMPREPLY=($(compgen -W \"" + choice->get_description() +
                          "\" -- \"$cur\")); return ;;";
                continue;
            }
            std::string& list = ValidatorNamed(*option, velmora::cli::kPathValidator) ? paths : others;
            list += (list.empty() ? "" : "|") + spellings;
        }
        if (!options.empty()) options.pop_back();
        if (!paths.empty()) chosen += " " + paths + ") _filedir; return ;;";
        if (!others.empty()) chosen += " " + others + ") return ;;";
        cases += "        " + name + ")\n";
        if (!chosen.empty()) cases += "            case $prev in" + chosen + " esac\n";
        cases += "            options=\"" + options + "\" ;;\n";
    }
    return "# bash completion for velmora-cli, made from its command line\n"
           "_velmora_cli() {\n"
           "    local cur prev options\n"
           "    COMPREPLY=()\n"
           "    cur=${COMP_WORDS[COMP_CWORD]}\n"
           "    prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
           "        COMPREPLY=($(compgen -W \"" + commands + " --help\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    case ${COMP_WORDS[1]} in\n" + cases +
           "        *) return ;;\n"
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "    else\n"
           "        _filedir\n"
           "    fi\n"
           "}\n"
           "complete -F _velmora_cli velmora-cli\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    try {
        if (what == "man" && argc == 4) {
            velmora::WriteFileBytes(argv[3], ManPage(argv[2]));
            return 0;
        }
        if (what == "bash" && argc == 3) {
            velmora::WriteFileBytes(argv[2], BashCompletion());
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora_clidocs: %s\n", e.what());
        return 1;
    }
    std::fputs("usage: velmora_clidocs man VERSION OUT | bash OUT\n", stderr);
    return 2;
}
