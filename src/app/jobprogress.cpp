/*
 * Shows a Job's progress signals and passes a click on Cancel back to it, in a dialog or in a row
 * of existing widgets. The dialog serves a single run and deletes itself on Finished. The row
 * stays for many runs: its owner calls Show(true) for each, and Finished puts it away.
 */
#include "jobprogress.h"

#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cstdint>

#include "job.h"

namespace {

// Progress is 64-bit but the bars take int: -1 becomes 0, and 3000000000 becomes 2147483647.
int Clamped(qint64 value) { return int(std::clamp<qint64>(value, 0, INT32_MAX)); }

}  // namespace

JobProgressDialog::JobProgressDialog(Job* job, const QString& objectName, const QString& title, const QString& label,
                                     QWidget* parent)
    : QProgressDialog(label, QStringLiteral("Cancel"), 0, 0, parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setMinimumDuration(300);
    // Reaching the maximum must not close or reset the dialog, since the job may still be at work
    // then; Finished ends it.
    setAutoClose(false);
    setAutoReset(false);
    connect(this, &QProgressDialog::canceled, job, &Job::Cancel);
    connect(job, &Job::ProgressChanged, this, [this](qint64 done, qint64 total, const QString& text) {
        setMaximum(Clamped(total));
        setValue(Clamped(done));
        if (!text.isEmpty()) setLabelText(text);
    });
    connect(job, &Job::Finished, this, [this] {
        reset();
        deleteLater();
    }, Qt::SingleShotConnection);
}

JobProgressRow::JobProgressRow(Job* job, QProgressBar* bar, QPushButton* cancel, QList<QWidget*> replaced, QObject* parent)
    : QObject(parent), job_(job), bar_(bar), cancel_(cancel) {
    // Held as QPointer, so Show skips a widget that was deleted meanwhile.
    for (QWidget* widget : replaced) replaced_.append(widget);
    connect(job, &Job::ProgressChanged, this, [this](qint64 done, qint64 total, const QString& text) {
        // Without a total the bar keeps its range, which after Show(true) is the busy one.
        if (total > 0) {
            bar_->setRange(0, Clamped(total));
            bar_->setValue(Clamped(done));
        }
        bar_->setFormat(text.isEmpty() ? QStringLiteral("%v / %m frames") : text + QStringLiteral(", %v / %m frames"));
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (!job_ || !job_->Running()) return;
        cancel_->setEnabled(false);  // once is enough; the job stops between two frames
        job_->Cancel();
    });
    // Work that ended by throwing has no completion of its own to put the row away.
    connect(job, &Job::Finished, this, [this] { Show(false); });
}

void JobProgressRow::Show(bool running) {
    for (const QPointer<QWidget>& widget : replaced_)
        if (widget) widget->setVisible(!running);
    bar_->setVisible(running);
    cancel_->setVisible(running);
    cancel_->setEnabled(running);
    if (running) {
        // An empty range makes the bar a busy indicator until the first report with a total.
        bar_->setRange(0, 0);
        bar_->setValue(0);
        bar_->setFormat(QStringLiteral("%v / %m frames"));
        // The disabled controls lose the focus; Cancel takes it, so Space or Enter stops.
        cancel_->setFocus();
    }
}
