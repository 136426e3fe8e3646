// How a job's progress and its Cancel are shown, the same way for every job: a
// progress dialog of its own for work the user waits on ("Export action as...",
// "Build action from frames..."), or a bar and a Cancel button that stand in for the
// window's root row (the body exports, which the views follow meanwhile).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

class Job;
class QProgressBar;
class QPushButton;
class QWidget;

// Opens for one run of `job` (after a moment, so that quick work shows nothing) and
// goes with it: Cancel cancels the job, the dialog closes and deletes itself when the
// job has finished. A progress text, when the job gives one, replaces the label.
class JobProgressDialog : public QProgressDialog {
    Q_OBJECT
public:
    JobProgressDialog(Job* job, const QString& objectName, const QString& title, const QString& label, QWidget* parent);
};

// A bar and a Cancel button shown in place of `replaced` while `job` runs. The bar
// counts frames; a progress text (such as "3 / 12 bodies") goes before the count.
class JobProgressRow : public QObject {
    Q_OBJECT
public:
    JobProgressRow(Job* job, QProgressBar* bar, QPushButton* cancel, QList<QWidget*> replaced, QObject* parent);

    // Shows the row for a job starting (Cancel takes the focus) or puts `replaced` back.
    void Show(bool running);

private:
    QPointer<Job> job_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QList<QPointer<QWidget>> replaced_;
};
