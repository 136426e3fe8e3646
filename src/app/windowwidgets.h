// The main window's controls, menus and bars, named as the layout names them
// (windowpanels.cpp builds the panels, windowbars.cpp the bars). Only the window's own
// sources see them; tests find them by their object names.
#pragma once

class QLineEdit;

class DirectionsView;
class Filmstrip;
class ImageView;
class LibraryView;
class NameView;
class NormalColourField;
class PalettePanel;
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolBar;
class RadioGroup;

struct WindowWidgets {
    // Library, information, settings and pictures.
    LibraryView* libraryView = nullptr;
    NameView* framesView = nullptr;
    QLineEdit* filterField = nullptr;
    QPlainTextEdit* frameInfoView = nullptr;
    RadioGroup* animationTypeGroup = nullptr;
    RadioGroup* blendModeGroup = nullptr;
    QLabel* normalColourLabel = nullptr;
    NormalColourField* normalColourField = nullptr;
    QPushButton* darkenButton = nullptr;
    QPushButton* resetPaletteButton = nullptr;
    QPlainTextEdit* logView = nullptr;
    QLineEdit* libraryField = nullptr;
    QPushButton* browseButton = nullptr;
    QPushButton* loadButton = nullptr;
    ImageView* frameView = nullptr;
    ImageView* canvasView = nullptr;
    Filmstrip* filmstrip = nullptr;
    PalettePanel* palettePanel = nullptr;
    DirectionsView* directionsView = nullptr;
    QSplitter* mainSplitter = nullptr;
    QSplitter* infoSplitter = nullptr;
    QSplitter* viewsSplitter = nullptr;
    QProgressBar* exportProgressBar = nullptr;
    QPushButton* cancelExportButton = nullptr;

    // The tree's menu and the canvas's.
    QMenu* libraryMenu = nullptr;
    QAction* exportPaletteItem = nullptr;
    QAction* exportMulPatcherItem = nullptr;
    QAction* saveImageItem = nullptr;
    QAction* exportBmpItem = nullptr;
    QAction* exportActionItem = nullptr;
    QMenu* canvasMenu = nullptr;
    QAction* saveBmpItem = nullptr;

    // Menu bar. Exports of one action go into the File menu before fileExportsEnd.
    QMenu* mnuFile = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* actOpenLibrary = nullptr;
    QAction* actOpenFile = nullptr;
    QAction* actReload = nullptr;
    QAction* actSaveFrameAs = nullptr;
    QAction* actExportActionAs = nullptr;
    QAction* actExportBodies = nullptr;
    QAction* actBuildAction = nullptr;
    QAction* actOutputFolder = nullptr;
    QAction* actResetPalette = nullptr;
    QAction* actOnionSkin = nullptr;
    QAction* actAllDirections = nullptr;
    QAction* fileExportsEnd = nullptr;
    QAction* actQuit = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actZoomActual = nullptr;
    QAction* actZoomFit = nullptr;
    QActionGroup* zoomGroup = nullptr;
    QActionGroup* backgroundGroup = nullptr;
    QAction* actBackgroundChecker = nullptr;
    QAction* actBackgroundBlack = nullptr;
    QAction* actBackgroundColour = nullptr;
    QAction* actOutline = nullptr;
    QAction* actOrigin = nullptr;
    QAction* actPlay = nullptr;
    QAction* actShortcuts = nullptr;
    QAction* actAbout = nullptr;

    // Tool bar.
    QToolBar* tbView = nullptr;
    QPushButton* btnPlay = nullptr;
    QComboBox* cbDirection = nullptr;
    QSpinBox* sbFps = nullptr;
    QComboBox* cbZoom = nullptr;
    QComboBox* cbBackground = nullptr;

    // Status bar: a passing message on the left, where-you-are fields on the right.
    QLabel* statusMessage = nullptr;
    QLabel* lblStatusFolder = nullptr;
    QLabel* lblStatusBody = nullptr;
    QLabel* lblStatusAction = nullptr;
    QLabel* lblStatusFrame = nullptr;
    QLabel* lblStatusZoom = nullptr;
    QLabel* lblStatusPixel = nullptr;
};
