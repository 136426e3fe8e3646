// The loaded action's palette as swatches, sixteen to a row: the index, the colour and
// the transparency show when the mouse rests on one. A click on one marks its pixels in
// the frame (the document keeps the mark, the panel frames its swatch).
#pragma once

#include <QWidget>
#include <vector>

#include "core/base/types.h"

class Document;

class PalettePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 16;
    static constexpr int kSwatch = 11;

    explicit PalettePanel(QWidget* parent = nullptr);

    void SetPalette(const std::vector<velmora::PaletteColour>& palette);
    void Clear() { SetPalette({}); }
    // From now on the panel shows the palette of the document's action, none without one.
    void Follow(const Document& document);
    const std::vector<velmora::PaletteColour>& Palette() const { return palette_; }
    // The swatch under `pos`, or -1.
    int IndexAt(const QPoint& pos) const;
    // What the tooltip says for entry `index`.
    QString Describe(int index) const;
    // The swatch framed as marked, or -1.
    int Marked() const { return marked_; }
    // Where swatch `index` lies in the panel.
    QRect SwatchRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A click on swatch `index`, or beside the swatches (-1).
    void SwatchClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<velmora::PaletteColour> palette_;
    int marked_ = -1;
};
