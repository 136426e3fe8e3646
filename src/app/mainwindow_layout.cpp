// The window's controls: names, captions, defaults, places, anchors and tab order.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>
#include <QPushButton>

#include "core/render/rendersettings.h"
#include "imageview.h"
#include "librarytree.h"
#include "mainwindow.h"
#include "platformlook.h"
#include "radiogroup.h"

namespace {

// Hands the pointer back with its own type, so a control can be made, named and stored in one
// expression.
template <typename Control>
Control* Named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
    auto* memo = Named(new QPlainTextEdit(parent), name);
    memo->setReadOnly(true);
    // Without this a focused memo could keep the Tab key to itself and break the chain that
    // SetTabOrder builds.
    memo->setTabChangesFocus(true);
    memo->setUndoRedoEnabled(false);  // a log kept for undo would grow without end
    return memo;
}

}  // namespace

// Must run before SetTabOrder and ConnectHandlers, which use the pointers set here. Places are
// left, top, width and height within client_, the parent that owns the controls. The order of
// creation counts, since Qt stacks later siblings on top: tvTree ends at 8 + 113 = 121 and tvAnim
// begins at 119, so tvAnim covers the shared two pixels.
void MainWindow::BuildControls() {
    QWidget* const area = client_;
    tvTree = Named(new LibraryTreeWidget(area), "tvTree");
    tvTree->setIndentation(19);
    {
        // The selection stays highlighted when the tree loses focus.
        QPalette palette = tvTree->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        // The text colour has to follow the background, or the inactive text colour could be hard
        // to read on the active highlight.
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        tvTree->setPalette(palette);
    }
    anchors_.Add(tvTree, {8, 8, 113, 394}, akLeft | akTop | akBottom);

    tvAnim = Named(new NameTreeWidget(area), "tvAnim");
    tvAnim->setIndentation(19);
    tvAnim->setContextMenuPolicy(Qt::NoContextMenu);
    anchors_.Add(tvAnim, {119, 8, 74, 394}, akLeft | akTop | akBottom);

    mFrame = MakeMemo(area, "mFrame");
    // The lines are as readable as the rest of the window: its own font, where the
    // layout's 8-pixel font was too small to read. At that size 14 lines need more than
    // the memo's height, so a scroll bar appears when the lines do not all fit.
    mFrame->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The memo wraps its lines at its width, the default that only mMemo turns off, so there is
    // nothing to scroll sideways.
    mFrame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mFrame->document()->setDocumentMargin(1);
    mFrame->setPlainText(QStringLiteral("Image information:"));
    anchors_.Add(mFrame, {199, 8, 171, 145}, akLeft | akTop);

    // The order of the captions is a rule: StartExport clamps the item's index to 0..2 and casts
    // it straight to AnimationType.
    rgAType = Named(new RadioGroup(QStringLiteral(" Animation type : "),
                                   {QStringLiteral("Monster (22 anims)"), QStringLiteral("Animal (14 anims)"),
                                    QStringLiteral("Sea (10 anims)")},
                                   area),
                    "rgAType");
    rgAType->SetItemIndex(0);
    anchors_.Add(rgAType, {199, 159, 171, 58}, akLeft | akTop);

    QStringList blendCaptions;
    // The captions keep the order of the table, because ReadRenderSettings turns the chosen index
    // back into a mode. The length is passed along, so a caption needs no terminating zero.
    for (const velmora::BlendModeName& entry : velmora::kBlendModeNames)
        blendCaptions << QString::fromLatin1(entry.Caption.data(), qsizetype(entry.Caption.size()));
    rgBlend = Named(new RadioGroup(QStringLiteral(" Blend mode : "), blendCaptions, area), "rgBlend");
    anchors_.Add(rgBlend, {199, 223, 171, 114}, akLeft | akTop);

    lblColor = Named(new QLabel(QStringLiteral("Normal color (r,g,b) :"), area), "lblColor");
    // A label sizes itself to its text, which the platform's font may make wider.
    const QSize labelSize = lblColor->sizeHint().expandedTo({101, 13});
    // expandedTo takes the larger value of each dimension: a hint of 90 x 16 gives 101 x 16. The
    // field beside it begins at 320, so a label wider than 121 pixels runs beneath it.
    anchors_.Add(lblColor, {199, 343, labelSize.width(), labelSize.height()}, akLeft | akTop);

    // The text is given before textChanged is connected, so edtColorChange does not run for this
    // first value.
    edtColor = Named(new QLineEdit(QStringLiteral("235"), area), "edtColor");
    anchors_.Add(edtColor, {320, 343, 50, 21}, akLeft | akTop);

    btnDark = Named(new QPushButton(QStringLiteral("Darker image"), area), "btnDark");
    anchors_.Add(btnDark, {296, 376, 75, 25}, akLeft | akTop);

    mMemo = MakeMemo(area, "mMemo");
    mMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    mMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Held by the bottom edge only, the log keeps its height and moves down with the window, while
    // the trees above grow. They end at 8 + 394 = 402, which leaves 6 pixels between.
    anchors_.Add(mMemo, {8, 408, 361, 123}, akLeft | akBottom);

    // The object name differs from the member here, as it does for the two views, img2 and img1. A
    // lookup by name must use these.
    rootEdit = Named(new QLineEdit(QStringLiteral("C:\\Ultima Online Enhanced\\build\\animationframe"), area), "edit2");
    anchors_.Add(rootEdit, {8, 539, 177, 21}, akLeft | akBottom);

    btnBrowse = Named(new QPushButton(QStringLiteral("..."), area), "btnBrowse");
    anchors_.Add(btnBrowse, {184, 537, 26, 25}, akLeft | akBottom);

    btnDirectory = Named(new QPushButton(QStringLiteral("Load directory"), area), "btnDirectory");
    anchors_.Add(btnDirectory, {208, 537, 81, 25}, akLeft | akBottom);

    // palette() is the window's own again here; the tree's local copy ended with its block.
    frameView = Named(new ImageView(ImageView::Placement::TopLeft, palette().color(QPalette::Window), area), "img2");
    // Both views take the room a larger window gives: the frame view its width, the
    // canvas view its width and height.
    anchors_.Add(frameView, {376, 8, 456, 274}, akLeft | akTop | akRight);

    canvasView = Named(new ImageView(ImageView::Placement::Centred, Qt::black, area), "img1");
    // Without this policy the view would not emit customContextMenuRequested, and pmImage would
    // never open from it.
    canvasView->setContextMenuPolicy(Qt::CustomContextMenu);
    anchors_.Add(canvasView, {376, 288, 457, 274}, akLeft | akTop | akRight | akBottom);
}

// Both menus are children of the window, so SetExportRunning finds their actions with findChildren
// and disables them during a folder export.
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
    // Four entries start hidden, which leaves only the plain BMP export visible until the others
    // are switched on.
    mniExportUOFiddlerpalette->setVisible(false);
    mniExportAction->setVisible(false);
    mniExportDirectory->setVisible(false);
    mniSaveimage->setVisible(false);

    pmImage = Named(new QMenu(this), "pmImage");
    mniSaveBMP = Named(pmImage->addAction(QStringLiteral("Save BMP")), "mniSaveBMP");
}

// Needs the radio groups filled, since it goes through their items.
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
    // This is the focus order, which differs from the places on screen. rgAType has to stay last,
    // because BuildExportControls links its Cancel button behind the last item of that group.
    const std::initializer_list<QWidget*> controls = {mMemo,   tvTree,    canvasView,     rootEdit, btnDirectory, mFrame, btnDark,
                                                      rgBlend, btnBrowse, edtColor, frameView,  tvAnim,       rgAType};
    for (QWidget* control : controls)
        add(control);
    // Each call links one pair, so the pairs must follow in order: A, B, C gives A to B, then B to
    // C.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

// To be called once, after the controls and menus exist; a second call would make each handler run
// twice per signal.
void MainWindow::ConnectHandlers() {
    connect(btnBrowse, &QPushButton::clicked, this, &MainWindow::btnBrowseClick);
    connect(btnDirectory, &QPushButton::clicked, this, &MainWindow::btnDirectoryClick);
    // textChanged also fires for setText, and edtColorChange counts on that: after replacing 300
    // with 255 it returns, and the second run stores the colour and redraws.
    connect(edtColor, &QLineEdit::textChanged, this, &MainWindow::edtColorChange);
    connect(tvTree, &QTreeWidget::itemSelectionChanged, this, &MainWindow::tvTreeChange);
    connect(tvTree, &LibraryTreeWidget::MenuRequested, this, &MainWindow::tvTreeContextMenu);
    connect(btnDark, &QPushButton::clicked, this, &MainWindow::btnDarkClick);
    connect(mniExportUOFiddlerpalette, &QAction::triggered, this, &MainWindow::mniExportUOFiddlerpaletteClick);
    connect(mniExportDirectory, &QAction::triggered, this, &MainWindow::mniExportDirectoryClick);
    connect(mniSaveimage, &QAction::triggered, this, &MainWindow::mniSaveimageClick);
    connect(mniExportBMP, &QAction::triggered, this, &MainWindow::mniExportBMPClick);
    connect(mniSaveBMP, &QAction::triggered, this, &MainWindow::mniSaveBMPClick);
    connect(mniExportAction, &QAction::triggered, this, &MainWindow::mniExportActionClick);
    // A scroll area reports the position relative to its viewport, so the viewport does the
    // mapping to the screen. popup returns at once and does not wait for a choice.
    connect(canvasView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmImage->popup(canvasView->viewport()->mapToGlobal(pos)); });
    connect(rootEdit, &QLineEdit::returnPressed, this, &MainWindow::btnDirectoryClick);
    connect(rgBlend, &RadioGroup::ItemChanged, this, &MainWindow::RedrawShownFrame);
    connect(rgAType, &RadioGroup::ItemChanged, this, &MainWindow::UpdateStatusFields);
    // Clicking the node that is already selected changes no selection, so tvTreeChange stays
    // silent and the redraw needs this signal.
    connect(tvTree, &LibraryTreeWidget::SelectedNodeClicked, this, &MainWindow::RedrawShownFrame);
    for (ImageView* view : {frameView, canvasView}) connect(view, &ImageView::ZoomStepRequested, this, &MainWindow::ZoomStep);
}
