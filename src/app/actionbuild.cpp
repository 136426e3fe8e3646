// "Build action from frames...": the window's side. The ActionBuilder asks and builds;
// the built file opens as a dropped one does, so that it shows in every blend mode and
// plays at once.
#include <QPlainTextEdit>

#include "actionbuilder.h"
#include "librarytree.h"
#include "mainwindow.h"

void MainWindow::SetActionBuildChooser(ActionBuildChooser chooser) { actionBuilder_->SetChooser(std::move(chooser)); }

void MainWindow::BuildActionFromFrames() {
    RunHandler([this] {
        if (ActionBuildRunning()) {
            messages_->ShowMessage(QStringLiteral("A build is still running; wait for it to finish."));
            return;
        }
        actionBuilder_->Start(exeFolder_.Path() + QStringLiteral("build"),
                              document_.LibraryLoaded() ? document_.LibraryRoot() : std::filesystem::path());
    });
}

void MainWindow::ConnectActionBuilder() {
    connect(actionBuilder_, &ActionBuilder::Built, this, &MainWindow::FinishActionBuild);
    connect(actionBuilder_, &ActionBuilder::Cancelled, this,
            [this] { ShowStatus(QStringLiteral("Build cancelled: nothing was written.")); });
    connect(actionBuilder_, &ActionBuilder::Failed, this, [this](const velmora::Error& error) {
        ShowStatus(QStringLiteral("The build failed: nothing was written."));
        ReportError(error);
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
