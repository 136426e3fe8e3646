#include "runcli.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/base/outputguard.h"
#include "core/base/types.h"
#include "clicommon.h"
#include "interrupt.h"

namespace velmora::cli {
namespace {

const Command* FindCommand(const std::string& name) {
    for (const Command* command : AllCommands())
        if (command->Name == name) return command;
    return nullptr;
}

// The one place a failure becomes what the tool prints and its exit status: a usage
// mistake names the command (when there is one) and ends with the usage hint, exit
// status 2; any other failure is its text, exit status 1, unless a signal stopped the
// work, whose own line then says what stays.
int FailureExit(const Error& error, const Command* command) {
    if (error.Code() == ErrorCode::Usage) {
        const std::string where = command ? std::string(kToolName) + " " + command->Name : std::string(kToolName);
        PrintError(command ? command->Name + ": " + error.what() : std::string(error.what()));
        const std::string hint = "Try '" + where + " --help' for more information.\n";
        std::fwrite(hint.data(), 1, hint.size(), stderr);
        return kExitUsage;
    }
    if (InterruptAsCancel::Signal() == 0) PrintError(error.what());
    return kExitFailure;
}

// Anything but an Error that the work lets out, as an Error.
Error AsError(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Error(ErrorCode::OutOfMemory, "out of memory");
    } catch (const std::exception& e) {
        return Error(ErrorCode::Internal, e.what());
    }
}

int RunCommand(const Command& command, const std::vector<std::string>& args) {
    // A command that only reads ends at once on a signal; every other one stops as
    // InterruptAsCancel says, leaving no unfinished file.
    std::optional<InterruptAsCancel> stopOnSignal;
    if (!command.OnlyReads) stopOnSignal.emplace();
    // Every file and folder the command makes is checked against what it reads right
    // before it is made, in the core, whichever step of the command makes it.
    std::optional<OutputSession> guardedWrites;
    if (!command.OnlyReads) guardedWrites.emplace();
    int code = kExitFailure;
    try {
        if (const std::optional<Call> call = ReadCall(CommandApp(command), command, args)) {
            // The one output that may be a device or FIFO (-o /dev/null) is the one named.
            for (std::size_t i = 0; i + 1 < args.size() && args[i] != "--"; ++i)
                if (args[i] == "-o" || args[i] == "--output") AllowOutputInPlace(args[i + 1]);
            code = command.Run(*call);
        } else {
            PrintOut(CommandHelp(CommandApp(command), command));
            code = kExitSuccess;
        }
    } catch (...) {
        const Error error = AsError(std::current_exception());
        code = FailureExit(error, &command);
        if (error.Code() == ErrorCode::Usage) return code;
    }
    if (InterruptAsCancel::Signal() == 0) return code;
    // After a signal the stop's own error (a cancelled write or export) said nothing new.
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

CLI::App& Tool() {
    static const std::unique_ptr<CLI::App> tool = [] {
        auto app = std::make_unique<CLI::App>(
            "Reads Ultima Online Enhanced Client BIN animation files without the window.", std::string(kToolName));
        for (const Command* command : AllCommands()) {
            CLI::App* sub = app->add_subcommand(command->Name, command->Summary);
            sub->set_help_flag("-h,--help", "show this help");
            command->Declare(*sub);
        }
        return app;
    }();
    return *tool;
}

CLI::App& CommandApp(const Command& command) { return *Tool().get_subcommand(command.Name); }

std::string ToolHelp() {
    std::string text = "Usage: velmora-cli COMMAND [ARGUMENTS]\n\n" + Tool().get_description() + "\n\nCommands:\n";
    const auto commands = Tool().get_subcommands([](const CLI::App*) { return true; });
    // The summaries start two spaces after the longest name.
    std::size_t width = 0;
    for (const CLI::App* command : commands) width = std::max(width, command->get_name().size());
    for (const CLI::App* command : commands) {
        std::string name = command->get_name();
        name.resize(width + 2, ' ');
        text += "  " + name + command->get_description() + "\n";
    }
    text +=
        "\n"
        "Run 'velmora-cli COMMAND --help' for the arguments of a command.\n"
        "Exit status: 0 success, 1 the work failed, 2 the tool was called wrongly.\n";
    return text;
}

int RunCli(const std::vector<std::string>& args) {
    if (args.empty()) return FailureExit(UsageError("missing command"), nullptr);
    const std::string& word = args.front();
    int code = kExitSuccess;
    if (word == "--help" || word == "-h") {
        PrintOut(ToolHelp());
    } else {
        const Command* command = FindCommand(word);
        if (!command) return FailureExit(UsageError("unknown command '" + word + "'"), nullptr);
        code = RunCommand(*command, std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (std::fflush(stdout) != 0 && code == kExitSuccess) {
        PrintError("cannot write to standard output");
        return kExitFailure;
    }
    return code;
}

}  // namespace velmora::cli
