/*
 * Asks for everything a build of an action needs, starting from the values of the last request,
 * and checks what was typed before it lets itself close; the build itself is started elsewhere.
 * Any change of the input text runs InputChanged, which keeps the Build button, the anchor note
 * and the suggested output path in step with it. The suggestion stops once outputEdited_ is set,
 * so a path the user chose is kept. On OK, accept() tests the fields one after another and stops
 * at the first mistake, which MarkField and lblError show. Request() then reads the widgets back
 * into a request.
 */
#include "actionbuilddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "opendialog.h"
#include "core/authoring/actioninput.h"
#include "core/base/error.h"
#include "dialogrows.h"

namespace {

// Hands back the pointer it was given, so that a widget can be made, named and stored in one
// expression. The name is read as Latin-1 and is what findChild and style sheets see.
template <typename T>
T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

}  // namespace

ActionBuildDialog::ActionBuildDialog(const ActionBuildRequest& last, const QString& outputFolder, QWidget* parent)
    : QDialog(parent), outputFolder_(outputFolder) {
    setObjectName(QStringLiteral("dlgBuildAction"));
    setWindowTitle(QStringLiteral("Build action from frames"));

    edtInput = Named(new QLineEdit(last.Input, this), "edtBuildInput");
    edtInput->setMinimumWidth(360);
    edtInput->setPlaceholderText(QStringLiteral("a sprite sheet's JSON, or a folder of PNG frames"));
    auto* btnInputFile = Named(new QPushButton(QStringLiteral("JSON..."), this), "btnBuildInputFile");
    auto* btnInputFolder = Named(new QPushButton(QStringLiteral("Folder..."), this), "btnBuildInputFolder");
    edtAnchor = Named(new QLineEdit(last.Anchor, this), "edtBuildAnchor");
    edtAnchor->setPlaceholderText(QStringLiteral("X,Y"));
    edtAnchor->setToolTip(QStringLiteral("Where the animation's origin lies in each frame; wins over what the input says"));
    // MarkField writes its error over the tool tip, so the normal text is kept in this property to
    // be put back when the mark goes. A field without the property gets an empty tool tip back.
    edtAnchor->setProperty("plainToolTip", edtAnchor->toolTip());
    edtAnchor->setMaximumWidth(120);
    lblAnchorNote = Named(new QLabel(this), "lblBuildAnchorNote");
    lblAnchorNote->setWordWrap(true);
    chkEdges = Named(new QCheckBox(QStringLiteral("Semi-transparent pixels become edge pixels weighted by their alpha"), this),
                     "chkBuildEdges");
    chkEdges->setChecked(last.Edges);
    chkDither = Named(new QCheckBox(QStringLiteral("Dither when more than 256 colours are reduced to one palette"), this),
                      "chkBuildDither");
    chkDither->setChecked(last.Dither);
    chkPartial = Named(new QCheckBox(QStringLiteral("Allow a frame count that is not five equal directions"), this),
                       "chkBuildPartial");
    chkPartial->setChecked(last.AllowPartialDirections);
    chkCropped = Named(new QCheckBox(QStringLiteral("Frames of different sizes are cropped on purpose: each placed by its anchor"), this),
                       "chkBuildCropped");
    chkCropped->setChecked(last.CroppedFrames);
    edtKeyColour = Named(new QLineEdit(last.KeyColour, this), "edtBuildKeyColour");
    edtKeyColour->setPlaceholderText(QStringLiteral("RRGGBB"));
    edtKeyColour->setToolTip(QStringLiteral("The colour that stands for transparent in pictures flattened onto it; "
                                            "pixels of exactly that colour are left out"));
    edtKeyColour->setProperty("plainToolTip", edtKeyColour->toolTip());
    edtKeyColour->setMaximumWidth(120);
    auto* keyNote = new QLabel(QStringLiteral("Optional: for pictures with no transparent pixel."), this);
    // Both callbacks reach into this dialog. Once the first has set outputEdited_, InputChanged no
    // longer replaces the path; until then last.Output gives way to a suggestion as soon as there
    // is an input.
    const OutputPathRow outputRow = MakeOutputPathRow(this, last.Output, "edtBuildOutput", "btnBuildOutput",
                                                      [this] { outputEdited_ = true; }, [this] { BrowseOutput(); });
    edtOutput = outputRow.Field;
    auto* note = new QLabel(QStringLiteral("Kept as <body>/<action>.bin, the output is a library of its own that opens at "
                                           "once, and an overlay for velmora-cli patch."),
                            this);
    note->setTextFormat(Qt::PlainText);  // "<body>/<action>" is no markup
    note->setWordWrap(true);

    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(edtInput, 1);
    inputRow->addWidget(btnInputFile);
    inputRow->addWidget(btnInputFolder);
    auto* anchorRow = new QHBoxLayout;
    anchorRow->addWidget(edtAnchor);
    anchorRow->addWidget(lblAnchorNote, 1);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(edtKeyColour);
    keyRow->addWidget(keyNote, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Pictures:"), inputRow);
    form->addRow(QStringLiteral("Anchor:"), anchorRow);
    form->addRow(QStringLiteral("Edges:"), chkEdges);
    form->addRow(QStringLiteral("Colours:"), chkDither);
    form->addRow(QStringLiteral("Directions:"), chkPartial);
    form->addRow(QStringLiteral("Sizes:"), chkCropped);
    form->addRow(QStringLiteral("Key colour:"), keyRow);
    form->addRow(QStringLiteral("Write to:"), outputRow.Layout);
    QDialogButtonBox* buttons = MakeOkCancel(this, "bbBuildAction", QStringLiteral("Build"));
    // Kept as a member because InputChanged switches it on and off; it must be set before the
    // first call of that method below.
    btnBuild = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    lblError = Named(new QLabel(this), "lblBuildError");
    // The messages quote paths and typed text, which must not be taken for markup.
    lblError->setTextFormat(Qt::PlainText);
    lblError->setWordWrap(true);
    lblError->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    layout->addWidget(lblError);
    layout->addWidget(buttons);

    // textChanged also fires when the program sets the text, so SetInput and the two browse
    // buttons refresh the dialog just as typing does. The fields below use textEdited, which
    // answers to the user's typing alone.
    connect(edtInput, &QLineEdit::textChanged, this, &ActionBuildDialog::InputChanged);
    // A mark goes as soon as the field is edited.
    connect(edtAnchor, &QLineEdit::textEdited, this, [this] {
        MarkField(edtAnchor, {});
        lblError->clear();
    });
    connect(edtKeyColour, &QLineEdit::textEdited, this, [this] {
        MarkField(edtKeyColour, {});
        lblError->clear();
    });
    connect(edtOutput, &QLineEdit::textEdited, this, [this] {
        MarkField(edtOutput, {});
        lblError->clear();
    });
    connect(btnInputFile, &QPushButton::clicked, this, &ActionBuildDialog::BrowseInputFile);
    connect(btnInputFolder, &QPushButton::clicked, this, &ActionBuildDialog::BrowseInputFolder);
    // The text given to edtInput at its construction came before the connection, so the first
    // state of button, note and output is set by hand. It has to come last, as it uses widgets
    // made throughout the constructor.
    InputChanged();
}

// Goes through textChanged, so InputChanged follows by itself; setting the text already there
// emits nothing and changes nothing.
void ActionBuildDialog::SetInput(const QString& input) { edtInput->setText(input); }

// The anchor is asked for where the input gives none; the output follows the input's name.
void ActionBuildDialog::InputChanged() {
    const QString input = edtInput->text().trimmed();
    // Spaces alone count as no input.
    btnBuild->setEnabled(!input.isEmpty());
    // The order matters: AnchorNeeded is not asked about an empty path.
    const bool needed = !input.isEmpty() && AnchorNeeded(input);
    lblAnchorNote->setText(needed ? QStringLiteral("Needed: the input does not say where the origin lies.")
                                  : QStringLiteral("Optional: the input's own anchor is used when empty."));
    // Until the output is edited, each new input replaces the whole suggestion. An emptied input
    // leaves the last one standing.
    if (!outputEdited_ && !input.isEmpty()) edtOutput->setText(QDir::toNativeSeparators(SuggestedBuildOutput(input, outputFolder_)));
    MarkField(edtInput, {});
    if (lblError) lblError->clear();
}

// An empty reason takes the mark away and restores the normal tool tip; any other colours the
// field and becomes its tool tip, which accept() then copies into lblError.
void ActionBuildDialog::MarkField(QLineEdit* field, const QString& why) {
    field->setStyleSheet(why.isEmpty() ? QString() : QStringLiteral("QLineEdit { background: #ffd0d0; color: #a00000; }"));
    field->setToolTip(why.isEmpty() ? field->property("plainToolTip").toString() : why);
    // Focus moves only when a mark is set. Clearing one happens while the user types, perhaps in
    // another field, and must not pull the cursor away.
    if (!why.isEmpty()) field->setFocus(Qt::OtherFocusReason);
}

// A mistake the user can mend in the dialog keeps it open with the field marked, rather
// than closing it for an error box and a dialog to fill in again.
void ActionBuildDialog::accept() {
    const QString input = edtInput->text().trimmed();
    // True for a file as well as a folder, since the input may be either. An empty path does not
    // exist and so is turned down here too.
    if (!QFileInfo::exists(input)) {
        MarkField(edtInput, QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(input)));
        lblError->setText(edtInput->toolTip());
        return;
    }
    const QString anchor = edtAnchor->text().trimmed();
    // An empty anchor skips the parse. Otherwise ParseAnchor is called just for the Error it may
    // throw: its result is dropped, and Request() passes on the text itself.
    if (!anchor.isEmpty()) {
        try {
            (void)velmora::ParseAnchor(anchor.toStdString());
        } catch (const velmora::Error& error) {
            MarkField(edtAnchor, QString::fromUtf8(error.what()));
            lblError->setText(edtAnchor->toolTip());
            return;
        }
    }
    const QString key = edtKeyColour->text().trimmed();
    // Same pattern as the anchor, reached only when that one was empty or parsed, so one mistake
    // is shown at a time.
    if (!key.isEmpty()) {
        try {
            (void)velmora::ParseKeyColour(key.toStdString());
        } catch (const velmora::Error& error) {
            MarkField(edtKeyColour, QString::fromUtf8(error.what()));
            lblError->setText(edtKeyColour->toolTip());
            return;
        }
    }
    // Just emptiness is tested; whether the path can be written is not known at this point.
    if (edtOutput->text().trimmed().isEmpty()) {
        MarkField(edtOutput, QStringLiteral("Name the BIN file to write."));
        lblError->setText(edtOutput->toolTip());
        return;
    }
    // Reached once no check has returned early; this is what closes the dialog as accepted.
    QDialog::accept();
}

void ActionBuildDialog::BrowseInputFile() {
    OpenFileDialog(this, {.Mode = QFileDialog::ExistingFile, .Accept = QFileDialog::AcceptOpen, .Title = QStringLiteral("Sprite sheet's JSON"), .Start = edtInput->text(), .Filters = {QStringLiteral("Sprite sheet descriptions (*.json)")}, .Filter = {}}, [this](const QString& chosen, const QString&) {
        // An empty choice leaves the field as it was. A real one sets the text, and InputChanged
        // then suggests a matching output.
        if (!chosen.isEmpty()) edtInput->setText(QDir::toNativeSeparators(chosen));
    });
}

void ActionBuildDialog::BrowseInputFolder() {
    OpenFileDialog(this, {.Mode = QFileDialog::Directory, .Accept = QFileDialog::AcceptOpen, .Title = QStringLiteral("Folder of PNG frames"), .Start = edtInput->text(), .Filters = {}, .Filter = {}}, [this](const QString& chosen, const QString&) {
        if (!chosen.isEmpty()) edtInput->setText(QDir::toNativeSeparators(chosen));
    });
}

void ActionBuildDialog::BrowseOutput() {
    OpenFileDialog(this, {.Mode = QFileDialog::AnyFile, .Accept = QFileDialog::AcceptSave, .Title = QStringLiteral("BIN action file"), .Start = edtOutput->text(), .Filters = {QStringLiteral("BIN action files (*.bin)")}, .Filter = {}}, [this](const QString& chosen, const QString&) {
        if (chosen.isEmpty()) return;
        edtOutput->setText(QDir::toNativeSeparators(chosen));
        // setText does not emit textEdited, so the flag is set by hand; otherwise the next change
        // of input would replace the chosen path.
        outputEdited_ = true;
    });
}

// Trims the texts just as accept() does, so the values handed over are the ones that were checked.
// Anchor and key colour stay text.
ActionBuildRequest ActionBuildDialog::Request() const {
    ActionBuildRequest request;
    request.Input = edtInput->text().trimmed();
    request.Anchor = edtAnchor->text().trimmed();
    request.Edges = chkEdges->isChecked();
    request.Dither = chkDither->isChecked();
    request.AllowPartialDirections = chkPartial->isChecked();
    request.CroppedFrames = chkCropped->isChecked();
    request.KeyColour = edtKeyColour->text().trimmed();
    request.Output = edtOutput->text().trimmed();
    return request;
}
