// Writes velmora-cli's man page and its bash completion from the command entries, the ones
// the tool reads its calls and writes its help with, so neither can drift from the tool.
//   velmora_clidocs man VERSION OUT   the man page (roff)
//   velmora_clidocs bash OUT          the bash completion script
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "core/base/filewrite.h"
#include "core/base/types.h"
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
        page += ".SS " + name + "\n" + Roff(velmora::cli::CommandHelp(*command));
    }
    page += ".SH SEE ALSO\n.BR velmora (1)\n";
    return page;
}

std::string BashCompletion() {
    std::string commands;
    std::string cases;
    for (const Command* command : velmora::cli::AllCommands()) {
        const std::string name(command->Name);
        commands += (commands.empty() ? "" : " ") + name;
        std::string options = "--help";
        std::string paths;   // the options whose value is a path: file names are offered
        std::string others;  // numbers, colours, points: nothing is offered
        std::string chosen;  // the cases of the options whose values are a list: the list is offered
        for (const velmora::cli::Option& option : command->Options) {
            std::string spellings;
            for (const std::string& spelling : {option.Name, option.Alias}) {
                if (spelling.empty()) continue;
                options += " " + spelling;
                spellings += (spellings.empty() ? "" : "|") + spelling;
            }
            if (option.Kind == velmora::cli::ValueKind::Flag) continue;
            if (option.Kind == velmora::cli::ValueKind::Choice) {
                std::string words;
                for (const std::string& word : option.Words) words += (words.empty() ? "" : " ") + word;
                chosen += " " + spellings + ") COMPREPLY=($(compgen -W \"" + words + "\" -- \"$cur\")); return ;;";
                continue;
            }
            std::string& list = option.Kind == velmora::cli::ValueKind::Path ? paths : others;
            list += (list.empty() ? "" : "|") + spellings;
        }
        if (!paths.empty()) chosen += " " + paths + ") _filedir; return ;;";
        if (!others.empty()) chosen += " " + others + ") return ;;";
        cases += "        " + name + ")\n";
        if (!chosen.empty()) cases += "            case $prev in" + chosen + " esac\n";
        cases += "            options=\"" + options + "\" ;;\n";
    }
    return "# bash completion for velmora-cli, made from its command entries\n"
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
