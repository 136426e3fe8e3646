// Anchored placement: each control keeps its distance to the window edges it is
// anchored to, measured on the layout the window was designed at.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

enum Anchor : unsigned {
    akLeft = 1u << 0,
    akTop = 1u << 1,
    akRight = 1u << 2,
    akBottom = 1u << 3,
};

class AnchorLayout {
public:
    explicit AnchorLayout(QSize designClient) : design_(designClient) {}

    // Places the control at `designRect` (on the design client) and remembers its anchors.
    void Add(QWidget* control, QRect designRect, unsigned anchors);
    // Moves and sizes every control for a client of `client`.
    void Apply(QSize client) const;
    // Where a control anchored so would lie on a client of `client`.
    static QRect Place(QRect designRect, unsigned anchors, QSize design, QSize client);

private:
    struct Entry {
        QWidget* Control;
        QRect DesignRect;
        unsigned Anchors;
    };
    QSize design_;
    std::vector<Entry> entries_;
};
