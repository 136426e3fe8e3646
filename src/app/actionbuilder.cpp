/*
 * Takes a build from the question to the user through to a signal with its outcome. Start gets the
 * choices from the chooser when one is set, otherwise from the dialog, and passes them to Build.
 * Build remembers them for the next question, opens the progress dialog and starts the job. The
 * work reports success or a cancel through the function it returns, while other errors leave it as
 * exceptions and are announced from Job::Finished.
 */
#include "actionbuilder.h"

#include <QDir>
#include <QFileInfo>

#include "actionbuilddialog.h"
#include "job.h"
#include "jobprogress.h"
#include "opendialog.h"
#include "outputfolder.h"

ActionBuilder::ActionBuilder(QWidget* window) : QObject(window), window_(window), job_(new Job(this)) {}

bool ActionBuilder::Running() const { return job_->Running(); }

// Cancel has to come before Wait: the other way round, the caller would sit through the whole
// build.
void ActionBuilder::Stop() {
    if (!job_->Running()) return;
    job_->Cancel();
    job_->Wait();
}

void ActionBuilder::Start(const QString& folder, const std::filesystem::path& libraryRoot) {
    const QString outputFolder = lastFolder_.isEmpty() ? folder : OutputFolder::WritableOr(lastFolder_, folder);
    const auto build = [this, libraryRoot](const ActionBuildRequest& request) { Build(request, libraryRoot); };
    if (chooser_) {
        if (const std::optional<ActionBuildRequest> request = chooser_(last_, outputFolder)) build(*request);
        return;
    }
    OpenDialog(new ActionBuildDialog(last_, outputFolder, window_), [](const ActionBuildDialog& dialog) { return dialog.Request(); },
               build);
}

void ActionBuilder::Build(const ActionBuildRequest& request, const std::filesystem::path& libraryRoot) {
    last_ = request;
    // The next output is suggested beside this one: above its body folder when it has
    // one, so that every build lands in the same library.
    const QString written = QFileInfo(request.Output).absolutePath();
    // With "out/000400/04.bin" the file's folder is "out/000400", so "out" is remembered; with
    // "out/walk.bin" it is "out" itself.
    lastFolder_ = QDir::toNativeSeparators(InLibraryLayout(request.Output) ? QFileInfo(written).absolutePath() : written);

    auto* progress = new JobProgressDialog(job_, QStringLiteral("dlgBuildProgress"), QStringLiteral("Build action"),
                                           QStringLiteral("Building the action..."), window_);
    // Connected before the job starts so that its end cannot be missed. The same job_ serves later
    // builds, so without the single shot an older connection could announce a later failure again.
    connect(job_, &Job::Finished, progress, [this](const std::optional<velmora::Error>& error) {
        if (error) emit Failed(*error);
    }, Qt::SingleShotConnection);
    // The request and the library root are captured by value because the work can outlast this
    // call and its reference parameters.
    job_->Start([this, request, libraryRoot](JobControl& control) -> std::function<void()> {
        velmora::WorkObserver observer;
        observer.Progress = [&control](const velmora::WorkProgress& p) {
            control.Progress(p.Done, p.Total, QDir::toNativeSeparators(QString::fromStdString(p.What)));
        };
        observer.Stop = control.StopToken();
        try {
            const ActionBuildResult result = RunActionBuild(request, libraryRoot, observer);
            return [this, result] { emit Built(result); };
        } catch (const velmora::Error& e) {
            if (e.Code() != velmora::ErrorCode::Cancelled) throw;
            return [this] { emit Cancelled(); };
        }
    });
}
