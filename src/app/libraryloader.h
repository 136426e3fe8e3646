// Loading a library: its folder is scanned as a job, off the user-interface thread,
// and what the scan found becomes the document's library; a scan that stops on a bad
// name or a broken archive leaves the document empty and says why. The window shows
// the start and the end it is told of.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <functional>
#include <optional>
#include <vector>

#include "core/base/error.h"
#include "core/library/animationsource.h"
#include "core/library/libraryscan.h"

class Document;
class Job;

class LibraryLoader : public QObject {
    Q_OBJECT
public:
    LibraryLoader(Document& document, QObject* parent);

    // What a scan came to, for the window to show.
    struct Outcome {
        QStringList Log;
        std::vector<velmora::TreeNode> Roots;
        // Set when the scan stopped: the Error names the file (or the root) it stopped at.
        std::optional<velmora::Error> Failure;
        // The scan was stopped: nothing of it is shown.
        bool Stopped = false;
        // What the pictures say, and (for a scan that completed) the status bar.
        QString Placeholder;
        QString Status;
    };

    // Scans `root`; `then` runs after a scan that completed, once the window has shown it.
    void Start(const std::filesystem::path& root, std::function<void()> then = {});
    bool Running() const;
    // The scan's job: its progress and its cancel, as the body exporter offers its own.
    Job* ScanJob() const { return job_; }
    // Asks a running scan to stop and waits for it; what it found is dropped.
    void Stop();

    // The placeholder the pictures show while a scan runs.
    static QString LoadingText() { return QStringLiteral("Loading animations ..."); }

signals:
    void Started();
    // After the document took the library (or was emptied); then `then` runs.
    void Finished(const LibraryLoader::Outcome& outcome);
    // The scan, its end or `then` threw: the window takes back what it put away for the
    // scan whatever else failed. A scan that threw before its end leaves no library.
    void Failed(const velmora::Error& error);

private:
    void Finish(std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index, velmora::ScanResult scan,
                const std::function<void()>& then);

    Document& document_;
    Job* job_;
    // Whether the running scan reached its end.
    bool ended_ = false;
};
