#include "mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <exception>


#include "actionbuilder.h"
#include "actionexporter.h"
#include "filmstrip.h"
#include "imageview.h"
#include "librarytree.h"
#include "platformlook.h"
#include "radiogroup.h"
#include "shownnames.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      messages_(std::make_unique<MessageBoxSink>(this)),
      choosers_(std::make_unique<DialogChoosers>(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora " VELMORA_VERSION));  // the project's version, set in CMake
    setFont(WindowFont());
    setAcceptDrops(true);
    libraryLoader_ = new LibraryLoader(document_, this);
    playback_ = new Playback([this] { return PlayPosition(); }, this);
    bodyExporter_ = new BodyExporter(document_, this);
    actionExporter_ = new ActionExporter(this);
    actionBuilder_ = new ActionBuilder(this);
    BuildControls();
    BuildMenus();
    BuildMenuBar();
    BuildToolBar();
    BuildStatusBar();
    BuildPanels();
    SetTabOrder();
    ConnectHandlers();
    ConnectPlayback();
    ConnectFrameViews();
    connect(libraryLoader_, &LibraryLoader::Started, this, &MainWindow::ShowScanStarted);
    connect(libraryLoader_, &LibraryLoader::Finished, this, &MainWindow::ShowScanFinished);
    BuildExportControls();
    ConnectActionExporter();
    ConnectActionBuilder();
    QSize start = kStartSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        start = start.boundedTo(available.size());
        resize(start);
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, start, available));
    } else {
        resize(start);
    }
    FormCreate();
    ApplyViewSettings();
    UpdateStatusFields();
}

MainWindow::~MainWindow() {
    // The frame list's model empties as the widgets go, after this object is no window
    // any more: what follows it must not hear that.
    if (tvAnim) tvAnim->model()->disconnect(this);
    StopPlayback();
    StopExport();
}

void MainWindow::SetMessageSink(std::unique_ptr<MessageSink> sink) {
    messages_ = sink ? std::move(sink) : std::make_unique<MessageBoxSink>(this);
}

void MainWindow::SetChoosers(std::unique_ptr<Choosers> choosers) {
    choosers_ = choosers ? std::move(choosers) : std::make_unique<DialogChoosers>(this);
}

void MainWindow::SetFrameClock(std::unique_ptr<FrameClock> clock) {
    playback_->SetClock(std::move(clock));
}

void MainWindow::FormCreate() {
    rgBlend->SetItemIndex(int(velmora::BlendMode::Normal));
}

bool MainWindow::ScanRunning() const { return libraryLoader_->Running(); }

bool MainWindow::ExportRunning() const { return bodyExporter_->Running(); }

bool MainWindow::ActionExportRunning() const { return actionExporter_->Running(); }

bool MainWindow::ActionBuildRunning() const { return actionBuilder_->Running(); }

bool MainWindow::Busy() const {
    return ScanRunning() || ExportRunning() || ActionExportRunning() || ActionBuildRunning() || (filmstrip && filmstrip->Busy());
}

void MainWindow::RunHandler(const std::function<void()>& body) {
    // While a scan or an export works on the library, the controls that would start
    // other work are disabled; a call that comes anyway (a shortcut, a test) is refused.
    if (ScanRunning() || ExportRunning()) return;
    try {
        body();
    } catch (...) {
        StopPlayback();  // a failure must not come back on every tick
        ReportError(CaughtError());
    }
}

void MainWindow::ReportError(const velmora::Error& error, ErrorAlsoShown also) {
    const QString text = QString::fromUtf8(error.what());
    if (also.Log) AppendLog({text});
    if (also.Status) ShowStatus(text);
    try {
        messages_->ShowError(ShownMessage(text));
    } catch (...) {
        // A sink that fails has nowhere left to report to; the program goes on.
    }
}

void MainWindow::AppendLog(const QStringList& lines) {
    // One line each, whatever names they hold: a line end in a name cannot forge a line.
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString& line : lines) shown.append(ShownText(line));
    if (!shown.isEmpty()) mMemo->appendPlainText(shown.join(QLatin1Char('\n')));
}

// Disables what could change the document or start other work while a scan or an
// export runs; the log, the views and Cancel stay live.
void MainWindow::SetWorkRunning(bool running) {
    if (running) {
        if (!disabledWidgets_.empty() || !disabledActions_.empty()) return;
        const QList<QWidget*> inputs = {tvTree, tvAnim, edtFilter, rgAType, rgBlend, edtColor, btnDark,
                                        rootEdit, btnBrowse, btnDirectory, filmstrip};
        for (QWidget* widget : inputs)
            if (widget && widget->isEnabled()) {
                widget->setEnabled(false);
                disabledWidgets_.emplace_back(widget);
            }
        for (QAction* action : findChildren<QAction*>())
            if (action->isEnabled() && action != actQuit && !action->menu()) {
                action->setEnabled(false);
                disabledActions_.emplace_back(action);
            }
        return;
    }
    for (const QPointer<QWidget>& widget : disabledWidgets_)
        if (widget) widget->setEnabled(true);
    for (const QPointer<QAction>& action : disabledActions_)
        if (action) action->setEnabled(true);
    disabledWidgets_.clear();
    disabledActions_.clear();
    UpdateStatusFields();
}

QString MainWindow::StatusText() const {
    const QString message = statusBar()->currentMessage();
    if (!message.isEmpty() || lblStatusMessage->text().isEmpty()) return message;
    QTextDocument document;
    document.setHtml(lblStatusMessage->text());
    return document.toPlainText();
}
