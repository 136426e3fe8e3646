#include "core/authoring/actionbuild.h"

#include <new>
#include <span>

#include "core/base/filewrite.h"
#include "core/base/outputguard.h"

namespace velmora {

namespace {

void Begin(const ActionBuildObserver& observer, ActionBuildStage stage, const ActionBuildSummary& sofar) {
    if (observer.Stage) observer.Stage(stage, sofar);
    if (observer.Cancel.Requested()) throw CancelledError(kBuildCancelledText);
}

ActionBuildSummary BuildAndWrite(const ActionBuildJob& job, const ActionBuildObserver& observer) {
    ActionBuildSummary summary;
    Begin(observer, ActionBuildStage::Reading, summary);
    BuildInputOptions inputOptions = job.InputOptions;
    if (observer.Cancel) inputOptions.Cancel = observer.Cancel;
    const BuildInput read = ReadBuildInput(job.Input, inputOptions);
    OutputGuard guard = job.Guard;
    GuardBuildInputs(read, guard);
    guard.CheckFile(job.Output);
    summary.Kind = read.Kind;
    summary.Frames = read.Frames.size();

    Begin(observer, ActionBuildStage::Building, summary);
    ActionBuildOptions options = job.Options;
    options.Box = read.Box;
    options.RefuseSolidFrames = true;  // an author's pictures, never meant as solid boxes
    if (observer.Cancel) options.Cancel = observer.Cancel;
    const BuiltAction built = BuildActionBin(read.Frames, options);
    summary.Colours = ColourReport(built);
    summary.Warnings = built.Warnings;

    Begin(observer, ActionBuildStage::Writing, summary);
    if (job.MakeOutputFolder) CreateFolderOf(job.Output);
    WriteWholeFile(job.Output, {std::as_bytes(std::span(built.File.data(), built.File.size()))});
    if (observer.Stage) observer.Stage(ActionBuildStage::Done, summary);
    return summary;
}

}  // namespace

ActionBuildSummary BuildActionFile(const ActionBuildJob& job, const ActionBuildObserver& observer) {
    try {
        return BuildAndWrite(job, observer);
    } catch (const Error& e) {
        // The reading, the quantizing and the writing each tell their own stop; the caller hears one.
        if (e.Code() == ErrorCode::Cancelled) throw CancelledError(kBuildCancelledText);
        throw;
    } catch (const std::bad_alloc&) {
        throw Error(ErrorCode::OutOfMemory, "Cannot build \"" + FullPathText(job.Output) + "\" from \"" + FullPathText(job.Input) +
                                                "\": out of memory.", job.Input);
    }
}

}  // namespace velmora
