// The controls of the view options: the View menu's zoom factors and backgrounds, the
// outline's and the origin's checks and the tool bar's zoom and background lists. What the user picks in
// them sets the options, and they show the options however those were set (menu, tool
// bar, keys, wheel, settings), so that they always agree.
#pragma once

#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QActionGroup;
class QColor;
class QComboBox;
class ViewOptions;

class ViewOptionControls : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QActionGroup* Zooms = nullptr;  // each item's data is its zoom's key ("4x", "fit")
        QComboBox* ZoomList = nullptr;  // the same keys as item data
        // Checkerboard, black and a colour of the user's, in that order, in the menu and the list.
        QList<QAction*> Backgrounds;
        QComboBox* BackgroundList = nullptr;
        QAction* Outline = nullptr;
        QAction* Origin = nullptr;
    };
    // Asks the user for the background colour, starting from the one shown, and hands the
    // answer on (an invalid colour when the user cancels).
    using ColourChooser = std::function<void(const QColor& shown, std::function<void(const QColor&)> chosen)>;

    ViewOptionControls(const Controls& controls, ColourChooser chooseColour, QObject* parent);
    // From now on the controls set `options` and show them.
    void Bind(ViewOptions& options);

private:
    void Show();

    Controls c_;
    ColourChooser chooseColour_;
    ViewOptions* options_ = nullptr;
};
