/*
 * Opens a library's source on the caller's thread, scans it in a Job, and settles the result in
 * Finish, back on the loader's thread. The worker touches only the source, index and scan result;
 * the document changes after the scan. Finish updates the document before it emits Finished, so
 * slots see the final state. An exception from the scan or from Finish arrives as Failed instead.
 */
#include "libraryloader.h"

#include <QDir>
#include <memory>
#include <utility>

#include "core/library/animationsource.h"
#include "document.h"
#include "job.h"

LibraryLoader::LibraryLoader(Document& document, QObject* parent) : QObject(parent), document_(document), job_(new Job(this)) {
    connect(job_, &Job::Finished, this, [this](const std::optional<velmora::Error>& error) {
        if (!error) return;
        // With ended_ set, the exception came out of Finish, a slot or `then`, and the document
        // stays as it was left there.
        if (!ended_) document_.CloseLibrary();
        emit Failed(*error);
    });
}

bool LibraryLoader::Running() const { return job_->Running(); }

// When Wait returns, the completion is only queued: Running stays true until the event loop
// delivers it.
void LibraryLoader::Stop() {
    if (!job_->Running()) return;
    job_->Cancel();
    job_->Wait();
}

void LibraryLoader::Start(const std::filesystem::path& root, std::function<void()> then) {
    // The source is opened here, so that a root that cannot be opened fails at once,
    // before the window has put its controls away for the scan.
    auto source = std::make_shared<std::unique_ptr<velmora::AnimationSource>>(velmora::OpenAnimationSource(root));
    // Reset only once the source has opened; if opening throws, the caller gets the exception and
    // neither Started nor Failed is emitted.
    ended_ = false;
    emit Started();
    // std::function needs a copyable callable, so the move-only source travels in a shared_ptr and
    // is moved out for Finish.
    job_->Start([this, source, then = std::move(then)](JobControl& control) -> std::function<void()> {
        auto index = std::make_shared<velmora::AnimIndex>();
        velmora::WorkObserver observer;
        observer.Stop = control.StopToken();
        auto scan = std::make_shared<velmora::ScanResult>((*source)->Scan(*index, observer));
        return [this, source, index, scan, then] { Finish(std::move(*source), std::move(*index), std::move(*scan), then); };
    });
}

void LibraryLoader::Finish(std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index,
                           velmora::ScanResult scan, const std::function<void()>& then) {
    // Set first, so that an exception from any later step is not taken for one from the scan.
    ended_ = true;
    Outcome outcome;
    for (const std::string& line : scan.Log) outcome.Log.append(QString::fromUtf8(line));
    outcome.Roots = std::move(scan.Roots);
    if (!scan.Completed && scan.Failure && scan.Failure->Code() == velmora::ErrorCode::Cancelled) {
        // Stopped on purpose (the window closes): what it found so far is dropped, quietly.
        outcome.Roots.clear();
        outcome.Stopped = true;
        document_.ClearShown();
        emit Finished(outcome);
        return;
    }
    if (!scan.Completed) {
        // A file whose name stopped the scan is named; an archive's error names the library.
        const bool byName = scan.Failure && scan.Failure->Code() == velmora::ErrorCode::BadValue;
        // A BadValue error with a file names that file; any other code, or an empty file, names
        // the source's root.
        const std::filesystem::path named = byName && !scan.Failure->File().empty() ? scan.Failure->File() : source->Root();
        const QString file = QDir::toNativeSeparators(QString::fromStdString(named.string()));
        // A scan that is incomplete but gives no error is reported as Internal.
        const velmora::Error failure = scan.Failure.value_or(velmora::Error(velmora::ErrorCode::Internal, std::string()));
        outcome.Failure = failure.Within(file.toStdString() + ": ", named);
        outcome.Placeholder = QStringLiteral("The library could not be loaded: see the log.");
        document_.CloseLibrary();
        emit Finished(outcome);
        return;
    }
    const std::size_t bodies = outcome.Roots.size();
    document_.SetLibrary(std::move(source), std::move(index));
    outcome.Placeholder = bodies == 0 ? QStringLiteral("No bodies in this library: open another folder.")
                                      : QStringLiteral("Open a body and click an action");
    outcome.Status = bodies == 1 ? QStringLiteral("Library loaded: 1 body")
                                 : QStringLiteral("Library loaded: %1 bodies").arg(qulonglong(bodies));
    emit Finished(outcome);
    // Runs after the slots of Finished, so it can rely on what they filled in. A cancelled or
    // failed scan returns earlier and never gets here.
    if (then) then();
}
