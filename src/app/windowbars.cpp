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
#include "windowwidgets.h"

namespace {

// Hands back the pointer it was given, with its own type, so it can wrap the expression that
// creates the object. Qt's findChild looks objects up by this name, and QMainWindow's saved state
// identifies tool bars by it, so changing a name can break such lookups.
template <typename Thing>
Thing* Named(Thing* thing, const char* name) {
    thing->setObjectName(QLatin1String(name));
    return thing;
}

// The menu owns the new action. Each of the given keys triggers it, and an empty list leaves it
// without one. A standard key such as QKeySequence::Open turns into a single sequence here, the
// platform's first binding for it.
QAction* AddAction(QMenu* menu, const char* name, const QString& text, const QList<QKeySequence>& keys = {}) {
    QAction* action = Named(menu->addAction(text), name);
    action->setShortcuts(keys);
    return action;
}

}  // namespace

// Creates the actions first and connects them at the end. It must run before BuildToolBar and
// BuildStatusBar, which take over actions made here, and after the reset palette button exists,
// since a connection below uses it. The zoom choices, backgrounds, outline and origin get no
// handler here: BuildToolBar hands them to ViewOptionControls.
void MainWindow::BuildMenuBar() {
    w_->mnuFile = Named(menuBar()->addMenu(QStringLiteral("&File")), "mnuFile");
    w_->actOpenLibrary = AddAction(w_->mnuFile, "actOpenLibrary", QStringLiteral("&Open library..."), {QKeySequence::Open});
    w_->actOpenFile = AddAction(w_->mnuFile, "actOpenFile", QStringLiteral("Open &file..."),
                            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
    w_->actOpenFile->setToolTip(QStringLiteral("One BIN file: its action in its library, or shown alone"));
    w_->actReload = AddAction(w_->mnuFile, "actReload", QStringLiteral("&Reload"), {QKeySequence(Qt::Key_F5)});
    w_->mnuFile->addSeparator();
    w_->actSaveFrameAs = AddAction(w_->mnuFile, "actSaveFrameAs", QStringLiteral("&Save frame as..."), {QKeySequence::Save});
    // Exports of the opened action go before this separator.
    w_->actExportActionAs = AddAction(w_->mnuFile, "actExportActionAs", QStringLiteral("Export action as..."),
                                  {QKeySequence(Qt::CTRL | Qt::Key_E)});
    // Off until StatusFields finds an open action selected; from then on StatusFields alone
    // decides in this code.
    w_->actExportActionAs->setEnabled(false);
    w_->actExportBodies = AddAction(w_->mnuFile, "actExportBodies", QStringLiteral("Export bodies..."),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)});
    // StatusFields turns this on once a loaded library shows at least one body.
    w_->actExportBodies->setEnabled(false);
    w_->mnuFile->addSeparator();
    w_->actBuildAction = AddAction(w_->mnuFile, "actBuildAction", QStringLiteral("Build action from frames..."),
                               {QKeySequence(Qt::CTRL | Qt::Key_B)});
    w_->actBuildAction->setToolTip(QStringLiteral("A BIN action from a sprite sheet or a folder of PNG frames"));
    // A separator is a QAction too, so it can be kept and given to insertAction as the place to
    // insert before.
    w_->fileExportsEnd = Named(w_->mnuFile->addSeparator(), "fileExportsEnd");
    w_->actOutputFolder = AddAction(w_->mnuFile, "actOutputFolder", QStringLiteral("O&utput folder..."));
    w_->actOutputFolder->setToolTip(QStringLiteral("Where Save BMP, Save image, the palette and the body exports write"));
    w_->mnuFile->addSeparator();
    w_->actQuit = AddAction(w_->mnuFile, "actQuit", QStringLiteral("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    w_->mnuView = Named(menuBar()->addMenu(QStringLiteral("&View")), "mnuView");
    // On many keyboards plus is the shifted equals key, so Ctrl+= lets the user zoom in without
    // holding Shift.
    w_->actZoomIn = AddAction(w_->mnuView, "actZoomIn", QStringLiteral("Zoom &in"),
                          {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    w_->actZoomOut = AddAction(w_->mnuView, "actZoomOut", QStringLiteral("Zoom &out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    // A plain command outside the zoom group, so it carries no check itself; the group's "1x" item
    // shows the result.
    w_->actZoomActual = AddAction(w_->mnuView, "actZoomActual", QStringLiteral("&Actual size (1x)"),
                              {QKeySequence(Qt::CTRL | Qt::Key_0)});
    QMenu* zoomMenu = Named(w_->mnuView->addMenu(QStringLiteral("&Zoom")), "mnuZoom");
    // An action group is exclusive by default, so one zoom at a time is checked.
    w_->zoomGroup = new QActionGroup(this);
    // Uses the same limits that ViewOptions::SetZoom clamps to, so every factor offered is
    // accepted unchanged. The tool bar's list runs over the same range, and the three must stay
    // together.
    for (int factor = velmora::kMinZoomFactor; factor <= velmora::kMaxZoomFactor; ++factor) {
        QAction* action = zoomMenu->addAction(QStringLiteral("%1x").arg(factor));
        action->setCheckable(true);
        // The data, not the label, identifies the zoom: factor 4 gives "4x", which is parsed when
        // the item is picked and compared with the current zoom's key when the checks are updated.
        // The tool bar's list must use the same keys.
        action->setData(QString::number(factor) + QLatin1Char('x'));
        w_->zoomGroup->addAction(action);
    }
    w_->actZoomFit = AddAction(zoomMenu, "actZoomFit", QStringLiteral("&Fit"), {QKeySequence(Qt::CTRL | Qt::Key_9)});
    w_->actZoomFit->setCheckable(true);
    w_->actZoomFit->setData(QStringLiteral("fit"));
    // Fit joins the factors' group, so picking it clears the checked factor and the other way
    // round.
    w_->zoomGroup->addAction(w_->actZoomFit);

    QMenu* backgroundMenu = Named(w_->mnuView->addMenu(QStringLiteral("&Background")), "mnuBackground");
    w_->backgroundGroup = new QActionGroup(this);
    w_->actBackgroundChecker = AddAction(backgroundMenu, "actBackgroundChecker", QStringLiteral("&Checkerboard"));
    w_->actBackgroundBlack = AddAction(backgroundMenu, "actBackgroundBlack", QStringLiteral("&Black"));
    w_->actBackgroundColour = AddAction(backgroundMenu, "actBackgroundColour", QStringLiteral("C&olour..."));
    // Checkable and exclusive, so the menu marks the background in use. After a cancelled colour
    // choice the check has already moved to the colour item, and ViewOptionControls::Show moves it
    // back.
    for (QAction* action : {w_->actBackgroundChecker, w_->actBackgroundBlack, w_->actBackgroundColour}) {
        action->setCheckable(true);
        w_->backgroundGroup->addAction(action);
    }
    w_->actOutline = AddAction(w_->mnuView, "actOutline", QStringLiteral("Frame &outline"));
    w_->actOutline->setToolTip(QStringLiteral("A 1-pixel outline of the frame's box on the canvas"));
    w_->actOutline->setCheckable(true);
    w_->actOrigin = AddAction(w_->mnuView, "actOrigin", QStringLiteral("Origin &marker"));
    w_->actOrigin->setToolTip(QStringLiteral("A small cross where the animation's origin (0, 0) lies on the canvas"));
    // Starts unchecked although the origin is shown by default; the check appears when
    // ViewOptionControls::Bind first shows the options.
    w_->actOrigin->setCheckable(true);
    w_->actOnionSkin = AddAction(w_->mnuView, "actOnionSkin", QStringLiteral("O&nion skin"));
    w_->actOnionSkin->setToolTip(QStringLiteral("The previous frame faintly under the current one on the canvas"));
    // Unlike the outline and the origin, this state is not part of ViewOptions: the item is
    // connected to SetOnionSkin directly, so the settings written by ViewOptions::Store do not
    // include it.
    w_->actOnionSkin->setCheckable(true);
    w_->actAllDirections = AddAction(w_->mnuView, "actAllDirections", QStringLiteral("All &directions"));
    w_->actAllDirections->setToolTip(QStringLiteral("The five directions side by side, each at the same step"));
    w_->actAllDirections->setCheckable(true);
    w_->actResetPalette = AddAction(w_->mnuView, "actResetPalette", QStringLiteral("&Reset palette"));
    w_->actResetPalette->setToolTip(QStringLiteral("Undoes \"Darker image\": the action's own palette again"));
    // Disabled before the enabledChanged connection below is made, and that signal comes only with
    // a change, so this call does not reach the button beside "Darker image".
    w_->actResetPalette->setEnabled(false);
    w_->mnuView->addSeparator();
    w_->actPlay = AddAction(w_->mnuView, "actPlay", QStringLiteral("&Play / pause"), {QKeySequence(Qt::Key_Space)});
    // Space plays from anywhere in the window, except in fields watched by
    // MainWindow::eventFilter, which accepts the shortcut override so that the key types a space
    // there.
    w_->actPlay->setShortcutContext(Qt::WindowShortcut);

    w_->mnuHelp = Named(menuBar()->addMenu(QStringLiteral("&Help")), "mnuHelp");
    w_->actShortcuts = AddAction(w_->mnuHelp, "actShortcuts", QStringLiteral("&Keyboard shortcuts"), {QKeySequence::HelpContents});
    w_->actAbout = AddAction(w_->mnuHelp, "actAbout", QStringLiteral("&About Velmora"));

    connect(w_->actOpenLibrary, &QAction::triggered, this, &MainWindow::OpenLibrary);
    connect(w_->actOpenFile, &QAction::triggered, this, &MainWindow::OpenFile);
    connect(w_->actReload, &QAction::triggered, this, &MainWindow::ReloadLibrary);
    connect(w_->actSaveFrameAs, &QAction::triggered, this, &MainWindow::SaveFrameAs);
    connect(w_->actExportActionAs, &QAction::triggered, this, &MainWindow::ExportActionAs);
    // Closing the window, rather than ending the application directly, takes the same way as its
    // close button, closeEvent included.
    connect(w_->actQuit, &QAction::triggered, this, &QWidget::close);
    // In and out share ZoomStep, which starts from the canvas's present scale, so stepping works
    // from a fitted zoom too.
    connect(w_->actZoomIn, &QAction::triggered, this, [this] { ZoomStep(1); });
    connect(w_->actZoomOut, &QAction::triggered, this, [this] { ZoomStep(-1); });
    // Goes through the view options like any other zoom, so Changed updates the menu's check, the
    // list and the status bar.
    connect(w_->actZoomActual, &QAction::triggered, this, [this] { SetZoom({false, 1}); });
    // Toggled also fires when code sets the check, so the menu, the tool bar and a direct call end
    // in the same handler. The handler sets the check only when it differs, which stops the two
    // from calling each other on and on.
    connect(w_->actOnionSkin, &QAction::toggled, this, &MainWindow::SetOnionSkin);
    connect(w_->actAllDirections, &QAction::toggled, this, &MainWindow::SetAllDirectionsShown);
    connect(w_->actResetPalette, &QAction::triggered, this, &MainWindow::ResetPalette);
    // The button beside "Darker image" is offered when the menu item is.
    connect(w_->actResetPalette, &QAction::enabledChanged, w_->resetPaletteButton, &QWidget::setEnabled);
    connect(w_->actExportBodies, &QAction::triggered, this, &MainWindow::ExportBodies);
    connect(w_->actBuildAction, &QAction::triggered, this, &MainWindow::BuildActionFromFrames);
    connect(w_->actOutputFolder, &QAction::triggered, this, &MainWindow::ChooseOutputFolder);
    connect(w_->actPlay, &QAction::triggered, this, &MainWindow::PlayPause);
    connect(w_->actShortcuts, &QAction::triggered, this, &MainWindow::ShowShortcuts);
    connect(w_->actAbout, &QAction::triggered, this, &MainWindow::ShowAbout);
}

// Needs the actions from BuildMenuBar: some are placed on the bar again, and the view options'
// controls are bound to others at the end, once the lists they fill exist.
void MainWindow::BuildToolBar() {
    w_->tbView = Named(addToolBar(QStringLiteral("View")), "tbView");
    w_->tbView->setMovable(false);
    w_->tbView->setFloatable(false);
    // The main window's context menu offers each tool bar's toggle action; hiding this one keeps
    // the user from switching the bar off there.
    w_->tbView->toggleViewAction()->setVisible(false);

    w_->btnPlay = Named(new QPushButton(QStringLiteral("Play"), w_->tbView), "btnPlay");
    w_->btnPlay->setFocusPolicy(Qt::NoFocus);  // Space plays; a focused button would eat it
    w_->btnPlay->setToolTip(QStringLiteral("Play or pause the opened action (Space)"));
    w_->tbView->addWidget(w_->btnPlay);
    w_->cbDirection = Named(new QComboBox(w_->tbView), "cbDirection");
    w_->cbDirection->setToolTip(QStringLiteral("The frames to play: all, or one direction (a fifth of the frames)"));
    // The direction travels as item data because the index is shifted by this first entry:
    // "direction 0" sits at index 1. Read the data, not the index, wherever a direction is needed.
    w_->cbDirection->addItem(QStringLiteral("all directions"), velmora::kAllDirections);
    for (int d = 0; d < velmora::kDirectionCount; ++d) w_->cbDirection->addItem(QStringLiteral("direction %1").arg(d), d);
    // A focused combo box opens its list on Space, which would keep the key from Play. The frame
    // rate field below keeps its focus, since numbers are typed into it.
    w_->cbDirection->setFocusPolicy(Qt::NoFocus);
    w_->tbView->addWidget(w_->cbDirection);
    w_->sbFps = Named(new QSpinBox(w_->tbView), "sbFps");
    w_->sbFps->setSuffix(QStringLiteral(" fps"));
    w_->sbFps->setToolTip(QStringLiteral("Frames per second"));
    // The lower bound of 1 keeps a rate of zero from reaching SetFramesPerSecond through this
    // field.
    w_->sbFps->setRange(1, 60);
    // Set before valueChanged is connected, so building the bar does not call SetFramesPerSecond.
    w_->sbFps->setValue(kDefaultFramesPerSecond);
    w_->tbView->addWidget(w_->sbFps);
    w_->tbView->addSeparator();
    w_->cbZoom = Named(new QComboBox(w_->tbView), "cbZoom");
    w_->cbZoom->setToolTip(QStringLiteral("Zoom (Ctrl + wheel, Ctrl++, Ctrl+-, Ctrl+0)"));
    for (int factor = velmora::kMinZoomFactor; factor <= velmora::kMaxZoomFactor; ++factor)
        w_->cbZoom->addItem(QStringLiteral("%1x").arg(factor), QString::number(factor) + QLatin1Char('x'));
    // Added after the factors with the key of the menu's Fit item, so that findData finds it when
    // the zoom is fitted.
    w_->cbZoom->addItem(QStringLiteral("fit"), QStringLiteral("fit"));
    w_->cbZoom->setFocusPolicy(Qt::NoFocus);
    w_->tbView->addWidget(w_->cbZoom);
    w_->cbBackground = Named(new QComboBox(w_->tbView), "cbBackground");
    w_->cbBackground->setToolTip(QStringLiteral("What shows behind transparent pixels"));
    // The order must match the Backgrounds list given to ViewOptionControls below: picking index
    // 2, "colour...", triggers the action at index 2.
    w_->cbBackground->addItems({QStringLiteral("checkerboard"), QStringLiteral("black"), QStringLiteral("colour...")});
    w_->cbBackground->setFocusPolicy(Qt::NoFocus);
    w_->tbView->addWidget(w_->cbBackground);
    // The menu's own actions are placed here, not copies, so the check, the tool tip and the
    // enabled state are the same in both places.
    w_->tbView->addAction(w_->actOutline);
    w_->tbView->addAction(w_->actOnionSkin);
    w_->tbView->addAction(w_->actAllDirections);

    connect(w_->btnPlay, &QPushButton::clicked, this, &MainWindow::PlayPause);
    // Activated comes only from the user's choice, so code that sets the current entry does not
    // start this handler.
    connect(w_->cbDirection, &QComboBox::activated, this,
            [this](int index) { SetPlayDirection(w_->cbDirection->itemData(index).toInt()); });
    connect(w_->sbFps, &QSpinBox::valueChanged, this, &MainWindow::SetFramesPerSecond);

    // The view options' controls: the menu's and the tool bar's.
    auto* controls = new ViewOptionControls({.Zooms = w_->zoomGroup,
                                             .ZoomList = w_->cbZoom,
                                             .Backgrounds = {w_->actBackgroundChecker, w_->actBackgroundBlack, w_->actBackgroundColour},
                                             .BackgroundList = w_->cbBackground,
                                             .Outline = w_->actOutline,
                                             .Origin = w_->actOrigin},
                                            [this](const QColor& shown, std::function<void(const QColor&)> chosen) {
                                                // The chooser is looked up when a colour is asked
                                                // for, not while the bar is built. The callback is
                                                // handed on by move, as it is not needed here
                                                // afterwards.
                                                choosers_->ChooseColour(shown, std::move(chosen));
                                            }, this);
    // Shows the options in the controls at once, so the view options must exist by now. The
    // controls object belongs to the window and lives as long as it does.
    controls->Bind(*viewOptions_);
}

// Runs after BuildMenuBar, whose export and palette items it passes on, and after the canvas and
// the views exist, because Follow reads them immediately.
void MainWindow::BuildStatusBar() {
    QStatusBar* bar = Named(statusBar(), "sbStatus");
    bar->setSizeGripEnabled(true);
    w_->lblStatusFolder = Named(new QLabel(bar), "lblStatusFolder");
    w_->lblStatusBody = Named(new QLabel(bar), "lblStatusBody");
    w_->lblStatusAction = Named(new QLabel(bar), "lblStatusAction");
    w_->lblStatusFrame = Named(new QLabel(bar), "lblStatusFrame");
    w_->lblStatusZoom = Named(new QLabel(bar), "lblStatusZoom");
    w_->lblStatusPixel = Named(new QLabel(bar), "lblStatusPixel");
    w_->lblStatusPixel->setContentsMargins(8, 0, 0, 0);  // apart from a message cut short on a small screen
    w_->lblStatusPixel->hide();
    w_->statusMessage = Named(new QLabel(bar), "statusMessage");
    // ShowStatusLink puts an HTML link into this label and escapes the message and folder name
    // first; any other text set here needs the same escaping.
    w_->statusMessage->setTextFormat(Qt::RichText);
    w_->statusMessage->setOpenExternalLinks(true);  // the folder opens in the file manager
    w_->statusMessage->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Stretch 1 gives the message the free width. A widget added this way is covered while
    // showMessage's text is up, which is why ShowStatusLink clears that text first; the permanent
    // fields on the right stay visible.
    bar->addWidget(w_->statusMessage, 1);
    w_->lblStatusFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // This is the order from left to right. The pointer's readout stands beside the folder, whose
    // place it takes while it has something to say.
    for (QLabel* field : {w_->lblStatusPixel, w_->lblStatusFolder, w_->lblStatusBody, w_->lblStatusAction, w_->lblStatusFrame, w_->lblStatusZoom})
        bar->addPermanentWidget(field);
    // The labels and the actions are matched by position to the members of Fields and Items. They
    // share one type within each group, so the compiler does not notice two that are swapped.
    statusFields_ = new StatusFields({w_->lblStatusFolder, w_->lblStatusBody, w_->lblStatusAction, w_->lblStatusFrame, w_->lblStatusZoom, w_->lblStatusPixel},
                                     {w_->actExportActionAs, w_->actExportBodies, w_->actResetPalette}, this);
    // Comes last because it refreshes the fields at once, which uses the labels, the actions and
    // every source named here.
    statusFields_->Follow({.Doc = &document_,
                           .Options = viewOptions_,
                           .Canvas = w_->canvasView,
                           .Views = views_});
}
