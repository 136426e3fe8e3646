// The window's controls (names, captions, defaults, tab order) and the panels that hold them.
#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QProgressBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>
#include <QPushButton>

#include "core/render/rendersettings.h"
#include "directionsview.h"
#include "filmstrip.h"
#include "palettepanel.h"
#include "frameviews.h"
#include "imageview.h"
#include "libraryfilter.h"
#include "librarymodel.h"
#include "libraryselection.h"
#include "libraryview.h"
#include "normalcolourfield.h"
#include "mainwindow.h"
#include "platformlook.h"
#include "radiogroup.h"
#include "viewoptions.h"
#include "windowwidgets.h"

namespace {

template <typename Control>
Control* Named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
    auto* memo = Named(new QPlainTextEdit(parent), name);
    memo->setReadOnly(true);
    memo->setTabChangesFocus(true);
    memo->setUndoRedoEnabled(false);  // a log kept for undo would grow without end
    return memo;
}

}  // namespace

void MainWindow::BuildControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("designArea"));
    setCentralWidget(client_);
    QWidget* const area = client_;
    libraryFilter_ = new LibraryFilter(this);
    libraryFilter_->setSourceModel(&document_.Model());
    w_->libraryView = Named(new LibraryView(area), "libraryView");
    w_->libraryView->setModel(libraryFilter_);  // the action's classic name beside its file name
    w_->libraryView->setIndentation(19);
    w_->libraryView->setSelectionMode(QAbstractItemView::ExtendedSelection);  // several bodies for "Export bodies..."
    // A narrow tree keeps both ends of a name ("Attack...ne 2"); the tooltip has it whole.
    w_->libraryView->setTextElideMode(Qt::ElideMiddle);
    {
        // The selection stays highlighted when the tree loses focus.
        QPalette palette = w_->libraryView->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        w_->libraryView->setPalette(palette);
    }

    w_->framesView = Named(new NameView(area), "framesView");
    w_->framesView->setModel(&document_.Model());
    w_->framesView->setRootIndex(document_.Model().FileAlone());
    w_->framesView->setColumnHidden(LibraryModel::kClassicNameColumn, true);
    w_->framesView->setIndentation(19);
    w_->framesView->setContextMenuPolicy(Qt::NoContextMenu);
    w_->framesView->setToolTip(QStringLiteral("The frames a body export works on"));
    // Shown only while it holds frames (a body export, a file shown alone): empty, it
    // was a narrow blank strip between the tree and the information lines.
    w_->framesView->hide();

    w_->frameInfoView = MakeMemo(area, "frameInfoView");
    // The lines are as readable as the rest of the window: its own font, where the
    // layout's 8-pixel font was too small to read. At that size 14 lines need more than
    // the memo's height, so a scroll bar appears when the lines do not all fit.
    w_->frameInfoView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    w_->frameInfoView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w_->frameInfoView->document()->setDocumentMargin(1);
    w_->frameInfoView->setPlainText(QStringLiteral("Image information:"));
    w_->frameInfoView->setLineWrapMode(QPlainTextEdit::NoWrap);

    w_->animationTypeGroup = Named(new RadioGroup(QStringLiteral(" Animation type : "),
                                   {QStringLiteral("Monster (22 anims)"), QStringLiteral("Animal (14 anims)"),
                                    QStringLiteral("Sea (10 anims)")},
                                   area),
                    "animationTypeGroup");
    w_->animationTypeGroup->SetItemIndex(0);

    QStringList blendCaptions;
    for (const velmora::BlendModeName& entry : velmora::kBlendModeNames)
        blendCaptions << QString::fromLatin1(entry.Caption.data(), qsizetype(entry.Caption.size()));
    w_->blendModeGroup = Named(new RadioGroup(QStringLiteral(" Blend mode : "), blendCaptions, area), "blendModeGroup");

    w_->normalColourLabel = Named(new QLabel(QStringLiteral("Normal color (r,g,b) :"), area), "normalColourLabel");

    w_->normalColourField = Named(new NormalColourField(area), "normalColourField");
    w_->normalColourField->setMaximumWidth(60);

    w_->darkenButton = Named(new QPushButton(QStringLiteral("Darker image"), area), "darkenButton");
    w_->resetPaletteButton = Named(new QPushButton(QStringLiteral("Reset palette"), area), "resetPaletteButton");
    w_->resetPaletteButton->setToolTip(QStringLiteral("Undoes \"Darker image\": the action's own palette again"));
    w_->resetPaletteButton->setEnabled(false);

    w_->logView = MakeMemo(area, "logView");
    w_->logView->setLineWrapMode(QPlainTextEdit::NoWrap);
    w_->logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    w_->libraryField = Named(new QLineEdit(QStringLiteral("C:\\Ultima Online Enhanced\\build\\animationframe"), area), "libraryField");

    w_->browseButton = Named(new QPushButton(QStringLiteral("..."), area), "browseButton");

    w_->loadButton = Named(new QPushButton(QStringLiteral("Load directory"), area), "loadButton");

    w_->frameView = Named(new ImageView(ImageView::Placement::TopLeft, palette().color(QPalette::Window), area), "frameView");
    // Both views take the room a larger window gives: the frame view its width, the
    // canvas view its width and height.

    w_->canvasView = Named(new ImageView(ImageView::Placement::Centred, Qt::black, area), "canvasView");
    w_->canvasView->setContextMenuPolicy(Qt::CustomContextMenu);
    for (ImageView* view : {w_->frameView, w_->canvasView}) {
        view->SetPlaceholder(QStringLiteral("Open a library: File > Open library... or the path below"));
        view->setMinimumSize(120, 90);
    }

    w_->filterField = Named(new QLineEdit(area), "filterField");
    w_->filterField->setPlaceholderText(QStringLiteral("Filter: body, action file or name"));
    w_->filterField->setClearButtonEnabled(true);
    w_->filterField->setToolTip(QStringLiteral("Shows the bodies whose number contains this text, and the actions whose file name "
                                         "(04.bin) or action name (Walk) contains it"));
    w_->filmstrip = Named(new Filmstrip(area), "filmstrip");
    w_->palettePanel = Named(new PalettePanel(area), "palettePanel");
    w_->directionsView = Named(new DirectionsView(area), "directionsView");
    w_->directionsView->hide();
    views_ = new FrameViews({w_->frameView, w_->canvasView, w_->frameInfoView, w_->directionsView, w_->filmstrip}, this);
    viewOptions_ = new ViewOptions(this);
}

// library | information and settings | pictures, each in a splitter the user can drag;
// the root row under them. Panels have minimum sizes that keep every control whole at
// 800 x 600; what a larger window adds goes to the tree, the lines, the log and the pictures.
void MainWindow::BuildPanels() {
    QWidget* const area = client_;
    auto* library = Named(new QWidget(area), "pnlLibrary");
    auto* libraryLayout = new QVBoxLayout(library);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    libraryLayout->setSpacing(4);
    libraryLayout->addWidget(w_->filterField);
    auto* trees = Named(new QSplitter(Qt::Horizontal, library), "splTrees");
    trees->addWidget(w_->libraryView);
    trees->addWidget(w_->framesView);
    trees->setStretchFactor(0, 1);
    trees->setStretchFactor(1, 0);
    trees->setChildrenCollapsible(false);
    w_->libraryView->setMinimumWidth(120);
    w_->framesView->setMinimumWidth(40);
    libraryLayout->addWidget(trees, 1);

    auto* settings = Named(new QWidget, "pnlSettings");
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 4, 0);
    settingsLayout->setSpacing(6);
    settingsLayout->addWidget(w_->animationTypeGroup);
    settingsLayout->addWidget(w_->blendModeGroup);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(w_->normalColourLabel);
    colourRow->addWidget(w_->normalColourField);
    settingsLayout->addLayout(colourRow);
    auto* darkRow = new QHBoxLayout;
    darkRow->addStretch(1);
    darkRow->addWidget(w_->darkenButton);
    darkRow->addWidget(w_->resetPaletteButton);
    settingsLayout->addLayout(darkRow);
    settingsLayout->addWidget(w_->palettePanel);
    settingsLayout->addStretch(1);
    w_->animationTypeGroup->setMinimumHeight(w_->animationTypeGroup->sizeHint().height());
    w_->blendModeGroup->setMinimumHeight(w_->blendModeGroup->sizeHint().height());
    auto* settingsScroll = Named(new QScrollArea(area), "scrSettings");
    settingsScroll->setWidget(settings);
    settingsScroll->setWidgetResizable(true);
    settingsScroll->setFrameShape(QFrame::NoFrame);
    settingsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settingsScroll->setMinimumWidth(settings->sizeHint().width() + 16);

    w_->infoSplitter = Named(new QSplitter(Qt::Vertical, area), "infoSplitter");
    w_->infoSplitter->addWidget(w_->frameInfoView);
    w_->infoSplitter->addWidget(settingsScroll);
    w_->infoSplitter->addWidget(w_->logView);
    w_->infoSplitter->setChildrenCollapsible(false);
    w_->frameInfoView->setMinimumHeight(60);
    w_->logView->setMinimumHeight(60);
    settingsScroll->setMinimumHeight(80);
    // A taller window shows the settings and the palette whole first; the log gains least.
    w_->infoSplitter->setStretchFactor(0, 1);
    w_->infoSplitter->setStretchFactor(1, 4);
    w_->infoSplitter->setStretchFactor(2, 1);

    w_->viewsSplitter = Named(new QSplitter(Qt::Vertical, area), "viewsSplitter");
    w_->viewsSplitter->addWidget(w_->frameView);
    w_->viewsSplitter->addWidget(w_->canvasView);
    w_->viewsSplitter->addWidget(w_->directionsView);
    w_->viewsSplitter->addWidget(w_->filmstrip);
    w_->viewsSplitter->setChildrenCollapsible(false);
    w_->viewsSplitter->setStretchFactor(0, 1);
    w_->viewsSplitter->setStretchFactor(1, 2);
    w_->viewsSplitter->setStretchFactor(2, 2);
    w_->viewsSplitter->setStretchFactor(3, 0);

    w_->mainSplitter = Named(new QSplitter(Qt::Horizontal, area), "mainSplitter");
    w_->mainSplitter->addWidget(library);
    w_->mainSplitter->addWidget(w_->infoSplitter);
    w_->mainSplitter->addWidget(w_->viewsSplitter);
    w_->mainSplitter->setChildrenCollapsible(false);
    w_->mainSplitter->setStretchFactor(0, 1);
    w_->mainSplitter->setStretchFactor(1, 1);
    w_->mainSplitter->setStretchFactor(2, 3);

    auto* rootRow = new QHBoxLayout;
    rootRow->setSpacing(4);
    rootRow->addWidget(new QLabel(QStringLiteral("Library:"), area));
    rootRow->addWidget(w_->libraryField, 1);
    rootRow->addWidget(w_->browseButton);
    rootRow->addWidget(w_->loadButton);
    w_->browseButton->setFixedWidth(std::max(28, w_->browseButton->sizeHint().height()));
    w_->exportProgressBar = Named(new QProgressBar(area), "exportProgressBar");
    w_->exportProgressBar->setFormat(QStringLiteral("%v / %m frames"));
    w_->exportProgressBar->setAlignment(Qt::AlignCenter);
    w_->exportProgressBar->hide();
    w_->cancelExportButton = Named(new QPushButton(QStringLiteral("Cancel"), area), "cancelExportButton");
    w_->cancelExportButton->hide();
    rootRow->addWidget(w_->exportProgressBar, 1);
    rootRow->addWidget(w_->cancelExportButton);

    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(6, 6, 6, 4);
    outer->setSpacing(6);
    outer->addWidget(w_->mainSplitter, 1);
    outer->addLayout(rootRow);

    // Starting sizes; a remembered state replaces them (RestoreSettings).
    w_->mainSplitter->setSizes({260, 250, 610});
    trees->setSizes({190, 40});
    // The settings start tall enough for the palette's swatches; the height a larger
    // window gains goes mostly to them.
    w_->infoSplitter->setSizes({w_->frameInfoView->fontMetrics().lineSpacing() * 14 + 16, settings->sizeHint().height(), 60});
    w_->viewsSplitter->setSizes({240, 300, 300, 110});
}

void MainWindow::BuildMenus() {
    w_->libraryMenu = Named(new QMenu(this), "libraryMenu");
    w_->exportPaletteItem = Named(w_->libraryMenu->addAction(QStringLiteral("Export UOFiddler palette")),
                                      "exportPaletteItem");
    w_->exportMulPatcherItem = Named(w_->libraryMenu->addAction(QStringLiteral("Export Anim to Directory (mulpatcher)")),
                               "exportMulPatcherItem");
    w_->saveImageItem = Named(w_->libraryMenu->addAction(QStringLiteral("Save image")), "saveImageItem");
    w_->exportBmpItem = Named(w_->libraryMenu->addAction(QStringLiteral("Export BMPs to Directory (ignore animation type)")),
                         "exportBmpItem");
    w_->exportActionItem = Named(w_->libraryMenu->addAction(QStringLiteral("Export action as...")), "exportActionItem");
    w_->exportPaletteItem->setVisible(false);
    w_->exportActionItem->setVisible(false);
    w_->exportMulPatcherItem->setVisible(false);
    w_->saveImageItem->setVisible(false);

    w_->canvasMenu = Named(new QMenu(this), "canvasMenu");
    w_->saveBmpItem = Named(w_->canvasMenu->addAction(QStringLiteral("Save BMP")), "saveBmpItem");
}

void MainWindow::SetTabOrder() {
    // A radio group takes part through its items, one after the other.
    QList<QWidget*> order;
    auto add = [&order](QWidget* control) {
        if (auto* group = qobject_cast<RadioGroup*>(control)) {
            for (int i = 0; i < group->ItemCount(); ++i) order.append(group->Item(i));
        } else {
            order.append(control);
        }
    };
    const std::initializer_list<QWidget*> controls = {w_->filterField, w_->logView,   w_->libraryView,    w_->canvasView, w_->libraryField, w_->loadButton, w_->frameInfoView,
                                                      w_->darkenButton,   w_->resetPaletteButton, w_->blendModeGroup, w_->browseButton, w_->normalColourField,   w_->frameView, w_->framesView,       w_->animationTypeGroup};
    for (QWidget* control : controls)
        add(control);
    for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

void MainWindow::ConnectHandlers() {
    connect(w_->browseButton, &QPushButton::clicked, this, &MainWindow::ChooseLibrary);
    connect(w_->loadButton, &QPushButton::clicked, this, &MainWindow::LoadLibrary);
    // A text that is no integer is marked at the field, not reported in a box: the frames
    // keep the last colour the field held, so the views always show the chosen frame.
    connect(w_->normalColourField, &NormalColourField::ColourChosen, this, [this](std::int32_t colour) {
        document_.SetNormalColour(colour);
        RedrawShownFrame();
    });
    connect(w_->normalColourField, &NormalColourField::MarkChanged, this, &MainWindow::ShowColourMark);
    connect(w_->darkenButton, &QPushButton::clicked, this, &MainWindow::DarkenPalette);
    connect(w_->resetPaletteButton, &QPushButton::clicked, this, &MainWindow::ResetPalette);
    connect(w_->exportPaletteItem, &QAction::triggered, this, &MainWindow::ExportPalette);
    connect(w_->exportMulPatcherItem, &QAction::triggered, this, &MainWindow::ExportBodyMulPatcher);
    connect(w_->saveImageItem, &QAction::triggered, this, &MainWindow::SaveFrameImage);
    connect(w_->exportBmpItem, &QAction::triggered, this, &MainWindow::ExportBodyBmp);
    connect(w_->saveBmpItem, &QAction::triggered, this, &MainWindow::SaveCanvasBmp);
    connect(w_->exportActionItem, &QAction::triggered, this, &MainWindow::ExportActionAs);
    connect(w_->canvasView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { w_->canvasMenu->popup(w_->canvasView->viewport()->mapToGlobal(pos)); });
    connect(w_->libraryField, &QLineEdit::returnPressed, this, &MainWindow::LoadLibrary);
    connect(w_->blendModeGroup, &RadioGroup::ItemChanged, this, [this](int item) {
        document_.SetBlendMode(velmora::BlendModeFromIndex(item).value_or(velmora::BlendMode::Normal));
        RedrawShownFrame();
    });
    for (ImageView* view : {w_->frameView, w_->canvasView}) connect(view, &ImageView::ZoomStepRequested, this, &MainWindow::ZoomStep);
    connect(w_->animationTypeGroup, &RadioGroup::ItemChanged, this, &MainWindow::ShowClassicNames);
    connect(w_->filterField, &QLineEdit::textChanged, this, &MainWindow::ApplyBodyFilter);

    // The panels follow the document; the frames are drawn with what the controls say
    // from the start.
    w_->filmstrip->Follow(document_);
    w_->palettePanel->Follow(document_);
    connect(w_->palettePanel, &PalettePanel::SwatchClicked, &document_, &Document::ClickSwatch);
    velmora::RenderSettings settings;
    settings.Mode = velmora::BlendModeFromIndex(w_->blendModeGroup->ItemIndex()).value_or(velmora::BlendMode::Normal);
    settings.NormalColor = w_->normalColourField->Colour();
    settings.ScrollBarColor = ScrollBarColor();
    document_.SetSettings(settings);
    // A click on a thumbnail shows that frame, as a click in the tree would.
    connect(w_->filmstrip, &Filmstrip::FrameChosen, this, [this](std::int32_t index) {
        const LibraryPlace& place = document_.Place();
        if (place.Body.isEmpty() || document_.IsOpen(place.Body, place.Action)) RunHandler([this, index] { ShowFrame(index); });
    });
    // Space plays wherever the focus is not in a text or number field; Escape leaves one.
    for (QWidget* field : {static_cast<QWidget*>(w_->normalColourField), static_cast<QWidget*>(w_->libraryField), static_cast<QWidget*>(w_->filterField),
                           static_cast<QWidget*>(w_->sbFps)})
        field->installEventFilter(this);
    // The arrow keys step frames from either picture.
    for (ImageView* view : {w_->frameView, w_->canvasView}) view->installEventFilter(this);
}

// The tree and the frames list are views of the document's model; the tree's selection
// and the document's place follow each other.
void MainWindow::ConnectLibraryViews() {
    librarySelection_ = new LibrarySelection(document_, *libraryFilter_, *w_->libraryView->selectionModel(), this);
    connect(librarySelection_, &LibrarySelection::RowChosen, this, &MainWindow::OpenLibraryRow);
    connect(w_->libraryView, &LibraryView::MenuRequested, this, &MainWindow::ShowLibraryMenu);
    // Clicking the frame shown again draws it again (after an export showed its own).
    connect(w_->libraryView, &LibraryView::SelectedRowClicked, this, [this] {
        const QModelIndex row = libraryFilter_->mapToSource(w_->libraryView->SelectedRow());
        if (LibraryModel::LevelOf(row) == LibraryModel::Level::Frame) OpenLibraryRow(row);
    });
    // Shown only while it lists frames (a file shown alone): empty, it was a narrow
    // blank strip between the tree and the information lines.
    const auto showFrameList = [this] {
        w_->framesView->setRootIndex(document_.Model().FileAlone());
        w_->framesView->setVisible(document_.Model().rowCount(document_.Model().FileAlone()) > 0);
    };
    const LibraryModel* model = &document_.Model();
    connect(model, &QAbstractItemModel::rowsInserted, this, showFrameList);
    connect(model, &QAbstractItemModel::rowsRemoved, this, showFrameList);
    connect(model, &QAbstractItemModel::modelReset, this, showFrameList);
    // A frame of the file alone clicked in its list is shown.
    connect(w_->framesView, &QAbstractItemView::clicked, this, [this](const QModelIndex& frame) {
        if (LibraryModel::LevelOf(frame) == LibraryModel::Level::Frame) RunHandler([this, frame] { ShowFrame(frame.row()); });
    });
}
