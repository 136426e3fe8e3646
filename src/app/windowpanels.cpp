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
#include "librarytree.h"
#include "mainwindow.h"
#include "platformlook.h"
#include "radiogroup.h"
#include "viewoptions.h"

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
    tvTree = Named(new LibraryTreeWidget(area), "tvTree");
    tvTree->setIndentation(19);
    tvTree->setColumnCount(2);  // the action's classic name beside its file name
    tvTree->setSelectionMode(QAbstractItemView::ExtendedSelection);  // several bodies for "Export bodies..."
    // A narrow tree keeps both ends of a name ("Attack...ne 2"); the tooltip has it whole.
    tvTree->setTextElideMode(Qt::ElideMiddle);
    {
        // The selection stays highlighted when the tree loses focus.
        QPalette palette = tvTree->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        tvTree->setPalette(palette);
    }

    tvAnim = Named(new NameTreeWidget(area), "tvAnim");
    tvAnim->setIndentation(19);
    tvAnim->setContextMenuPolicy(Qt::NoContextMenu);
    tvAnim->setToolTip(QStringLiteral("The frames a body export works on"));
    // Shown only while it holds frames (a body export, a file shown alone): empty, it
    // was a narrow blank strip between the tree and the information lines.
    tvAnim->hide();

    mFrame = MakeMemo(area, "mFrame");
    // The lines are as readable as the rest of the window: its own font, where the
    // layout's 8-pixel font was too small to read. At that size 14 lines need more than
    // the memo's height, so a scroll bar appears when the lines do not all fit.
    mFrame->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mFrame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mFrame->document()->setDocumentMargin(1);
    mFrame->setPlainText(QStringLiteral("Image information:"));
    mFrame->setLineWrapMode(QPlainTextEdit::NoWrap);

    rgAType = Named(new RadioGroup(QStringLiteral(" Animation type : "),
                                   {QStringLiteral("Monster (22 anims)"), QStringLiteral("Animal (14 anims)"),
                                    QStringLiteral("Sea (10 anims)")},
                                   area),
                    "rgAType");
    rgAType->SetItemIndex(0);

    QStringList blendCaptions;
    for (const velmora::BlendModeName& entry : velmora::kBlendModeNames)
        blendCaptions << QString::fromLatin1(entry.Caption.data(), qsizetype(entry.Caption.size()));
    rgBlend = Named(new RadioGroup(QStringLiteral(" Blend mode : "), blendCaptions, area), "rgBlend");

    lblColor = Named(new QLabel(QStringLiteral("Normal color (r,g,b) :"), area), "lblColor");

    edtColor = Named(new QLineEdit(QStringLiteral("235"), area), "edtColor");
    edtColor->setMaximumWidth(60);

    btnDark = Named(new QPushButton(QStringLiteral("Darker image"), area), "btnDark");
    btnResetPalette = Named(new QPushButton(QStringLiteral("Reset palette"), area), "btnResetPalette");
    btnResetPalette->setToolTip(QStringLiteral("Undoes \"Darker image\": the action's own palette again"));
    btnResetPalette->setEnabled(false);

    mMemo = MakeMemo(area, "mMemo");
    mMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    mMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    rootEdit = Named(new QLineEdit(QStringLiteral("C:\\Ultima Online Enhanced\\build\\animationframe"), area), "edit2");

    btnBrowse = Named(new QPushButton(QStringLiteral("..."), area), "btnBrowse");

    btnDirectory = Named(new QPushButton(QStringLiteral("Load directory"), area), "btnDirectory");

    frameView = Named(new ImageView(ImageView::Placement::TopLeft, palette().color(QPalette::Window), area), "img2");
    // Both views take the room a larger window gives: the frame view its width, the
    // canvas view its width and height.

    canvasView = Named(new ImageView(ImageView::Placement::Centred, Qt::black, area), "img1");
    canvasView->setContextMenuPolicy(Qt::CustomContextMenu);
    for (ImageView* view : {frameView, canvasView}) {
        view->SetPlaceholder(QStringLiteral("Open a library: File > Open library... or the path below"));
        view->setMinimumSize(120, 90);
    }

    edtFilter = Named(new QLineEdit(area), "edtFilter");
    edtFilter->setPlaceholderText(QStringLiteral("Filter: body, action file or name"));
    edtFilter->setClearButtonEnabled(true);
    edtFilter->setToolTip(QStringLiteral("Shows the bodies whose number contains this text, and the actions whose file name "
                                         "(04.bin) or action name (Walk) contains it"));
    filmstrip = Named(new Filmstrip(area), "filmstrip");
    palettePanel = Named(new PalettePanel(area), "palettePanel");
    directionsView = Named(new DirectionsView(area), "directionsView");
    directionsView->hide();
    views_ = new FrameViews({frameView, canvasView, mFrame, directionsView, filmstrip}, this);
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
    libraryLayout->addWidget(edtFilter);
    auto* trees = Named(new QSplitter(Qt::Horizontal, library), "splTrees");
    trees->addWidget(tvTree);
    trees->addWidget(tvAnim);
    trees->setStretchFactor(0, 1);
    trees->setStretchFactor(1, 0);
    trees->setChildrenCollapsible(false);
    tvTree->setMinimumWidth(120);
    tvAnim->setMinimumWidth(40);
    libraryLayout->addWidget(trees, 1);

    auto* settings = Named(new QWidget, "pnlSettings");
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 4, 0);
    settingsLayout->setSpacing(6);
    settingsLayout->addWidget(rgAType);
    settingsLayout->addWidget(rgBlend);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(lblColor);
    colourRow->addWidget(edtColor);
    settingsLayout->addLayout(colourRow);
    auto* darkRow = new QHBoxLayout;
    darkRow->addStretch(1);
    darkRow->addWidget(btnDark);
    darkRow->addWidget(btnResetPalette);
    settingsLayout->addLayout(darkRow);
    settingsLayout->addWidget(palettePanel);
    settingsLayout->addStretch(1);
    rgAType->setMinimumHeight(rgAType->sizeHint().height());
    rgBlend->setMinimumHeight(rgBlend->sizeHint().height());
    auto* settingsScroll = Named(new QScrollArea(area), "scrSettings");
    settingsScroll->setWidget(settings);
    settingsScroll->setWidgetResizable(true);
    settingsScroll->setFrameShape(QFrame::NoFrame);
    settingsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settingsScroll->setMinimumWidth(settings->sizeHint().width() + 16);

    splInfo = Named(new QSplitter(Qt::Vertical, area), "splInfo");
    splInfo->addWidget(mFrame);
    splInfo->addWidget(settingsScroll);
    splInfo->addWidget(mMemo);
    splInfo->setChildrenCollapsible(false);
    mFrame->setMinimumHeight(60);
    mMemo->setMinimumHeight(60);
    settingsScroll->setMinimumHeight(80);
    // A taller window shows the settings and the palette whole first; the log gains least.
    splInfo->setStretchFactor(0, 1);
    splInfo->setStretchFactor(1, 4);
    splInfo->setStretchFactor(2, 1);

    splViews = Named(new QSplitter(Qt::Vertical, area), "splViews");
    splViews->addWidget(frameView);
    splViews->addWidget(canvasView);
    splViews->addWidget(directionsView);
    splViews->addWidget(filmstrip);
    splViews->setChildrenCollapsible(false);
    splViews->setStretchFactor(0, 1);
    splViews->setStretchFactor(1, 2);
    splViews->setStretchFactor(2, 2);
    splViews->setStretchFactor(3, 0);

    splMain = Named(new QSplitter(Qt::Horizontal, area), "splMain");
    splMain->addWidget(library);
    splMain->addWidget(splInfo);
    splMain->addWidget(splViews);
    splMain->setChildrenCollapsible(false);
    splMain->setStretchFactor(0, 1);
    splMain->setStretchFactor(1, 1);
    splMain->setStretchFactor(2, 3);

    auto* rootRow = new QHBoxLayout;
    rootRow->setSpacing(4);
    rootRow->addWidget(new QLabel(QStringLiteral("Library:"), area));
    rootRow->addWidget(rootEdit, 1);
    rootRow->addWidget(btnBrowse);
    rootRow->addWidget(btnDirectory);
    btnBrowse->setFixedWidth(std::max(28, btnBrowse->sizeHint().height()));
    pbExport = Named(new QProgressBar(area), "pbExport");
    pbExport->setFormat(QStringLiteral("%v / %m frames"));
    pbExport->setAlignment(Qt::AlignCenter);
    pbExport->hide();
    btnCancelExport = Named(new QPushButton(QStringLiteral("Cancel"), area), "btnCancelExport");
    btnCancelExport->hide();
    rootRow->addWidget(pbExport, 1);
    rootRow->addWidget(btnCancelExport);

    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(6, 6, 6, 4);
    outer->setSpacing(6);
    outer->addWidget(splMain, 1);
    outer->addLayout(rootRow);

    // Starting sizes; a remembered state replaces them (RestoreSettings).
    splMain->setSizes({260, 250, 610});
    trees->setSizes({190, 40});
    // The settings start tall enough for the palette's swatches; the height a larger
    // window gains goes mostly to them.
    splInfo->setSizes({mFrame->fontMetrics().lineSpacing() * 14 + 16, settings->sizeHint().height(), 60});
    splViews->setSizes({240, 300, 300, 110});
}

void MainWindow::BuildMenus() {
    pmExport = Named(new QMenu(this), "pmExport");
    mniExportUOFiddlerpalette = Named(pmExport->addAction(QStringLiteral("Export UOFiddler palette")),
                                      "mniExportUOFiddlerpalette");
    mniExportDirectory = Named(pmExport->addAction(QStringLiteral("Export Anim to Directory (mulpatcher)")),
                               "mniExportDirectory");
    mniSaveimage = Named(pmExport->addAction(QStringLiteral("Save image")), "mniSaveimage");
    mniExportBMP = Named(pmExport->addAction(QStringLiteral("Export BMPs to Directory (ignore animation type)")),
                         "mniExportBMP");
    mniExportAction = Named(pmExport->addAction(QStringLiteral("Export action as...")), "mniExportAction");
    mniExportUOFiddlerpalette->setVisible(false);
    mniExportAction->setVisible(false);
    mniExportDirectory->setVisible(false);
    mniSaveimage->setVisible(false);

    pmImage = Named(new QMenu(this), "pmImage");
    mniSaveBMP = Named(pmImage->addAction(QStringLiteral("Save BMP")), "mniSaveBMP");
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
    const std::initializer_list<QWidget*> controls = {edtFilter, mMemo,   tvTree,    canvasView, rootEdit, btnDirectory, mFrame,
                                                      btnDark,   btnResetPalette, rgBlend, btnBrowse, edtColor,   frameView, tvAnim,       rgAType};
    for (QWidget* control : controls)
        add(control);
    for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

void MainWindow::ConnectHandlers() {
    connect(btnBrowse, &QPushButton::clicked, this, &MainWindow::btnBrowseClick);
    connect(btnDirectory, &QPushButton::clicked, this, &MainWindow::btnDirectoryClick);
    connect(edtColor, &QLineEdit::textChanged, this, &MainWindow::edtColorChange);
    connect(tvTree, &QTreeWidget::itemSelectionChanged, this, &MainWindow::tvTreeChange);
    connect(tvTree, &LibraryTreeWidget::MenuRequested, this, &MainWindow::tvTreeContextMenu);
    connect(btnDark, &QPushButton::clicked, this, &MainWindow::btnDarkClick);
    connect(btnResetPalette, &QPushButton::clicked, this, &MainWindow::ResetPalette);
    connect(mniExportUOFiddlerpalette, &QAction::triggered, this, &MainWindow::mniExportUOFiddlerpaletteClick);
    connect(mniExportDirectory, &QAction::triggered, this, &MainWindow::mniExportDirectoryClick);
    connect(mniSaveimage, &QAction::triggered, this, &MainWindow::mniSaveimageClick);
    connect(mniExportBMP, &QAction::triggered, this, &MainWindow::mniExportBMPClick);
    connect(mniSaveBMP, &QAction::triggered, this, &MainWindow::mniSaveBMPClick);
    connect(mniExportAction, &QAction::triggered, this, &MainWindow::mniExportActionClick);
    connect(canvasView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmImage->popup(canvasView->viewport()->mapToGlobal(pos)); });
    connect(rootEdit, &QLineEdit::returnPressed, this, &MainWindow::btnDirectoryClick);
    connect(rgBlend, &RadioGroup::ItemChanged, this, &MainWindow::RedrawShownFrame);
    connect(tvTree, &LibraryTreeWidget::SelectedNodeClicked, this, &MainWindow::RedrawShownFrame);
    for (ImageView* view : {frameView, canvasView}) connect(view, &ImageView::ZoomStepRequested, this, &MainWindow::ZoomStep);
    connect(rgAType, &RadioGroup::ItemChanged, this, &MainWindow::ShowClassicNames);
    connect(edtFilter, &QLineEdit::textChanged, this, &MainWindow::ApplyBodyFilter);

    const auto showFrameList = [this] { tvAnim->setVisible(tvAnim->topLevelItemCount() > 0); };
    connect(tvAnim->model(), &QAbstractItemModel::rowsInserted, this, showFrameList);
    connect(tvAnim->model(), &QAbstractItemModel::rowsRemoved, this, showFrameList);
    connect(tvAnim->model(), &QAbstractItemModel::modelReset, this, showFrameList);

    // The panels follow the document; the frames are drawn with what the controls say
    // from the start.
    filmstrip->Follow(document_);
    palettePanel->Follow(document_);
    connect(palettePanel, &PalettePanel::SwatchClicked, &document_, &Document::ClickSwatch);
    document_.SetSettings(ReadRenderSettings());
    // A click on a thumbnail selects that frame's node, as a click in the tree would.
    connect(filmstrip, &Filmstrip::FrameChosen, this, [this](std::int32_t index) {
        QTreeWidgetItem* node = tvTree->SelectedNode();
        if (node && NodeLevel(node) == 2) node = node->parent();
        if (node && NodeLevel(node) == 1 && index >= 0 && index < node->childCount()) tvTree->setCurrentItem(node->child(index));
    });
    // Space plays wherever the focus is not in a text or number field; Escape leaves one.
    for (QWidget* field : {static_cast<QWidget*>(edtColor), static_cast<QWidget*>(rootEdit), static_cast<QWidget*>(edtFilter),
                           static_cast<QWidget*>(sbFps)})
        field->installEventFilter(this);
    // The arrow keys step frames from either picture.
    for (ImageView* view : {frameView, canvasView}) view->installEventFilter(this);
}
