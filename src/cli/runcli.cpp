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
#include "call.h"
#include "cliargs.h"
#include "clicommon.h"
#include "interrupt.h"

namespace velmora::cli {
namespace {

const Command* FindCommand(const std::string& name) {
    for (const Command* command : AllCommands())
        if (command->Name == name) return command;
    return nullptr;
}

int UsageFailure(const std::string& where, const std::string& message) {
    PrintError(message);
    const std::string hint = "Try '" + where + " --help' for more information.\n";
    std::fwrite(hint.data(), 1, hint.size(), stderr);
    return kExitUsage;
}

int RunCommand(const Command& command, const std::vector<std::string>& args) {
    const std::string where = std::string(kToolName) + " " + command.Name;
    // A command that only reads ends at once on a signal; every other one stops as
    // InterruptAsCancel says, leaving no unfinished file.
    std::optional<InterruptAsCancel> stopOnSignal;
    if (!command.OnlyReads) stopOnSignal.emplace();
    // After a signal the stop's own error (a cancelled write or export) says nothing new.
    auto report = [](std::string_view text) {
        if (InterruptAsCancel::Signal() == 0) PrintError(text);
    };
    int code = kExitFailure;
    try {
        if (const std::optional<Call> call = ReadCall(command, args)) {
            code = command.Run(*call);
        } else {
            PrintOut(CommandHelp(command));
            code = kExitSuccess;
        }
    } catch (const UsageError& e) {
        return UsageFailure(where, command.Name + ": " + e.what());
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

std::span<const Command* const> AllCommands() {
    static const std::array<const Command*, 14> commands = {
        &InfoCommand(),   &RenderCommand(), &PaletteCommand(), &ScanCommand(),   &ExportCommand(),
        &ExportAllCommand(), &SheetCommand(), &AnimateCommand(), &FramesCommand(), &BuildCommand(),
        &DemoCommand(),   &UnpackCommand(), &PackCommand(),    &PatchCommand()};
    return commands;
}

int RunCli(const std::vector<std::string>& args) {
    if (args.empty()) return UsageFailure(kToolName, "missing command");
    const std::string& word = args.front();
    int code = kExitSuccess;
    if (word == "--help" || word == "-h") {
        PrintOut(ToolHelp());
    } else {
        const Command* command = FindCommand(word);
        if (!command) return UsageFailure(kToolName, "unknown command '" + word + "'");
        code = RunCommand(*command, std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (std::fflush(stdout) != 0 && code == kExitSuccess) {
        PrintError("cannot write to standard output");
        return kExitFailure;
    }
    return code;
}

}  // namespace velmora::cli
