// How the pictures are shown, apart from what they show: the zoom, what shows behind
// transparent pixels, the outline of the frame's box and the origin's cross on the canvas. The views, the
// View menu's checks, the tool bar's lists and the status bar's zoom follow Changed;
// the settings store keeps them from run to run.
#pragma once

#include <QObject>

#include "core/render/zoom.h"
#include "imageview.h"

class QSettings;

class ViewOptions : public QObject {
    Q_OBJECT
public:
    explicit ViewOptions(QObject* parent = nullptr);

    velmora::Zoom CurrentZoom() const { return zoom_; }
    // A factor outside the ones offered is taken as the nearest of them.
    void SetZoom(velmora::Zoom zoom);
    // One step in (steps > 0) or out from `shownScale`, the scale the canvas shows at.
    void StepZoom(int steps, double shownScale);
    const ViewBackground& Background() const { return background_; }
    void SetBackground(const ViewBackground& background);
    bool OutlineShown() const { return outline_; }
    void SetOutlineShown(bool shown);
    // A small cross where the animation's origin (0, 0) lies on the canvas; on by default.
    bool OriginShown() const { return origin_; }
    void SetOriginShown(bool shown);

    // What the previous run left in `store`; the defaults for what it holds none of.
    void Restore(const QSettings& store);
    void Store(QSettings& store) const;

signals:
    // After every setting, changed or not: a control that showed another choice (a
    // colour chooser cancelled) is put back.
    void Changed();

private:
    velmora::Zoom zoom_;
    ViewBackground background_;
    bool outline_ = false;
    bool origin_ = true;
};
