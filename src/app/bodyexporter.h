// The folder exports of bodies, each run as a job: one body into the output folder (the
// tree's two menu items), the views following the frames written; or the selected
// bodies or all of them into a folder the user chooses ("Export bodies..."), several at
// a time, the choice remembered. The document takes what a one-body export leaves loaded.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bodiesexportchoice.h"
#include "bodyexportjob.h"
#include "core/base/error.h"
#include "core/export/bodyexport.h"
#include "core/render/frameview.h"
#include "core/render/rendersettings.h"

class Document;
class Job;
class QSettings;
class QWidget;

class BodyExporter : public QObject {
    Q_OBJECT
public:
    // What "Export bodies..." asks the user (by default its dialog); nothing: cancelled.
    using Chooser = std::function<std::optional<BodiesExportChoice>(const QStringList& selected, int bodyCount,
                                                                     const BodiesExportChoice& last)>;
    // `dialogParent` owns the exporter and parents its dialog.
    explicit BodyExporter(Document& document, QWidget* dialogParent);

    Job* ExportJob() const { return job_; }
    bool Running() const;
    // Asks a running export to stop between two frames and waits for it.
    void Stop();
    void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    // The folder and kind "Export bodies..." offers next, kept across runs.
    void Restore(const QSettings& store);
    void Store(QSettings& store) const;

    // What the exports read off the window: the loaded library's root, the type
    // and the render settings chosen, and the output folder.
    struct Input {
        std::filesystem::path Root;
        velmora::AnimationType Type = velmora::AnimationType::Monster;
        velmora::RenderSettings Settings;
        QString Outputs;  // the output folder, ending in a separator
    };

    // Body `body` as `kind` into <output folder>/export; `handlers` show its frames.
    void ExportBody(const Input& input, const std::string& body, velmora::ExportKind kind, BodyExportHandlers handlers);
    // Asks what "Export bodies..." is to export (the chooser, else the dialog), remembers
    // it and hands it to `chosen`; nothing when the user cancels.
    void Choose(const QString& outputFolder, const QStringList& selected, int bodyCount,
                std::function<void(const BodiesExportChoice&)> chosen);
    // Exports what `choice` says: the selected bodies, or all of `allBodies`. Raises
    // velmora::Error for a folder the output guard refuses, before anything is written.
    void ExportBodies(const Input& input, const BodiesExportChoice& choice, const QStringList& selected,
                      const std::vector<std::string>& allBodies);

    // How an export ended, for the window to show.
    struct Ended {
        bool OneBody = false;
        // The status bar's text and the folder it links to.
        QString Status;
        QString Folder;
        // An export that stopped on an error (one body), or the bodies that failed (several).
        std::optional<velmora::Error> Failure;
        std::vector<velmora::Error> BodyErrors;
        // One body: the last frame written, as the views showed it, and what it was drawn with.
        std::optional<velmora::FrameView> LastView;
        std::int32_t LastIndex = -1;
        velmora::RenderSettings Settings;
    };

signals:
    void Started();
    void LogLine(const QString& line);
    // After the document took what the export left loaded.
    void Finished(const BodyExporter::Ended& ended);
    // The work or its end threw.
    void Failed(const velmora::Error& error);

private:
    void FinishBody(BodyExportOutcome outcome, velmora::ExportKind kind, const velmora::RenderSettings& settings);
    void FinishBodies(BodiesExportOutcome outcome, const QString& folder, velmora::ExportKind kind);

    Document& document_;
    QWidget* dialogParent_;
    Job* job_;
    Chooser chooser_;
    BodiesExportChoice last_;
};
