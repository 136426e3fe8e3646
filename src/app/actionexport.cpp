// "Export action as...": the window's side. The tree names the action and the window
// gives its render settings and the tool bar's direction and frame rate; the
// ActionExporter asks, remembers and writes.
#include "actionexporter.h"
#include "core/export/actionframes.h"
#include "librarytree.h"
#include "mainwindow.h"
#include "shownnames.h"

void MainWindow::SetActionExportChooser(ActionExportChooser chooser) { actionExporter_->SetChooser(std::move(chooser)); }

// Direction and frame rate follow the playback at the moment of the call; the other choices come
// from the exporter's memory of the last export.
ActionExportRequest MainWindow::ActionExportDefaults() const {
    return actionExporter_->Defaults(playback_->Direction(), playback_->FramesPerSecond());
}

void MainWindow::mniExportActionClick() {
    RunHandler([this] {
        // Tested first, before the tree or the document is touched, so a second click during an
        // export changes nothing.
        if (ActionExportRunning()) {
            messages_->ShowMessage(QStringLiteral("An action export is still running; wait for it to finish."));
            return;
        }
        QTreeWidgetItem* node = tvTree->SelectedNode();
        // A node one level below an action stands for that action; a body node or no selection
        // ends the handler quietly.
        if (node && NodeLevel(node) == 2) node = node->parent();
        if (!node || NodeLevel(node) != 1) return;
        // The job takes its animation from document_, so the selected action must be the loaded
        // one. If loading fails, going on would export another action under this one's name.
        if (ActionKey(node) != document_.ActionKey() && LoadActionFile(node, false) != velmora::LoadStatus::Loaded) return;

        ActionExportJob job;
        job.Animation = document_.Animation();
        job.Settings = ReadRenderSettings();
        job.LibraryRoot = LibrarySource().Root();
        const QTreeWidgetItem* body = node->parent();
        // The origin is built from the raw node names, not the displayed ones, and later supplies
        // the stem of the output's name.
        job.Origin = velmora::ActionOriginOfPath(LibrarySource().Describe(
            body ? RawNodeName(body).toStdString() : std::string(), RawNodeName(node).toStdString()));
        actionExporter_->Start(std::move(job), ActionExportDefaults(), exeFolder_.Path() + QStringLiteral("export"));
    });
}

// Meant to run once per exporter: a second call would add a second pair of connections and show
// every message twice.
void MainWindow::ConnectActionExporter() {
    connect(actionExporter_, &ActionExporter::Written, this, [this](const QString& text) { messages_->ShowMessage(ShownMessage(text)); });
    connect(actionExporter_, &ActionExporter::Failed, this, [this](const velmora::Error& error) { ReportError(error); });
}
