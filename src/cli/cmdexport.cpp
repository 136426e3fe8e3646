// export: one body of a library as the MulPatcher folder or as plain BMP frames, the
// same files the window's two folder exports write.
#include <array>
#include <cstdio>
#include <string>
#include <filesystem>

#include "core/base/nametext.h"
#include "core/export/bodyexport.h"
#include "core/library/animationsource.h"
#include "clicommon.h"
#include "commands.h"
#include "exportoptions.h"
#include "interrupt.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

// Carries out the export of one body in stages: the library scan fills an index, a request ties
// that index and its source to the chosen body and options, and ExportBody does the work while
// reporting through an observer. The request holds plain pointers to locals of RunExport and the
// observer a reference to its progress bar, so those locals must outlive the export call. Log
// lines go to standard output as they arrive, while notes and errors wait until the export has
// returned. The command description at the end names RunExport as its handler.
void CheckRoot(const std::string& root) {
    std::error_code ec;
    // The error_code overload keeps status from throwing on a file system error. Only existence is
    // tested, so a plain file passes here too and is left to OpenAnimationSource.
    if (!std::filesystem::exists(std::filesystem::status(root, ec))) throw Error(ErrorCode::Missing, root + ": no such folder", root);
}

// actions a/b (the export's item), frames x/y and the time taken, redrawn at most ten
// times a second.
void ShowProgress(TerminalProgressLine& line, const WorkProgress& p) {
    // The argument is true once Done has reached Total, which tells the line that this is the
    // final update.
    if (!line.Shown() || !line.DueForRedraw(p.Done == p.Total)) return;
    // Multiplying before dividing keeps the integer result from staying 0 until the end: 30 of 120
    // frames fill a quarter of the cells. A Total of 0 counts as a full bar and avoids a division
    // by zero.
    const int filled = p.Total > 0 ? int(p.Done * kProgressBarCells / p.Total) : kProgressBarCells;
    const long seconds = long(line.ElapsedSeconds());
    char text[160];
    // The size limit cuts an overlong item name instead of overrunning the buffer. The time is
    // minutes and two-digit seconds, so 125 seconds appear as 2:05.
    std::snprintf(text, sizeof text, "%s %s  frames %lld/%lld  %ld:%02ld", ProgressBarCells(filled).c_str(),
                  p.What.c_str(), static_cast<long long>(p.Done), static_cast<long long>(p.Total), seconds / 60,
                  seconds % 60);
    line.Draw(text);
}

int RunExport(const Call& call) {
    const std::string& root = call.Word(0);
    const std::string& body = call.Word(1);
    CheckRoot(root);

    // As "Load directory": a scan stopped by a file name keeps the cells it set, and its
    // own log lines are not part of the export's output.
    const std::unique_ptr<AnimationSource> source = OpenAnimationSource(root);
    AnimIndex index;
    const ScanResult scan = source->Scan(index);

    BodyExportRequest request = RequestOf(ExportChoiceOf(call));
    request.Source = source.get();
    request.Index = &index;
    // Needs the finished scan, because the body typed by the user is looked up in its result; the
    // name found there, not the typed spelling, goes into the request.
    request.BodyName = BodyOfLibrary(scan, root, body);
    request.Write = InterruptAsCancel::StopWrites();

    TerminalProgressLine bar;
    WorkObserver observer;
    // Control characters are escaped before the line end is added, so a file name inside a log
    // line cannot break it in two while the line's own end stays intact.
    observer.Log = [](const std::string& line) {
        std::string text = EscapeControlCharacters(line) + "\n";
        PrintOut(text);
    };
    observer.Progress = [&bar](const WorkProgress& p) { ShowProgress(bar, p); };
    observer.Stop = InterruptAsCancel::StopToken();
    // The lambda limits the interrupt object's lifetime to the ExportBody call and still lets the
    // result be a const.
    const BodyExportResult result = [&] {
        const InterruptAsCancel interruptStopsTheExport;
        return ExportBody(request, observer);
    }();
    // The bar goes first, so that the messages below do not land on the line it occupies.
    bar.Clear();

    // Pushes out the buffered log lines before the notes, which keeps the order right when both
    // streams lead to the same place.
    std::fflush(stdout);
    for (const std::string& note : result.Notes) PrintError("note: " + note);
    // Cancelled counts as a failure for the exit status. Failed leaves the switch for the shared
    // lines below, which dereference Failure, so ExportBody has to set it with that outcome.
    switch (result.Outcome) {
        case ExportOutcome::Done:
            return kExitSuccess;
        case ExportOutcome::Cancelled:
            PrintError("export of body " + body + " cancelled; " + std::to_string(result.Progress.FramesDone) +
                       " of " + std::to_string(result.Progress.FramesTotal) + " pictures written");
            return kExitFailure;
        case ExportOutcome::Failed:
            break;
    }
    PrintError(result.Failure->what());
    return kExitFailure;
}

}  // namespace

const Command& ExportCommand() {
    static const Command command = {
        .Name = "export",
        .Summary = "export one body as a MulPatcher folder or as plain BMP frames",
        .Usage = {"ROOT BODY (--mulpatcher [--type " + AnimationTypeList("|", "|") + "] | --bmp)",
                  "[--blend MODE] [--normal-color N] [--scrollbar-color RRGGBB]", "-o OUTDIR"},
        .About = "Scans the library ROOT as \"Load directory\" does, then exports body BODY (a body the\n"
                 "library holds: 400, 0400 and 000400 are one body) into OUTDIR/<body folder>, named\n"
                 "as the tree shows it (such as 000400), as the window's two folder exports do:\n"
                 "  --mulpatcher  the classic action layout for MulPatcher: <slot>_<k>.bmp per frame,\n"
                 "                palette_<slot>.txt per direction and liste.txt; the library's actions\n"
                 "                are remapped onto the classic ones of the animation type\n"
                 "  --bmp         every action 0 to 99 as <slot>_<k>.bmp, without remapping\n"
                 "A source file whose frames do not split into five directions has its leftover\n"
                 "frames dropped (noted on standard error); one with fewer than five frames, or one\n"
                 "the loader rejects, is logged and skipped, and so is a file the library lists for\n"
                 "an action under a name other than <NN>.bin (such as 04foo.bin). The export folder\n"
                 "may not be the library, lie inside it or lead into it. Files of an earlier export\n"
                 "that this one does not replace stay.\n"
                 "\n"
                 "Standard output holds the export's log lines. On a terminal, standard error shows\n"
                 "a progress bar; Ctrl-C stops the export between two frames.\n",
        .Declare =
            [](CLI::App& app) {
                // The order of these two declarations is the order in which RunExport reads its
                // words: 0 is ROOT and 1 is BODY.
                AddPositional(app, "ROOT");
                AddPositional(app, "BODY");
                AddExportOptions(app, "the folder the body's export folder is made in", nullptr,
                                 "write the MulPatcher folder");
            },
        .Epilogue = "\n"
                    "Exit status: 0 when the export completed, 1 when it stopped on an error (or BODY\n"
                    "is not a body of the library, or it was interrupted), 2 when the tool was called\n"
                    "wrongly.\n",
        .Before = {OneKindOfExport},
        .After = {OutputFolderNamed},
        .Run = RunExport,
    };
    return command;
}

}  // namespace velmora::cli
