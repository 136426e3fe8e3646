/*
 * Runs a build in one pass: the input is read, the output path is checked against what was read,
 * the action is made in memory, and only then is the disk written. BuildAndWrite does the work,
 * with Begin opening each stage, and BuildActionFile around it settles how a stop or a lack of
 * memory is told.
 */
#include "core/authoring/actionbuild.h"

#include <new>
#include <span>

#include "core/base/filewrite.h"
#include "core/base/nametext.h"
#include "core/base/outputguard.h"

namespace velmora {

namespace {

// Reports first and asks afterwards, so a stop requested by the time the report returns still ends
// the build before the stage's work.
void Begin(const WorkObserver& observer, std::int64_t stage, std::string what) {
    observer.Report(stage, kActionBuildStages, std::move(what));
    observer.ThrowIfStopped(kBuildCancelledText);
}

ActionBuildSummary BuildAndWrite(const ActionBuildJob& job, const WorkObserver& observer) {
    ActionBuildSummary summary;
    Begin(observer, 0, "Reading " + EscapeControlCharacters(job.Input.string()));
    BuildInputOptions inputOptions = job.InputOptions;
    // An observer without a stop source keeps the token the job carries; copying its empty token
    // over would make that one unheard.
    if (observer.Stop.stop_possible()) inputOptions.Stop = observer.Stop;
    const BuildInput read = ReadBuildInput(job.Input, inputOptions);
    OutputGuard guard = job.Guard;
    // Has to follow the reading, since only then are the files behind a sheet's JSON known, and to
    // precede any writing.
    GuardBuildInputs(read, guard);
    guard.CheckFile(job.Output);
    summary.Kind = read.Kind;
    summary.Frames = read.Frames.size();

    Begin(observer, 1, "Building " + std::to_string(summary.Frames) + " frames");
    ActionBuildOptions options = job.Options;
    options.Box = read.Box;
    options.RefuseSolidFrames = true;  // an author's pictures, never meant as solid boxes
    if (observer.Stop.stop_possible()) options.Cancel = observer.Stop;
    const BuiltAction built = BuildActionBin(read.Frames, options);
    summary.Colours = ColourReport(built);
    summary.Warnings = built.Warnings;

    for (const std::string& warning : summary.Warnings) observer.Line(warning);
    Begin(observer, 2, "Writing " + EscapeControlCharacters(job.Output.string()));
    if (job.MakeOutputFolder) CreateFolderOf(job.Output);
    WriteWholeFile(job.Output, {std::as_bytes(std::span(built.File.data(), built.File.size()))}, job.Write);
    observer.Report(kActionBuildStages, kActionBuildStages);
    return summary;
}

}  // namespace

ActionBuildSummary BuildActionFile(const ActionBuildJob& job, const WorkObserver& observer) {
    try {
        return BuildAndWrite(job, observer);
    } catch (const Error& e) {
        // The reading, the quantizing and the writing each tell their own stop; the caller hears one.
        if (e.Code() == ErrorCode::Cancelled) throw CancelledError(kBuildCancelledText);
        throw;
    } catch (const std::bad_alloc&) {
        // Frames are decoded while the action is built, after ReadBuildInput has returned, so
        // memory can still run out beyond its own handler.
        throw Error(ErrorCode::OutOfMemory, "Cannot build \"" + FullPathText(job.Output) + "\" from \"" + FullPathText(job.Input) +
                                                "\": out of memory.", job.Input);
    }
}

}  // namespace velmora
