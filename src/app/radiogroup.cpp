#include "radiogroup.h"

#include <QButtonGroup>
#include <QPainter>
#include <QRadioButton>
#include <algorithm>

namespace {

constexpr int kItemLeft = 8;
constexpr int kCaptionLeft = 8;

}  // namespace

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    for (int i = 0; i < items.size(); ++i) buttons_->addButton(new QRadioButton(items[i], this), i);
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) emit ItemChanged(ItemIndex());
    });
}

int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = buttons_->button(index)) button->setChecked(true);
}

QRadioButton* RadioGroup::Item(int index) const {
    return qobject_cast<QRadioButton*>(buttons_->button(index));
}

int RadioGroup::ItemCount() const { return int(buttons_->buttons().size()); }

int RadioGroup::CaptionHeight() const { return fontMetrics().height(); }

// The caption and one row per item, each as tall as a radio button wants.
QSize RadioGroup::sizeHint() const {
    int width = kCaptionLeft + fontMetrics().horizontalAdvance(title()) + 8;
    int height = CaptionHeight() + 4;
    for (int i = 0; i < ItemCount(); ++i) {
        const QSize item = Item(i)->sizeHint();
        width = std::max(width, kItemLeft + item.width() + 4);
        height += item.height();
    }
    return {width, height};
}

// The items share the space below the caption in equal rows, as a classic radio group
// lays them out; a row never grows taller than an item needs.
void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    const int count = ItemCount();
    if (count == 0) return;
    const int top = CaptionHeight();
    const int available = height() - top - 3;
    for (int i = 0; i < count; ++i) {
        const int rowTop = top + available * i / count;
        const int rowBottom = top + available * (i + 1) / count;
        Item(i)->setGeometry(kItemLeft, rowTop, width() - kItemLeft - 4, rowBottom - rowTop);
    }
}

// An etched frame whose top line runs through the middle of the caption, and the
// caption over a gap in it.
void RadioGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, CaptionHeight() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    const QRect caption(kCaptionLeft, 0, fontMetrics().horizontalAdvance(title()), CaptionHeight());
    painter.fillRect(caption, palette().color(backgroundRole()));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, title());
}
