/*
 * Ties the view options to their menu items and lists in both directions. Bind connects what the
 * user picks to the setters of ViewOptions; each setter emits Changed, and Show then writes the
 * options back into the controls. This does not run in circles, because the zoom and background
 * handlers listen to triggered and activated, which setChecked and setCurrentIndex do not emit.
 * Bind must come first, as Show and the handlers use the options it stores.
 */
#include "viewoptioncontrols.h"

#include <QAction>
#include <QActionGroup>
#include <QColor>
#include <QComboBox>

#include "viewoptions.h"

ViewOptionControls::ViewOptionControls(const Controls& controls, ColourChooser chooseColour, QObject* parent)
    : QObject(parent), c_(controls), chooseColour_(std::move(chooseColour)) {}

void ViewOptionControls::Bind(ViewOptions& options) {
    options_ = &options;
    // The menu and the list share this handler, since both carry the zoom's key as data. A key
    // that does not parse leaves the zoom as it is.
    const auto setZoom = [this](const QVariant& key) {
        if (const auto zoom = velmora::ParseZoom(key.toString().toStdString(), options_->CurrentZoom())) options_->SetZoom(*zoom);
    };
    connect(c_.Zooms, &QActionGroup::triggered, this, [setZoom](QAction* action) { setZoom(action->data()); });
    connect(c_.ZoomList, &QComboBox::activated, this, [this, setZoom](int index) { setZoom(c_.ZoomList->itemData(index)); });
    // Show uses the background kind's number as an index into the same actions, so this order, the
    // enum's and that of Backgrounds must agree.
    const QList<ViewBackground::Kind> kinds = {ViewBackground::Kind::Checkerboard, ViewBackground::Kind::Black};
    // Picking a fixed background keeps the colour held so far, so the chooser later starts from
    // it.
    for (qsizetype i = 0; i < kinds.size() && i < c_.Backgrounds.size(); ++i)
        connect(c_.Backgrounds[i], &QAction::triggered, this,
                [this, kind = kinds[i]] { options_->SetBackground({kind, options_->Background().Colour}); });
    // The entry after the two fixed kinds, index 2, asks for a colour instead of setting one
    // directly.
    if (c_.Backgrounds.size() > kinds.size()) {
        connect(c_.Backgrounds[kinds.size()], &QAction::triggered, this, [this] {
            chooseColour_(options_->Background().Colour, [this](const QColor& colour) {
                // A cancelled choice sets the background it leaves, which puts the checks back.
                options_->SetBackground(colour.isValid() ? ViewBackground{ViewBackground::Kind::Colour, colour}
                                                         : options_->Background());
            });
        });
    }
    // Going through the menu's action gives the list the same behaviour, the colour question
    // included.
    connect(c_.BackgroundList, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < c_.Backgrounds.size()) c_.Backgrounds[index]->trigger();
    });
    connect(c_.Outline, &QAction::toggled, this, [this](bool shown) { options_->SetOutlineShown(shown); });
    connect(c_.Origin, &QAction::toggled, this, [this](bool shown) { options_->SetOriginShown(shown); });
    connect(options_, &ViewOptions::Changed, this, &ViewOptionControls::Show);
    Show();
}

void ViewOptionControls::Show() {
    const QString zoomKey = QString::fromStdString(velmora::ZoomKey(options_->CurrentZoom()));
    for (QAction* action : c_.Zooms->actions()) action->setChecked(action->data().toString() == zoomKey);
    // A key that the list does not hold gives -1, which leaves the list with no current entry.
    c_.ZoomList->setCurrentIndex(c_.ZoomList->findData(zoomKey));
    const int background = int(options_->Background().Style);
    if (background < c_.Backgrounds.size()) c_.Backgrounds[background]->setChecked(true);
    c_.BackgroundList->setCurrentIndex(background);
    // Checking it tells the options again, which changes nothing.
    if (c_.Outline->isChecked() != options_->OutlineShown()) c_.Outline->setChecked(options_->OutlineShown());
    // The comparison ends the round trip: checking the item emits toggled, the setter emits
    // Changed, and the Show that follows finds both equal.
    if (c_.Origin->isChecked() != options_->OriginShown()) c_.Origin->setChecked(options_->OriginShown());
}
