#include "actionexportjob.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <filesystem>

#include "core/base/filewrite.h"
#include "core/base/types.h"
#include "core/export/actionanimation.h"
#include "core/export/actionsequence.h"
#include "core/export/actionsheet.h"
#include "core/export/bodyexport.h"
#include "librarytree.h"

namespace {

QString Native(const std::filesystem::path& path) {
    return QString::fromStdString(velmora::FullPathText(path));
}

QString FramesText(std::size_t count) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
}

// The folder of a chosen file is made when missing, as the frames' folder is.
void MakeParentFolder(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) throw velmora::Error("Cannot create folder \"" + velmora::FullPathText(parent) + "\". " + ec.message());
}

}  // namespace

QString SheetJsonPath(const QString& sheetPath) {
    const QFileInfo info(sheetPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".json"));
}

QString RunActionExport(const ActionExportJob& job, const velmora::ActionProgress& progress) {
    const ActionExportRequest& r = job.Request;
    if (r.Output.trimmed().isEmpty()) throw velmora::Error("No output was chosen.");
    const std::filesystem::path output = PathFromText(r.Output);
    if (!job.LibraryRoot.empty()) {
        const bool folder = r.Kind == ActionOutputKind::PngFrames;
        velmora::CheckOutsideLibrary(job.LibraryRoot, folder ? output : std::filesystem::absolute(output).parent_path());
    }
    switch (r.Kind) {
        case ActionOutputKind::SpriteSheet: {
            const velmora::SpriteSheet sheet =
                velmora::BuildSpriteSheet(job.Animation, {r.Direction, r.Spacing}, job.Settings, {}, progress);
            const std::filesystem::path json = PathFromText(SheetJsonPath(r.Output));
            MakeParentFolder(output);
            velmora::WriteSpriteSheet(sheet, job.Origin, job.Settings, output, json);
            return QStringLiteral("Wrote the sprite sheet \"%1\" (%2 in %3 x %4 cells of %5 x %6 pixels) and its description \"%7\".")
                .arg(Native(output), FramesText(sheet.Cells.size()))
                .arg(sheet.Columns)
                .arg(sheet.Rows)
                .arg(sheet.Cell.Width)
                .arg(sheet.Cell.Height)
                .arg(Native(json));
        }
        case ActionOutputKind::Gif:
        case ActionOutputKind::Webp: {
            const bool gif = r.Kind == ActionOutputKind::Gif;
            MakeParentFolder(output);
            const velmora::AnimationResult result = velmora::WriteActionAnimation(
                job.Animation, gif ? velmora::AnimationFormat::Gif : velmora::AnimationFormat::Webp,
                {r.Direction, r.FramesPerSecond, r.Zoom}, job.Settings, output, {}, progress);
            QString text = QStringLiteral("Wrote the animation \"%1\" (%2 of %3 x %4 pixels).")
                               .arg(Native(output), FramesText(result.FrameCount))
                               .arg(result.Width)
                               .arg(result.Height);
            const std::string note = gif ? velmora::GifRateNote(r.FramesPerSecond, result.Timing) : std::string();
            if (!note.empty()) text += QStringLiteral("\n") + QString::fromStdString(note);
            return text;
        }
        case ActionOutputKind::PngFrames: {
            const auto written =
                velmora::WriteFrameSequence(job.Animation, job.Origin, r.Direction, job.Settings, output, {}, progress);
            return QStringLiteral("Wrote %1 PNG %2 into \"%3\".")
                .arg(written.size())
                .arg(written.size() == 1 ? QStringLiteral("picture") : QStringLiteral("pictures"))
                .arg(Native(output));
        }
    }
    throw velmora::Error("Unknown kind of output.");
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
