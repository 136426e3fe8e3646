// The "all directions" view: the five directions of the opened action side by side, each
// at the same step of its own frames, so that playback shows all of them moving at once.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>

#include "core/base/types.h"
#include "imageview.h"

class DirectionsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDirections = 5;

    explicit DirectionsView(QWidget* parent = nullptr);

    // The canvases of the five directions (an empty one shows nothing there).
    void SetPictures(const std::array<velmora::Bitmap32, kDirections>& pictures);
    void Clear();
    // What shows through transparent pixels, as in the other views.
    void SetBackground(const ViewBackground& background);
    const QImage& Picture(int direction) const { return pictures_[std::size_t(direction)]; }

    // Where direction `direction`'s picture is drawn (empty when it has none) and its
    // name under it. The five stand apart, their feet on one line, each name just under
    // the pictures.
    QRect PictureRect(int direction) const;
    QRect NameRect(int direction) const;
    // "direction N", or only the number where the cell is too narrow for the words.
    QString Name(int direction) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect Cell(int direction) const;
    QSize PictureSize(int direction) const;
    int PicturesBottom() const;

    void Compose(std::size_t direction);

    std::array<velmora::Bitmap32, kDirections> bitmaps_;
    std::array<QImage, kDirections> pictures_;
    ViewBackground background_;
};
