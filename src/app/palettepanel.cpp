/*
 * Draws the palette as a grid of swatches under a title line, reports clicks on them and describes
 * each in a tooltip. SwatchRect holds the geometry that painting, hit testing and tooltips share,
 * so the grid changes in one place. The colours are a copy, renewed by the document's signals once
 * Follow has been called.
 */
#include "palettepanel.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "document.h"

namespace {

constexpr int kTitleGap = 4;

}  // namespace

PalettePanel::PalettePanel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
}

void PalettePanel::SetPalette(const std::vector<velmora::PaletteColour>& palette) {
    palette_ = palette;
    // The number of rows may have changed, so the layout has to ask for sizeHint again.
    updateGeometry();
    update();
}

void PalettePanel::Follow(const Document& document) {
    // Nothing is copied at the call itself: the panel fills at the first signal. The document is
    // held by reference, and the connections end with either object.
    const auto show = [this, &document] { SetPalette(document.Animation().BinPalette); };
    connect(&document, &Document::ActionChanged, this, show);
    connect(&document, &Document::PaletteChanged, this, show);
    connect(&document, &Document::MarkChanged, this, [this, &document] {
        marked_ = document.MarkedEntry() ? int(*document.MarkedEntry()) : -1;
        update();
    });
}

void PalettePanel::mousePressEvent(QMouseEvent* event) {
    // A click beside the swatches is reported too, with index -1.
    if (event->button() == Qt::LeftButton) emit SwatchClicked(IndexAt(event->position().toPoint()));
    QWidget::mousePressEvent(event);
}

QSize PalettePanel::sizeHint() const {
    // Rounds up, so kColumns + 1 colours take two rows; an empty palette still gets the height of
    // one.
    const int rows = std::max(1, int((palette_.size() + kColumns - 1) / kColumns));
    return {kColumns * kSwatch + 2, fontMetrics().height() + kTitleGap + rows * kSwatch + 2};
}

QRect PalettePanel::SwatchRect(int index) const {
    const int top = fontMetrics().height() + kTitleGap;
    // Each swatch is one pixel smaller than its cell, which leaves a gap between neighbours. Index
    // kColumns starts the second row.
    return {1 + (index % kColumns) * kSwatch, top + (index / kColumns) * kSwatch, kSwatch - 1, kSwatch - 1};
}

int PalettePanel::IndexAt(const QPoint& pos) const {
    for (int i = 0; i < int(palette_.size()); ++i)
        if (SwatchRect(i).adjusted(0, 0, 1, 1).contains(pos)) return i;
    return -1;
}

QString PalettePanel::Describe(int index) const {
    if (index < 0 || std::size_t(index) >= palette_.size()) return {};
    const velmora::PaletteColour& c = palette_[std::size_t(index)];
    // Red 255, green 128, blue 0 reads as #FF8000: two hex digits each, padded with zeros.
    return QStringLiteral("Index %1: red %2, green %3, blue %4 (#%5), transparency %6")
        .arg(index)
        .arg(c.Red)
        .arg(c.Green)
        .arg(c.Blue)
        .arg(QStringLiteral("%1%2%3")
                 .arg(c.Red, 2, 16, QLatin1Char('0'))
                 .arg(c.Green, 2, 16, QLatin1Char('0'))
                 .arg(c.Blue, 2, 16, QLatin1Char('0'))
                 .toUpper())
        .arg(c.Transparency);
}

void PalettePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // palette() is the widget's own colour scheme; palette_ holds the colours on show.
    painter.setPen(palette().color(QPalette::WindowText));
    const QString title = palette_.empty() ? QStringLiteral("Palette: none loaded")
                                           : QStringLiteral("Palette: %1 colours").arg(palette_.size());
    painter.drawText(QRect(0, 0, width(), fontMetrics().height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    for (int i = 0; i < int(palette_.size()); ++i) {
        const velmora::PaletteColour& c = palette_[std::size_t(i)];
        const QRect box = SwatchRect(i);
        painter.fillRect(box, QColor(c.Red, c.Green, c.Blue));
        painter.setPen(QColor(0, 0, 0, 60));
        // A one-pixel outline reaches one pixel past its rectangle on the right and bottom, so the
        // rectangle is shrunk to stay on the swatch.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
    // The mark may outlast a change to a shorter palette, so it is checked against the current
    // size.
    if (marked_ >= 0 && std::size_t(marked_) < palette_.size()) {
        // Black inside white, so that the frame shows around any colour.
        const QRect box = SwatchRect(marked_);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1));
        // This ring lies one pixel outside the swatch; the one-pixel left margin in SwatchRect
        // leaves room for it in the first column.
        painter.drawRect(box.adjusted(-1, -1, 0, 0));
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
}

bool PalettePanel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = IndexAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), Describe(index), this, SwatchRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
