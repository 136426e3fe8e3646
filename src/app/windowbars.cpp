// The menu bar, the tool bar for viewing and playing, and the status bar.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

#include "core/library/directions.h"
#include "mainwindow.h"
#include "statusfields.h"
#include "viewoptioncontrols.h"
#include "viewoptions.h"

namespace {

template <typename Thing>
Thing* Named(Thing* thing, const char* name) {
    thing->setObjectName(QLatin1String(name));
    return thing;
}

QAction* AddAction(QMenu* menu, const char* name, const QString& text, const QList<QKeySequence>& keys = {}) {
    QAction* action = Named(menu->addAction(text), name);
    action->setShortcuts(keys);
    return action;
}

}  // namespace

void MainWindow::BuildMenuBar() {
    mnuFile = Named(menuBar()->addMenu(QStringLiteral("&File")), "mnuFile");
    actOpenLibrary = AddAction(mnuFile, "actOpenLibrary", QStringLiteral("&Open library..."), {QKeySequence::Open});
    actOpenFile = AddAction(mnuFile, "actOpenFile", QStringLiteral("Open &file..."),
                            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
    actOpenFile->setToolTip(QStringLiteral("One BIN file: its action in its library, or shown alone"));
    actReload = AddAction(mnuFile, "actReload", QStringLiteral("&Reload"), {QKeySequence(Qt::Key_F5)});
    mnuFile->addSeparator();
    actSaveFrameAs = AddAction(mnuFile, "actSaveFrameAs", QStringLiteral("&Save frame as..."), {QKeySequence::Save});
    // Exports of the opened action go before this separator.
    actExportActionAs = AddAction(mnuFile, "actExportActionAs", QStringLiteral("Export action as..."),
                                  {QKeySequence(Qt::CTRL | Qt::Key_E)});
    actExportActionAs->setEnabled(false);
    actExportBodies = AddAction(mnuFile, "actExportBodies", QStringLiteral("Export bodies..."),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)});
    actExportBodies->setEnabled(false);
    mnuFile->addSeparator();
    actBuildAction = AddAction(mnuFile, "actBuildAction", QStringLiteral("Build action from frames..."),
                               {QKeySequence(Qt::CTRL | Qt::Key_B)});
    actBuildAction->setToolTip(QStringLiteral("A BIN action from a sprite sheet or a folder of PNG frames"));
    fileExportsEnd_ = Named(mnuFile->addSeparator(), "fileExportsEnd");
    actOutputFolder = AddAction(mnuFile, "actOutputFolder", QStringLiteral("O&utput folder..."));
    actOutputFolder->setToolTip(QStringLiteral("Where Save BMP, Save image, the palette and the body exports write"));
    mnuFile->addSeparator();
    actQuit = AddAction(mnuFile, "actQuit", QStringLiteral("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    mnuView = Named(menuBar()->addMenu(QStringLiteral("&View")), "mnuView");
    actZoomIn = AddAction(mnuView, "actZoomIn", QStringLiteral("Zoom &in"),
                          {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    actZoomOut = AddAction(mnuView, "actZoomOut", QStringLiteral("Zoom &out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    actZoomActual = AddAction(mnuView, "actZoomActual", QStringLiteral("&Actual size (1x)"),
                              {QKeySequence(Qt::CTRL | Qt::Key_0)});
    QMenu* zoomMenu = Named(mnuView->addMenu(QStringLiteral("&Zoom")), "mnuZoom");
    zoomGroup_ = new QActionGroup(this);
    for (int factor = velmora::kMinZoomFactor; factor <= velmora::kMaxZoomFactor; ++factor) {
        QAction* action = zoomMenu->addAction(QStringLiteral("%1x").arg(factor));
        action->setCheckable(true);
        action->setData(QString::number(factor) + QLatin1Char('x'));
        zoomGroup_->addAction(action);
    }
    actZoomFit = AddAction(zoomMenu, "actZoomFit", QStringLiteral("&Fit"), {QKeySequence(Qt::CTRL | Qt::Key_9)});
    actZoomFit->setCheckable(true);
    actZoomFit->setData(QStringLiteral("fit"));
    zoomGroup_->addAction(actZoomFit);

    QMenu* backgroundMenu = Named(mnuView->addMenu(QStringLiteral("&Background")), "mnuBackground");
    backgroundGroup_ = new QActionGroup(this);
    actBackgroundChecker = AddAction(backgroundMenu, "actBackgroundChecker", QStringLiteral("&Checkerboard"));
    actBackgroundBlack = AddAction(backgroundMenu, "actBackgroundBlack", QStringLiteral("&Black"));
    actBackgroundColour = AddAction(backgroundMenu, "actBackgroundColour", QStringLiteral("C&olour..."));
    for (QAction* action : {actBackgroundChecker, actBackgroundBlack, actBackgroundColour}) {
        action->setCheckable(true);
        backgroundGroup_->addAction(action);
    }
    actOutline = AddAction(mnuView, "actOutline", QStringLiteral("Frame &outline"));
    actOutline->setToolTip(QStringLiteral("A 1-pixel outline of the frame's box on the canvas"));
    actOutline->setCheckable(true);
    actOrigin = AddAction(mnuView, "actOrigin", QStringLiteral("Origin &marker"));
    actOrigin->setToolTip(QStringLiteral("A small cross where the animation's origin (0, 0) lies on the canvas"));
    actOrigin->setCheckable(true);
    actOnionSkin = AddAction(mnuView, "actOnionSkin", QStringLiteral("O&nion skin"));
    actOnionSkin->setToolTip(QStringLiteral("The previous frame faintly under the current one on the canvas"));
    actOnionSkin->setCheckable(true);
    actAllDirections = AddAction(mnuView, "actAllDirections", QStringLiteral("All &directions"));
    actAllDirections->setToolTip(QStringLiteral("The five directions side by side, each at the same step"));
    actAllDirections->setCheckable(true);
    actResetPalette = AddAction(mnuView, "actResetPalette", QStringLiteral("&Reset palette"));
    actResetPalette->setToolTip(QStringLiteral("Undoes \"Darker image\": the action's own palette again"));
    actResetPalette->setEnabled(false);
    mnuView->addSeparator();
    actPlay = AddAction(mnuView, "actPlay", QStringLiteral("&Play / pause"), {QKeySequence(Qt::Key_Space)});
    actPlay->setShortcutContext(Qt::WindowShortcut);

    mnuHelp = Named(menuBar()->addMenu(QStringLiteral("&Help")), "mnuHelp");
    actShortcuts = AddAction(mnuHelp, "actShortcuts", QStringLiteral("&Keyboard shortcuts"), {QKeySequence::HelpContents});
    actAbout = AddAction(mnuHelp, "actAbout", QStringLiteral("&About Velmora"));

    connect(actOpenLibrary, &QAction::triggered, this, &MainWindow::OpenLibrary);
    connect(actOpenFile, &QAction::triggered, this, &MainWindow::OpenFile);
    connect(actReload, &QAction::triggered, this, &MainWindow::ReloadLibrary);
    connect(actSaveFrameAs, &QAction::triggered, this, &MainWindow::SaveFrameAs);
    connect(actExportActionAs, &QAction::triggered, this, &MainWindow::mniExportActionClick);
    connect(actQuit, &QAction::triggered, this, &QWidget::close);
    connect(actZoomIn, &QAction::triggered, this, [this] { ZoomStep(1); });
    connect(actZoomOut, &QAction::triggered, this, [this] { ZoomStep(-1); });
    connect(actZoomActual, &QAction::triggered, this, [this] { SetZoom({false, 1}); });
    connect(actOnionSkin, &QAction::toggled, this, &MainWindow::SetOnionSkin);
    connect(actAllDirections, &QAction::toggled, this, &MainWindow::SetAllDirectionsShown);
    connect(actResetPalette, &QAction::triggered, this, &MainWindow::ResetPalette);
    // The button beside "Darker image" is offered when the menu item is.
    connect(actResetPalette, &QAction::enabledChanged, btnResetPalette, &QWidget::setEnabled);
    connect(actExportBodies, &QAction::triggered, this, &MainWindow::ExportBodies);
    connect(actBuildAction, &QAction::triggered, this, &MainWindow::BuildActionFromFrames);
    connect(actOutputFolder, &QAction::triggered, this, &MainWindow::ChooseOutputFolder);
    connect(actPlay, &QAction::triggered, this, &MainWindow::PlayPause);
    connect(actShortcuts, &QAction::triggered, this, &MainWindow::ShowShortcuts);
    connect(actAbout, &QAction::triggered, this, &MainWindow::ShowAbout);
}

void MainWindow::BuildToolBar() {
    tbView = Named(addToolBar(QStringLiteral("View")), "tbView");
    tbView->setMovable(false);
    tbView->setFloatable(false);
    tbView->toggleViewAction()->setVisible(false);

    btnPlay = Named(new QPushButton(QStringLiteral("Play"), tbView), "btnPlay");
    btnPlay->setFocusPolicy(Qt::NoFocus);  // Space plays; a focused button would eat it
    btnPlay->setToolTip(QStringLiteral("Play or pause the opened action (Space)"));
    tbView->addWidget(btnPlay);
    cbDirection = Named(new QComboBox(tbView), "cbDirection");
    cbDirection->setToolTip(QStringLiteral("The frames to play: all, or one direction (a fifth of the frames)"));
    cbDirection->addItem(QStringLiteral("all directions"), velmora::kAllDirections);
    for (int d = 0; d < velmora::kDirectionCount; ++d) cbDirection->addItem(QStringLiteral("direction %1").arg(d), d);
    cbDirection->setFocusPolicy(Qt::NoFocus);
    tbView->addWidget(cbDirection);
    sbFps = Named(new QSpinBox(tbView), "sbFps");
    sbFps->setSuffix(QStringLiteral(" fps"));
    sbFps->setToolTip(QStringLiteral("Frames per second"));
    sbFps->setRange(1, 60);
    sbFps->setValue(kDefaultFramesPerSecond);
    tbView->addWidget(sbFps);
    tbView->addSeparator();
    cbZoom = Named(new QComboBox(tbView), "cbZoom");
    cbZoom->setToolTip(QStringLiteral("Zoom (Ctrl + wheel, Ctrl++, Ctrl+-, Ctrl+0)"));
    for (int factor = velmora::kMinZoomFactor; factor <= velmora::kMaxZoomFactor; ++factor)
        cbZoom->addItem(QStringLiteral("%1x").arg(factor), QString::number(factor) + QLatin1Char('x'));
    cbZoom->addItem(QStringLiteral("fit"), QStringLiteral("fit"));
    cbZoom->setFocusPolicy(Qt::NoFocus);
    tbView->addWidget(cbZoom);
    cbBackground = Named(new QComboBox(tbView), "cbBackground");
    cbBackground->setToolTip(QStringLiteral("What shows behind transparent pixels"));
    cbBackground->addItems({QStringLiteral("checkerboard"), QStringLiteral("black"), QStringLiteral("colour...")});
    cbBackground->setFocusPolicy(Qt::NoFocus);
    tbView->addWidget(cbBackground);
    tbView->addAction(actOutline);
    tbView->addAction(actOnionSkin);
    tbView->addAction(actAllDirections);

    connect(btnPlay, &QPushButton::clicked, this, &MainWindow::PlayPause);
    connect(cbDirection, &QComboBox::activated, this,
            [this](int index) { SetPlayDirection(cbDirection->itemData(index).toInt()); });
    connect(sbFps, &QSpinBox::valueChanged, this, &MainWindow::SetFramesPerSecond);

    // The view options' controls: the menu's and the tool bar's.
    auto* controls = new ViewOptionControls({.Zooms = zoomGroup_,
                                             .ZoomList = cbZoom,
                                             .Backgrounds = {actBackgroundChecker, actBackgroundBlack, actBackgroundColour},
                                             .BackgroundList = cbBackground,
                                             .Outline = actOutline,
                                             .Origin = actOrigin},
                                            [this](const QColor& shown) { return choosers_->ChooseColour(shown); }, this);
    controls->Bind(*viewOptions_);
}

void MainWindow::BuildStatusBar() {
    QStatusBar* bar = Named(statusBar(), "sbStatus");
    bar->setSizeGripEnabled(true);
    lblStatusFolder = Named(new QLabel(bar), "lblStatusFolder");
    lblStatusBody = Named(new QLabel(bar), "lblStatusBody");
    lblStatusAction = Named(new QLabel(bar), "lblStatusAction");
    lblStatusFrame = Named(new QLabel(bar), "lblStatusFrame");
    lblStatusZoom = Named(new QLabel(bar), "lblStatusZoom");
    lblStatusPixel = Named(new QLabel(bar), "lblStatusPixel");
    lblStatusPixel->setContentsMargins(8, 0, 0, 0);  // apart from a message cut short on a small screen
    lblStatusPixel->hide();
    lblStatusMessage = Named(new QLabel(bar), "lblStatusMessage");
    lblStatusMessage->setTextFormat(Qt::RichText);
    lblStatusMessage->setOpenExternalLinks(true);  // the folder opens in the file manager
    lblStatusMessage->setTextInteractionFlags(Qt::TextBrowserInteraction);
    bar->addWidget(lblStatusMessage, 1);
    lblStatusFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* field : {lblStatusPixel, lblStatusFolder, lblStatusBody, lblStatusAction, lblStatusFrame, lblStatusZoom})
        bar->addPermanentWidget(field);
    statusFields_ = new StatusFields({lblStatusFolder, lblStatusBody, lblStatusAction, lblStatusFrame, lblStatusZoom, lblStatusPixel},
                                     {actExportActionAs, actExportBodies, actResetPalette}, this);
    statusFields_->Follow({.Doc = &document_,
                           .Tree = tvTree,
                           .Type = rgAType,
                           .Options = viewOptions_,
                           .Canvas = canvasView,
                           .Views = views_});
}
