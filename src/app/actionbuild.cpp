// "Build action from frames...": an author's pictures become a BIN action as a job,
// and the built file opens as a dropped one does, so that it shows in every blend mode
// and plays at once.
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

#include "actionbuilddialog.h"
#include "jobprogress.h"
#include "librarytree.h"
#include "mainwindow.h"

void MainWindow::BuildActionFromFrames() {
    RunHandler([this] {
        if (ActionBuildRunning()) {
            messages_->ShowMessage(QStringLiteral("A build is still running; wait for it to finish."));
            return;
        }
        const QString folder = lastBuildFolder_.isEmpty() ? exeFolder_.Path() + QStringLiteral("build") : lastBuildFolder_;
        std::optional<ActionBuildRequest> request;
        if (chooseActionBuild_) {
            request = chooseActionBuild_(lastBuild_, folder);
        } else {
            ActionBuildDialog dialog(lastBuild_, folder, this);
            if (dialog.exec() == QDialog::Accepted) request = dialog.Request();
        }
        if (!request) return;
        lastBuild_ = *request;
        // The next output is suggested beside this one: above its body folder when it
        // has one, so that every build lands in the same library.
        const QString outputFolder = QFileInfo(request->Output).absolutePath();
        lastBuildFolder_ = QDir::toNativeSeparators(InLibraryLayout(request->Output) ? QFileInfo(outputFolder).absolutePath()
                                                                                     : outputFolder);

        auto* progress = new JobProgressDialog(buildJob_, QStringLiteral("dlgBuildProgress"), QStringLiteral("Build action"),
                                               QStringLiteral("Building the action..."), this);
        connect(buildJob_, &Job::Finished, progress, [this](const std::optional<velmora::Error>& error) {
            if (!error) return;
            ShowStatus(QStringLiteral("The build failed: nothing was written."));
            ReportError(*error);
        }, Qt::SingleShotConnection);
        const std::filesystem::path library = document_.LibraryLoaded() ? document_.LibraryRoot() : std::filesystem::path();
        buildJob_->Start([this, request = *request, library](JobControl& control) -> std::function<void()> {
            const std::optional<ActionBuildResult> result =
                RunActionBuild(request, library, [&control](int done, int total, const QString& text) {
                    control.Progress(done, total, text);
                    return !control.Cancelled();
                });
            if (!result) return [this] { ShowStatus(QStringLiteral("Build cancelled: nothing was written.")); };
            return [this, result = *result] { FinishActionBuild(result); };
        });
    });
}

void MainWindow::FinishActionBuild(const ActionBuildResult& result) {
    AppendLog(result.Warnings);
    const QString summary = result.Summary;
    if (InLibraryLayout(result.Output)) {
        // The output is an action of a library: it opens there, with its frames in the tree.
        OpenPath(result.Output, [this, summary] { ShowStatus(summary); });
        return;
    }
    // Anywhere else the file is shown alone, its frames listed beside the tree.
    StopPlayback();
    tvAnim->clear();
    if (LoadBinFile(PathFromText(result.Output), false, true) == velmora::LoadStatus::Loaded) {
        document_.ForgetActionKey();
        ShowFrame(0);
    }
    ShowStatus(summary);
}
