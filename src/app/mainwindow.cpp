#include "mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <exception>

#include "exportpanel.h"
#include "imageview.h"
#include "librarytree.h"
#include "platformlook.h"
#include "radiogroup.h"

void DesignArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    anchors_.Apply(event->size());
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      messages_(std::make_unique<MessageBoxSink>(this)),
      choosers_(std::make_unique<DialogChoosers>(this)),
      clock_(std::make_unique<TimerClock>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora 1.1.1"));
    setFont(WindowFont());
    setAcceptDrops(true);
    client_ = new DesignArea(anchors_, kDesignClient, this);
    client_->setObjectName(QStringLiteral("designArea"));
    client_->setAutoFillBackground(true);
    setCentralWidget(client_);
    BuildControls();
    BuildMenus();
    BuildMenuBar();
    BuildToolBar();
    BuildStatusBar();
    SetTabOrder();
    ConnectHandlers();
    BuildExportControls();
    client_->setMinimumSize(MinimumClientSize());
    // The bars add their heights to the classic client size.
    const QSize start = sizeHint();
    resize(start);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, start, screen->availableGeometry()));
    FormCreate();
    ApplyViewSettings();
    UpdateStatusFields();
}

MainWindow::~MainWindow() {
    if (clock_) clock_->Stop();
    StopExport();
}

void MainWindow::SetMessageSink(std::unique_ptr<MessageSink> sink) {
    messages_ = sink ? std::move(sink) : std::make_unique<MessageBoxSink>(this);
}

void MainWindow::SetChoosers(std::unique_ptr<Choosers> choosers) {
    choosers_ = choosers ? std::move(choosers) : std::make_unique<DialogChoosers>(this);
}

void MainWindow::SetFrameClock(std::unique_ptr<FrameClock> clock) {
    StopPlayback();
    clock_ = clock ? std::move(clock) : std::make_unique<TimerClock>();
}

void MainWindow::FormCreate() {
    rgBlend->SetItemIndex(int(velmora::BlendMode::Normal));
}

void MainWindow::RunHandler(const std::function<void()>& body) {
    // Qt re-enters the window while a handler lets events through or shows a box;
    // a second handler then would change the tree or the animation under the first.
    if (handlerRunning_ || ExportRunning()) return;
    {
        handlerRunning_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{handlerRunning_};
        try {
            body();
        } catch (const std::exception& error) {
            StopPlayback();  // a failure must not come back on every tick
            ReportError(QString::fromUtf8(error.what()));
        } catch (...) {
            StopPlayback();
            ReportError(QStringLiteral("Unexpected error"));
        }
    }
    // A selection change that came in meanwhile is acted on now, so that what the views
    // show always belongs to the selected node.
    if (treeChangePending_) {
        treeChangePending_ = false;
        tvTreeChange();
    }
}

void MainWindow::ReportError(const QString& text) {
    try {
        messages_->ShowError(text);
    } catch (...) {
        // A sink that fails has nowhere left to report to; the program goes on.
    }
}

void MainWindow::LetPendingEventsThrough() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::AppendLog(const QStringList& lines) {
    if (!lines.isEmpty()) mMemo->appendPlainText(lines.join(QLatin1Char('\n')));
}

QSize MainWindow::MinimumClientSize() const {
    // Until the platform reports its frame, the design client stands for the classic
    // frame's 856 x 608 outside; a frameless window keeps the design client. The menu,
    // tool and status bars are part of the outside too.
    if (!frameExtra_.isValid() || frameExtra_.isNull()) return kDesignClient;
    const QSize bars = client_ ? QSize(0, menuBar()->height() + tbView->height() + statusBar()->height()) : QSize();
    return (kMinimumOuter - frameExtra_ - bars).expandedTo(kDesignClient);
}

void MainWindow::FormResize() {
    const QSize extra = frameGeometry().size() - size();
    if (extra.width() >= 0 && extra.height() >= 0 && extra != frameExtra_) {
        frameExtra_ = extra;
        client_->setMinimumSize(MinimumClientSize());
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormResize();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    FormResize();  // a window manager reports its frame by moving the client into it
}
