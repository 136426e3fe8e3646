#include "mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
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

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), messages_(std::make_unique<MessageBoxSink>(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora 1.1.1"));
    setFont(WindowFont());
    setAutoFillBackground(true);
    BuildControls();
    BuildMenus();
    SetTabOrder();
    ConnectHandlers();
    BuildExportControls();
    setMinimumSize(MinimumClientSize());
    resize(kDesignClient);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, kDesignClient, screen->availableGeometry()));
    FormCreate();
}

MainWindow::~MainWindow() { StopExport(); }

void MainWindow::SetMessageSink(std::unique_ptr<MessageSink> sink) {
    messages_ = sink ? std::move(sink) : std::make_unique<MessageBoxSink>(this);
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
            ReportError(QString::fromUtf8(error.what()));
        } catch (...) {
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
    // frame's 856 x 608 outside; a frameless window keeps the design client.
    if (!frameExtra_.isValid() || frameExtra_.isNull()) return kDesignClient;
    return (kMinimumOuter - frameExtra_).expandedTo(kDesignClient);
}

void MainWindow::FormResize() {
    const QSize extra = frameGeometry().size() - size();
    if (extra.width() >= 0 && extra.height() >= 0 && extra != frameExtra_) {
        frameExtra_ = extra;
        setMinimumSize(MinimumClientSize());
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    anchors_.Apply(event->size());
    FormResize();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormResize();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FormResize();  // a window manager reports its frame by moving the client into it
}
