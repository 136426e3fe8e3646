// The "all directions" view: the five directions of the opened action side by side, each
// at the same step of its own frames, so that playback shows all of them moving at once.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>

#include "core/base/types.h"

class DirectionsView : public QWidget {
    Q_OBJECT
public:
    explicit DirectionsView(QWidget* parent = nullptr);

    // The canvases of the five directions (an empty one shows nothing there).
    void SetPictures(const std::array<velmora::Bitmap32, 5>& pictures);
    void Clear();
    const QImage& Picture(int direction) const { return pictures_[std::size_t(direction)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QImage, 5> pictures_;
};
