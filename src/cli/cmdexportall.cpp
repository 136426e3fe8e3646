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
#include "clicommon.h"
#include "commands.h"
#include "exportoptions.h"
#include "interrupt.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

// More threads than this only wait on the disk and hold memory.
constexpr std::int32_t kMaxJobs = 256;

constexpr const char* kJobs = "-j";
constexpr const char* kBody = "--body";

void DeclareExportAll(CLI::App& app) {
    AddPositional(app, "ROOT");
    AddExportOptions(
        app, "the folder the bodies' export folders are made in",
        [](CLI::App& after) {
            AddBounded(after, "-j,--jobs", "N", 1, kMaxJobs, std::nullopt, "bodies exported at a time, {low} to {high}",
                       "{name} takes {low} to {high} threads");
            AddText(after, kBody, "B", "export only body B of the tree (100, 0100 and 000100 are\n"
                                       "one body); an error when the library holds no such body");
        },
        "write the MulPatcher folders");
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

int RunExportAll(const Call& call) {
    const std::string& root = call.Word(0);
    BodyExportRequest request = RequestOf(ExportChoiceOf(call));
    const unsigned hardware = std::thread::hardware_concurrency();
    const std::int32_t threads = hardware > 0 ? std::int32_t(hardware) : 1;
    const std::size_t jobs = std::size_t(call.Find<std::int32_t>(kJobs).value_or(threads));
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::status(root, ec))) throw Error(ErrorCode::Missing, root + ": no such folder", root);

    const std::unique_ptr<AnimationSource> source = OpenAnimationSource(root);
    // Refused once here rather than once for every body: an output folder in the library.
    OutputGuard guard;
    GuardLibraryInputs(*source, guard);
    guard.CheckFolder(request.OutputRoot, "Cannot export into");
    AnimIndex index;
    const ScanResult scan = source->Scan(index);
    // A scan that stopped leaves the bodies met so far, as "Load directory" does; they
    // are exported and the stop is reported, so the exit status shows the library is incomplete.
    if (!scan.Completed) {
        if (scan.Roots.empty()) throw scan.Failure.value_or(Error(ErrorCode::Internal, scan.Text()));
        PrintError(root + ": the scan stopped (" + scan.Text() + "); exporting the " +
                   std::to_string(scan.Roots.size()) + " bodies found before");
    }
    std::vector<std::string> bodies;
    if (auto asked = call.Find<std::string>(kBody))
        bodies.push_back(BodyOfLibrary(scan, root, *asked));
    else
        for (const TreeNode& body : scan.Roots) bodies.push_back(body.Text);
    // Every body's folder before the first is written: a link planted at one of them
    // would otherwise stop the export half done.
    for (const std::string& body : bodies)
        CheckOutputFolder(std::filesystem::path(request.OutputRoot) / body, "Cannot export into");
    request.Source = source.get();
    request.Index = &index;
    request.Write = InterruptAsCancel::StopWrites();

    TerminalProgressLine bar;
    // The bodies finished come one at a time before the progress that counts them.
    LibraryExportProgress shown{0, bodies.size(), 0, 0};
    WorkObserver observer;
    observer.Stop = InterruptAsCancel::StopToken();
    observer.Progress = [&](const WorkProgress& p) {
        shown.FramesDone = p.Done;
        ShowProgress(bar, shown);
    };
    std::size_t completed = 0;
    const BodyDoneSink bodyDone = [&](std::size_t, const BodyExportResult& result) {
        ++shown.BodiesDone;
        completed += result.Outcome == ExportOutcome::Done;
        bar.Clear();
        std::string block;
        for (const std::string& line : result.Log) block += EscapeControlCharacters(line) + "\n";
        PrintOut(block);
        std::fflush(stdout);
        for (const std::string& note : result.Notes) PrintError("note: " + note);
        if (result.Outcome == ExportOutcome::Failed) PrintError(result.Failure->what());
    };
    const LibraryExportSummary summary = [&] {
        const InterruptAsCancel interruptStopsTheExport;
        return ExportLibrary(request, bodies, jobs, observer, bodyDone);
    }();
    bar.Clear();

    if (summary.Cancelled) PrintError("export cancelled; " + std::to_string(completed) + " of " + std::to_string(bodies.size()) + " bodies completed");
    if (summary.Failed > 0)
        PrintError(std::to_string(summary.Failed) + " of " + std::to_string(bodies.size()) +
                   (bodies.size() == 1 ? " body" : " bodies") + " failed");
    return summary.Failed > 0 || summary.Cancelled || !scan.Completed ? kExitFailure : kExitSuccess;
}

}  // namespace

const Command& ExportAllCommand() {
    static const Command command = {
        .Name = "export-all",
        .Summary = "export every body of a library, several bodies at a time",
        .Usage = {"ROOT (--mulpatcher [--type " + AnimationTypeList("|", "|") + "] | --bmp)",
                  "[--blend MODE] [--normal-color N]", "[--scrollbar-color RRGGBB] -o OUTDIR [-j N] [--body B]"},
        .About = "Scans the library ROOT (extracted files or AnimationFrame*.uop archives) and exports\n"
                 "every body of its tree into OUTDIR/<body folder>, each with exactly the files\n"
                 "'velmora-cli export ROOT BODY' writes for it. N bodies are exported at a time on\n"
                 "worker threads (default: the machine's hardware threads).\n"
                 "\n"
                 "Standard output holds each body's log lines as one block, bodies in tree order;\n"
                 "notes and errors of a body go to standard error after its block. A body that fails\n"
                 "stops on its error (which names the file) and the others go on. On a terminal,\n"
                 "standard error shows a progress line; Ctrl-C stops every body between two frames.\n",
        .Declare = DeclareExportAll,
        .Epilogue = "\n"
                    "Exit status: 0 when every body was exported, 1 when any body failed or the export\n"
                    "was interrupted, 2 when the tool was called wrongly.\n",
        .Before = {OneKindOfExport},
        .After = {OutputFolderNamed},
        .Run = RunExportAll,
    };
    return command;
}

}  // namespace velmora::cli
