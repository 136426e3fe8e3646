// export-all: every body of a library, as 'export' writes one, on several threads.
#include <array>
#include <cstdio>
#include <string>
#include <filesystem>
#include <thread>

#include "core/export/libraryexport.h"
#include "core/base/nametext.h"
#include "core/base/outputguard.h"
#include "core/library/animationsource.h"
#include "core/library/libraryinputs.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"
#include "optiontables.h"
#include "exportoptions.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

const std::array<std::string, 1> kPositionals = {"ROOT"};

// More threads than this only wait on the disk and hold memory.
constexpr std::int32_t kMaxJobs = 256;

struct ExportAllCall {
    std::string Root;
    BodyExportRequest Request;
    std::size_t Jobs = 1;
};

// Every mistake in the call is found before anything is read or written.
ExportAllCall ReadCall(const ParsedArgs& parsed) {
    RequirePositionals(parsed, kPositionals);
    ExportAllCall call;
    call.Root = parsed.Positionals[0];
    call.Request = RequestOf(ReadExportChoice(parsed));
    const unsigned hardware = std::thread::hardware_concurrency();
    call.Jobs = hardware > 0 ? hardware : 1;
    if (auto jobs = parsed.Value("-j")) {
        const std::int32_t n = ParseInteger(*jobs);
        if (n < 1 || n > kMaxJobs) throw UsageError("-j takes 1 to " + std::to_string(kMaxJobs) + " threads");
        call.Jobs = std::size_t(n);
    }
    return call;
}

// Bodies, frames, rate and time left.
void ShowProgress(TerminalProgressLine& line, const LibraryExportProgress& p) {
    if (!line.Shown()) return;
    const double seconds = line.ElapsedSeconds();
    const double rate = seconds > 0 ? double(p.FramesDone) / seconds : 0;
    // Bodies differ in size, so time left goes by the share of bodies done, refined
    // by the frames of the bodies under way.
    const double done = p.BodiesTotal ? double(p.BodiesDone) / double(p.BodiesTotal) : 1;
    const long left = done > 0 && done < 1 ? long(seconds / done * (1 - done)) : 0;
    char text[200];
    std::snprintf(text, sizeof text, "%s bodies %zu/%zu  frames %lld  %.0f frames/s  %s%ld:%02ld left\033[K",
                  ProgressBarCells(int(done * kProgressBarCells)).c_str(), p.BodiesDone, p.BodiesTotal,
                  static_cast<long long>(p.FramesDone), rate, p.BodiesDone ? "" : "~", left / 60, left % 60);
    line.Draw(text);
}

int RunExportAll(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, OptionsOf("export-all"));
    if (parsed.Help) {
        PrintOut(kExportAllCommand.Help);
        return kExitSuccess;
    }
    ExportAllCall call = ReadCall(parsed);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::status(call.Root, ec))) throw Failure(call.Root + ": no such folder");

    const std::unique_ptr<AnimationSource> source = OpenAnimationSource(call.Root);
    // Refused once here rather than once for every body: an output folder in the library.
    try {
        OutputGuard guard;
        GuardLibraryInputs(*source, guard);
        guard.CheckFolder(call.Request.OutputRoot, "Cannot export into");
    } catch (const Error& e) {
        throw Failure(e.what());
    }
    AnimIndex index;
    const ScanResult scan = source->Scan(index);
    // A scan that stopped leaves the bodies met so far, as "Load directory" does; they
    // are exported and the stop is reported, so the exit status shows the library is incomplete.
    if (!scan.Completed) {
        if (scan.Roots.empty()) throw Failure(scan.Text());
        PrintError(call.Root + ": the scan stopped (" + scan.Text() + "); exporting the " +
                   std::to_string(scan.Roots.size()) + " bodies found before");
    }
    std::vector<std::string> bodies;
    if (auto asked = parsed.Value(kBodyOption))
        bodies.push_back(BodyOfLibrary(scan, call.Root, *asked));
    else
        for (const TreeNode& body : scan.Roots) bodies.push_back(body.Text);
    call.Request.Source = source.get();
    call.Request.Index = &index;

    TerminalProgressLine bar;
    LibraryExportObserver observer;
    observer.Cancel = InterruptAsCancel::Flag();
    observer.Progress = [&bar](const LibraryExportProgress& p) { ShowProgress(bar, p); };
    observer.BodyDone = [&](std::size_t, const BodyExportResult& result) {
        bar.Clear();
        std::string block;
        for (const std::string& line : result.Log) block += EscapeControlCharacters(line) + "\n";
        PrintOut(block);
        std::fflush(stdout);
        for (const std::string& note : result.Notes) PrintError("note: " + note);
        if (result.Outcome == ExportOutcome::Failed) PrintError(result.ErrorText);
    };
    const LibraryExportSummary summary = [&] {
        const InterruptAsCancel interruptStopsTheExport;
        return ExportLibrary(call.Request, bodies, call.Jobs, observer);
    }();
    bar.Clear();

    if (summary.Cancelled > 0) PrintError("export cancelled; " + std::to_string(summary.Progress.BodiesDone - summary.Cancelled - summary.Failed) + " of " + std::to_string(bodies.size()) + " bodies completed");
    if (summary.Failed > 0)
        PrintError(std::to_string(summary.Failed) + " of " + std::to_string(bodies.size()) +
                   (bodies.size() == 1 ? " body" : " bodies") + " failed");
    return summary.Failed > 0 || summary.Cancelled > 0 || !scan.Completed ? kExitFailure : kExitSuccess;
}

}  // namespace

// The help text; the lists of types and render options come from the core's tables.
const std::string kExportAllHelp = std::string(
    "Usage: velmora-cli export-all ROOT (--mulpatcher [--type ") + AnimationTypeList("|", "|") + "] | --bmp)\n" + std::string(
    "                              [--blend MODE] [--normal-color N]\n"
    "                              [--scrollbar-color RRGGBB] -o OUTDIR [-j N] [--body B]\n"
    "\n"
    "Scans the library ROOT (extracted files or AnimationFrame*.uop archives) and exports\n"
    "every body of its tree into OUTDIR/<body folder>, each with exactly the files\n"
    "'velmora-cli export ROOT BODY' writes for it. N bodies are exported at a time on\n"
    "worker threads (default: the machine's hardware threads).\n"
    "\n"
    "Standard output holds each body's log lines as one block, bodies in tree order;\n"
    "notes and errors of a body go to standard error after its block. A body that fails\n"
    "stops on its error (which names the file) and the others go on. On a terminal,\n"
    "standard error shows a progress line; Ctrl-C stops every body between two frames.\n"
    "\n"
    "Options:\n"
    "  -o OUTDIR               the folder the bodies' export folders are made in\n"
    "  -j N                    bodies exported at a time, 1 to 256\n"
    "  --body B                export only body B of the tree (100, 0100 and 000100 are\n"
    "                          one body); an error when the library holds no such body\n"
    "  --mulpatcher            write the MulPatcher folders\n"
    "  --type TYPE             ") + AnimationTypeList(", ", " or ", true) + "; for --mulpatcher\n" + std::string(
    "  --bmp                   write the plain BMP frames\n")
    + RenderOptionsHelp()
    + "  --help                  show this help\n"
      "\n"
      "Exit status: 0 when every body was exported, 1 when any body failed or the export\n"
      "was interrupted, 2 when the tool was called wrongly.\n";

const Command kExportAllCommand = {
    "export-all",
    "export every body of a library, several bodies at a time",
    kExportAllHelp,
    RunExportAll,
};

}  // namespace velmora::cli
