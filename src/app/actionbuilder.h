// "Build action from frames..." as a job: asks for the pictures and the output (its
// dialog, or a chooser put in its place), remembers them for the next build, and builds
// the BIN action off the user-interface thread behind a progress dialog with Cancel.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "actionbuildjob.h"
#include "core/base/error.h"

class Job;
class QWidget;

class ActionBuilder : public QObject {
    Q_OBJECT
public:
    // What the user chose; nothing: cancelled.
    using Chooser = std::function<std::optional<ActionBuildRequest>(const ActionBuildRequest& last, const QString& outputFolder)>;

    // Dialogs open over `window`.
    explicit ActionBuilder(QWidget* window);

    void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    bool Running() const;
    // Cancels a running build and waits for it.
    void Stop();

    // Asks what to build, suggesting outputs beside the last one or else in `folder`,
    // and builds it; the output is refused on the library at `libraryRoot` (none when
    // empty). Nothing happens when the user cancels.
    void Start(const QString& folder, const std::filesystem::path& libraryRoot);

signals:
    void Built(const ActionBuildResult& result);
    // Cancel stopped the build before anything was written.
    void Cancelled();
    void Failed(const velmora::Error& error);

private:
    // Builds what the user chose, as a job.
    void Build(const ActionBuildRequest& request, const std::filesystem::path& libraryRoot);
    QWidget* window_;
    Job* job_;
    Chooser chooser_;
    ActionBuildRequest last_;
    QString lastFolder_;  // where the next build's output is suggested
};
