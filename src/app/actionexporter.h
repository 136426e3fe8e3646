// "Export action as..." as a job: asks what to write (its dialog, or a chooser put in
// its place), remembers the choice for the next time and across runs, and writes the
// opened action off the user-interface thread behind a progress dialog with Cancel.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "actionexportjob.h"
#include "core/base/error.h"

class Job;
class QSettings;
class QWidget;

class ActionExporter : public QObject {
    Q_OBJECT
public:
    // What the user chose; nothing: cancelled.
    using Chooser = std::function<std::optional<ActionExportRequest>(const QString& stem, const QString& folder,
                                                                     std::int32_t frameCount)>;

    // Dialogs open over `window`.
    explicit ActionExporter(QWidget* window);

    void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    bool Running() const;
    // Cancels a running export and waits for it.
    void Stop();

    // Where the dialog starts: `direction` and `framesPerSecond` (the tool bar's), and
    // the kind, zoom and spacing chosen last; no output until one was chosen.
    ActionExportRequest Defaults(std::int32_t direction, std::int32_t framesPerSecond) const;
    // Asks for the output of `job` (starting from `defaults`, in the folder chosen last
    // or else `folder`) and writes it. Nothing happens when the user cancels.
    void Start(ActionExportJob job, const ActionExportRequest& defaults, const QString& folder);

    void Restore(const QSettings& store);
    void Store(QSettings& store) const;

signals:
    // The confirmation naming what was written, and the folder that holds it.
    void Written(const QString& confirmation, const QString& folder);
    void Failed(const velmora::Error& error);

private:
    // Writes what the user chose, as a job.
    void Export(ActionExportJob job, const ActionExportRequest& request);
    QWidget* window_;
    Job* job_;
    Chooser chooser_;
    ActionExportRequest last_;
    bool chosen_ = false;
    QString lastFolder_;
};
