#include "actionexportjob.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <filesystem>

#include "core/base/types.h"
#include "librarytree.h"

QString SheetJsonPath(const QString& sheetPath) {
    const QFileInfo info(sheetPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".json"));
}

QString RunActionExport(const ActionExportJob& job, const velmora::ActionProgress& progress) {
    const ActionExportRequest& r = job.Request;
    if (r.Output.trimmed().isEmpty()) throw velmora::Error("No output was chosen.");
    velmora::ActionOutputRequest request;
    request.Kind = r.Kind;
    request.Direction = r.Direction;
    request.FramesPerSecond = r.FramesPerSecond;
    request.Zoom = r.Zoom;
    request.Spacing = r.Spacing;
    request.Output = PathFromText(r.Output);
    if (r.Kind == ActionOutputKind::SpriteSheet) request.SheetJson = PathFromText(SheetJsonPath(r.Output));
    request.LibraryRoot = job.LibraryRoot;
    return QString::fromStdString(velmora::WriteActionOutput(job.Animation, job.Origin, job.Settings, request, progress));
}

ActionExportRunner::ActionExportRunner(ActionExportJob job, QWidget* owner)
    : QObject(owner), job_(std::make_shared<const ActionExportJob>(std::move(job))), owner_(owner) {}

ActionExportRunner::~ActionExportRunner() {
    cancel_->store(true);
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void ActionExportRunner::Start() {
    running_ = true;
    dialog_ = new QProgressDialog(QStringLiteral("Exporting the action..."), QStringLiteral("Cancel"), 0, 0, owner_);
    dialog_->setObjectName(QStringLiteral("dlgActionExportProgress"));
    dialog_->setWindowTitle(QStringLiteral("Export action"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(300);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    connect(dialog_, &QProgressDialog::canceled, this, [cancel = cancel_] { cancel->store(true); });

    // The worker holds the job and the flag itself: it never touches this object
    // except through queued calls, which Qt drops once this object is gone.
    QPointer<ActionExportRunner> self(this);
    auto job = job_;
    auto cancel = cancel_;
    thread_ = QThread::create([self, job, cancel] {
        auto progress = [self, cancel](std::size_t done, std::size_t total) {
            if (cancel->load()) return false;
            QMetaObject::invokeMethod(self, [self, done, total] {
                if (self) self->Progress(int(done), int(total));
            }, Qt::QueuedConnection);
            return true;
        };
        bool ok = false;
        QString text;
        try {
            text = RunActionExport(*job, progress);
            ok = true;
        } catch (const velmora::ActionCancelled&) {
            text.clear();
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        }
        QMetaObject::invokeMethod(self, [self, ok, text] {
            if (self) self->Done(ok, text);
        }, Qt::QueuedConnection);
    });
    thread_->start();
}

void ActionExportRunner::Progress(int done, int total) {
    if (!dialog_) return;
    dialog_->setMaximum(total);
    dialog_->setValue(done);
}

void ActionExportRunner::Done(bool ok, const QString& text) {
    thread_->wait();
    running_ = false;
    if (dialog_) {
        dialog_->reset();
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
    emit Finished(ok, text);
}
