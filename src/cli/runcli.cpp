#include "runcli.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/base/types.h"
#include "cliargs.h"
#include "clicommon.h"
#include "interrupt.h"

namespace velmora::cli {
namespace {

const std::array<const Command*, 14> kCommands = {&kInfoCommand,      &kRenderCommand, &kPaletteCommand, &kScanCommand,
                                                  &kExportCommand,    &kExportAllCommand, &kSheetCommand, &kAnimateCommand,
                                                  &kFramesCommand,    &kBuildCommand,  &kDemoCommand,   &kUnpackCommand,
                                                  &kPackCommand,      &kPatchCommand};

const Command* FindCommand(const std::string& name) {
    for (const Command* command : kCommands)
        if (command->Name == name) return command;
    return nullptr;
}

int UsageFailure(const std::string& where, const std::string& message) {
    PrintError(message);
    const std::string hint = "Try '" + where + " --help' for more information.\n";
    std::fwrite(hint.data(), 1, hint.size(), stderr);
    return kExitUsage;
}

// These only read: a signal ends them at once. Every other command stops on one as
// InterruptAsCancel says, leaving no unfinished file.
bool OnlyReads(const Command& command) { return command.Name == "info" || command.Name == "scan"; }

int RunCommand(const Command& command, const std::vector<std::string>& args) {
    const std::string where = std::string(kToolName) + " " + std::string(command.Name);
    std::optional<InterruptAsCancel> stopOnSignal;
    if (!OnlyReads(command)) stopOnSignal.emplace();
    // After a signal the stop's own error (a cancelled write or export) says nothing new.
    auto report = [](std::string_view text) {
        if (InterruptAsCancel::Signal() == 0) PrintError(text);
    };
    int code = kExitFailure;
    try {
        code = command.Run(args);
    } catch (const UsageError& e) {
        return UsageFailure(where, std::string(command.Name) + ": " + e.what());
    } catch (const Failure& e) {
        report(e.what());
    } catch (const velmora::Error& e) {
        report(e.what());
    } catch (const std::bad_alloc&) {
        report("out of memory");
    } catch (const std::exception& e) {
        report(e.what());
    }
    if (InterruptAsCancel::Signal() == 0) return code;
    PrintError(StoppedLine());
    return kExitFailure;
}

}  // namespace

std::span<const Command* const> AllCommands() { return kCommands; }

std::string ToolHelp() {
    std::string text =
        "Usage: velmora-cli COMMAND [ARGUMENTS]\n"
        "\n"
        "Reads Ultima Online Enhanced Client BIN animation files without the window.\n"
        "\n"
        "Commands:\n";
    // The summaries start two spaces after the longest name.
    std::size_t width = 0;
    for (const Command* command : kCommands) width = std::max(width, command->Name.size());
    for (const Command* command : kCommands) {
        std::string name(command->Name);
        name.resize(width + 2, ' ');
        text += "  " + name + std::string(command->Summary) + "\n";
    }
    text +=
        "\n"
        "Run 'velmora-cli COMMAND --help' for the arguments of a command.\n"
        "Exit status: 0 success, 1 the work failed, 2 the tool was called wrongly.\n";
    return text;
}

int RunCli(const std::vector<std::string>& args) {
    if (args.empty()) return UsageFailure(kToolName, "missing command");
    const std::string& word = args.front();
    if (word == "--help" || word == "-h") {
        PrintOut(ToolHelp());
        return kExitSuccess;
    }
    const Command* command = FindCommand(word);
    if (!command) return UsageFailure(kToolName, "unknown command '" + word + "'");
    const int code = RunCommand(*command, std::vector<std::string>(args.begin() + 1, args.end()));
    if (std::fflush(stdout) != 0 && code == kExitSuccess) {
        PrintError("cannot write to standard output");
        return kExitFailure;
    }
    return code;
}

}  // namespace velmora::cli
