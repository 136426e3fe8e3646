// "Export action as...": an opened action as a sprite sheet, an animated GIF or WebP,
// or PNG frames, drawn with the window's render settings and written as a job. The
// dialog starts from the tool bar's direction and frame rate and from the kind, zoom
// and folder chosen last.
#include <QDir>
#include <QFileInfo>

#include "core/export/actionframes.h"
#include "actionexportdialog.h"
#include "jobprogress.h"
#include "librarytree.h"
#include "mainwindow.h"
#include "shownnames.h"

ActionExportRequest MainWindow::ActionExportDefaults() const {
    ActionExportRequest defaults = lastActionExport_;
    defaults.Direction = playDirection_;
    defaults.FramesPerSecond = framesPerSecond_;
    if (!actionExportChosen_) defaults.Output.clear();
    return defaults;
}

void MainWindow::mniExportActionClick() {
    RunHandler([this] {
        if (ActionExportRunning()) {
            messages_->ShowMessage(QStringLiteral("An action export is still running; wait for it to finish."));
            return;
        }
        QTreeWidgetItem* node = tvTree->SelectedNode();
        if (node && NodeLevel(node) == 2) node = node->parent();
        if (!node || NodeLevel(node) != 1) return;
        if (ActionKey(node) != document_.ActionKey() && LoadActionFile(node, false) != velmora::LoadStatus::Loaded) return;

        auto job = std::make_shared<ActionExportJob>();
        job->Animation = document_.Animation();
        job->Settings = ReadRenderSettings();
        job->LibraryRoot = LibrarySource().Root();
        const QTreeWidgetItem* body = node->parent();
        job->Origin = velmora::ActionOriginOfPath(LibrarySource().Describe(
            body ? RawNodeName(body).toStdString() : std::string(), RawNodeName(node).toStdString()));

        const QString stem = QString::fromStdString(velmora::OutputNameStem(job->Origin));
        const ActionExportRequest defaults = ActionExportDefaults();
        const QString folder = actionExportChosen_ ? lastActionExportFolder_ : exeFolder_.Path() + QStringLiteral("export");
        std::optional<ActionExportRequest> request;
        if (chooseActionExport_) {
            request = chooseActionExport_(stem, folder, job->Animation.FrameCount);
        } else {
            ActionExportDialog dialog(stem, folder, job->Animation.FrameCount, this);
            dialog.StartFrom(defaults);
            if (dialog.exec() == QDialog::Accepted) request = dialog.Request();
        }
        if (!request) return;
        job->Request = *request;
        lastActionExport_ = *request;
        actionExportChosen_ = true;
        const QFileInfo output(request->Output);
        // The folder that holds what was written (for PNG frames the one above their own
        // folder), so that the next export is offered beside it, not nested inside it.
        lastActionExportFolder_ = output.absolutePath();

        auto* progress = new JobProgressDialog(actionExportJob_, QStringLiteral("dlgActionExportProgress"),
                                               QStringLiteral("Export action"), QStringLiteral("Exporting the action..."), this);
        auto text = std::make_shared<QString>();
        connect(actionExportJob_, &Job::Finished, progress, [this, text](const std::optional<velmora::Error>& error) {
            if (error)
                ReportError(*error);
            else if (!text->isEmpty())  // empty: cancelled, nothing to say
                messages_->ShowMessage(ShownMessage(*text));
        }, Qt::SingleShotConnection);
        actionExportJob_->Start([job, text](JobControl& control) -> std::function<void()> {
            auto report = [&control](std::size_t done, std::size_t total) {
                if (control.Cancelled()) return false;
                control.Progress(std::int64_t(done), std::int64_t(total));
                return true;
            };
            try {
                *text = RunActionExport(*job, report);
            } catch (const velmora::Error& e) {
                if (e.Code() != velmora::ErrorCode::Cancelled) throw;
                text->clear();
            }
            return {};
        });
    });
}
