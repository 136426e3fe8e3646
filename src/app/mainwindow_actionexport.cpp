// "Export action as...": an opened action as a sprite sheet, an animated GIF or WebP,
// or PNG frames, drawn with the window's render settings and written off the
// user-interface thread.
#include <QDir>

#include "core/export/actionframes.h"
#include "actionexportdialog.h"
#include "librarytree.h"
#include "mainwindow.h"

namespace {

// The dialog is modal and lives on the stack, so the answer is returned by value. Any result but
// Accepted gives nullopt, which the caller takes as a quiet stop.
std::optional<ActionExportRequest> AskWithDialog(QWidget* owner, const QString& stem, const QString& folder,
                                                 std::int32_t frameCount) {
    ActionExportDialog dialog(stem, folder, frameCount, owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Request();
}

}  // namespace

// The runner is kept after it has finished, so the pointer alone does not tell whether an export
// runs.
bool MainWindow::ActionExportRunning() const { return actionExport_ && actionExport_->Running(); }

void MainWindow::mniExportActionClick() {
    RunHandler([this] {
        if (ActionExportRunning()) {
            messages_->ShowMessage(QStringLiteral("An action export is still running; wait for it to finish."));
            return;
        }
        QTreeWidgetItem* node = tvTree->SelectedNode();
        // A node on level 2 stands for the action above it. A body, on level 0, or an empty
        // selection ends the click without a message.
        if (node && NodeLevel(node) == 2) node = node->parent();
        if (!node || NodeLevel(node) != 1) return;
        // An action that is loaded already is not read again. Any other must load fully, because
        // the job takes its frames from animation_ below.
        if (ActionKey(node) != currentAnimKey_ && LoadActionFile(node, false) != velmora::LoadStatus::Loaded) return;

        ActionExportJob job;
        job.Animation = animation_;
        job.Settings = ReadRenderSettings();
        job.LibraryRoot = LibrarySource().Root();
        const QTreeWidgetItem* body = node->parent();
        job.Origin = velmora::ActionOriginOfPath(LibrarySource().Describe(
            body ? RawNodeName(body).toStdString() : std::string(), RawNodeName(node).toStdString()));

        const QString stem = QString::fromStdString(velmora::OutputNameStem(job.Origin));
        const QString folder = exeFolder_.Path() + QStringLiteral("export");
        // When chooseActionExport_ is set it answers in place of the dialog, from the same three
        // values.
        const std::optional<ActionExportRequest> request =
            chooseActionExport_ ? chooseActionExport_(stem, folder, animation_.FrameCount)
                                : AskWithDialog(this, stem, folder, animation_.FrameCount);
        if (!request) return;
        job.Request = *request;

        delete actionExport_;
        actionExport_ = new ActionExportRunner(std::move(job), this);
        // Connected before Start, so that even an export that ends at once is reported. A failure
        // without a text shows nothing.
        connect(actionExport_, &ActionExportRunner::Finished, this, [this](bool ok, const QString& text) {
            if (ok)
                messages_->ShowMessage(text);
            else if (!text.isEmpty())
                messages_->ShowError(text);
        });
        actionExport_->Start();
    });
}
