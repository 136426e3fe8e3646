/*
 * Holds the view settings and announces them with one signal, Changed, which carries no values:
 * listeners read the current ones back. Each setter stores its value and emits. Restore fills the
 * fields directly and signals once at the end, and Store writes the same keys in forms that
 * Restore can read.
 */
#include "viewoptions.h"

#include <QSettings>
#include <algorithm>

namespace {

const QString kZoomKey = QStringLiteral("view/zoom");
const QString kBackgroundKey = QStringLiteral("view/background");
const QString kOutlineKey = QStringLiteral("view/outline");
const QString kOriginKey = QStringLiteral("view/origin");

// The counterpart of BackgroundFromText: the two must agree on every text. A colour is written as
// "#rrggbb", so pure red becomes "#ff0000" and any transparency is not kept.
QString BackgroundText(const ViewBackground& background) {
    switch (background.Style) {
        case ViewBackground::Kind::Black:
            return QStringLiteral("black");
        case ViewBackground::Kind::Colour:
            return background.Colour.name();
        case ViewBackground::Kind::Checkerboard:
            break;
    }
    return QStringLiteral("checkerboard");
}

// Needs the leading "#", so a colour name such as "red" is not taken although QColor knows it. Any
// other text, an empty one from a missing setting included, gives the default background.
ViewBackground BackgroundFromText(const QString& text) {
    if (text == QLatin1String("black")) return {ViewBackground::Kind::Black, Qt::black};
    const QColor colour = QColor::fromString(text);
    if (text.startsWith(QLatin1Char('#')) && colour.isValid()) return {ViewBackground::Kind::Colour, colour};
    return {};
}

}  // namespace

ViewOptions::ViewOptions(QObject* parent) : QObject(parent) {}

void ViewOptions::SetZoom(velmora::Zoom zoom) {
    zoom.Factor = std::clamp(zoom.Factor, velmora::kMinZoomFactor, velmora::kMaxZoomFactor);
    zoom_ = zoom;
    emit Changed();
}

void ViewOptions::StepZoom(int steps, double shownScale) {
    // Only the sign of steps counts: 3 moves a single step in, just as 1 does.
    SetZoom(steps > 0 ? velmora::ZoomIn(zoom_, shownScale) : velmora::ZoomOut(zoom_, shownScale));
}

void ViewOptions::SetBackground(const ViewBackground& background) {
    background_ = background;
    emit Changed();
}

void ViewOptions::SetOutlineShown(bool shown) {
    outline_ = shown;
    emit Changed();
}

void ViewOptions::SetOriginShown(bool shown) {
    origin_ = shown;
    emit Changed();
}

void ViewOptions::Restore(const QSettings& store) {
    // A missing setting reads as "1x"; a text that does not parse leaves the zoom already held.
    if (const auto zoom = velmora::ParseZoom(store.value(kZoomKey, QStringLiteral("1x")).toString().toStdString()))
        zoom_ = *zoom;
    background_ = BackgroundFromText(store.value(kBackgroundKey).toString());
    outline_ = store.value(kOutlineKey, false).toBool();
    origin_ = store.value(kOriginKey, true).toBool();
    // Limits the stored factor to the offered range and emits the one Changed, after every field
    // is set, so listeners do not see a half-restored state.
    SetZoom(zoom_);
}

void ViewOptions::Store(QSettings& store) const {
    store.setValue(kZoomKey, QString::fromStdString(velmora::ZoomKey(zoom_)));
    store.setValue(kBackgroundKey, BackgroundText(background_));
    store.setValue(kOutlineKey, outline_);
    store.setValue(kOriginKey, origin_);
}
