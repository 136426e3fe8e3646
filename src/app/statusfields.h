// The status bar's fields that say where the user is: the library's folder, the body,
// the action with its classic name for the chosen animation type, the frame with its
// direction, the zoom, and what the pointer is over (or the marked palette entry); with them the items that depend on the same things:
// "Export action as..." while an open action or one of its frames is selected,
// "Export bodies..." while a loaded library shows bodies, "Reset palette" while the
// palette is darker than the action's own.
//
// Everything comes from the document: the body, the action and the frame from its place,
// so that a body alone, or an action that could not be loaded, is named without being
// loaded; the action's name is for the model's animation type.
#pragma once

#include <QObject>

class Document;
class FrameViews;
class ImageView;
class QAction;
class QLabel;
class ViewOptions;

class StatusFields : public QObject {
    Q_OBJECT
public:
    struct Fields {
        QLabel* Folder = nullptr;
        QLabel* Body = nullptr;
        QLabel* Action = nullptr;
        QLabel* Frame = nullptr;
        QLabel* Zoom = nullptr;
        // The views' PixelText(), hidden while it says nothing; the folder is hidden
        // while it is shown.
        QLabel* Pixel = nullptr;
    };
    struct Items {
        QAction* ExportAction = nullptr;
        QAction* ExportBodies = nullptr;
        QAction* ResetPalette = nullptr;
    };
    // What the fields follow. The canvas gives the scale a fitted zoom comes to; the
    // views say when it may have changed.
    struct Sources {
        const Document* Doc = nullptr;
        const ViewOptions* Options = nullptr;
        const ImageView* Canvas = nullptr;
        const FrameViews* Views = nullptr;
    };

    StatusFields(const Fields& fields, const Items& items, QObject* parent);
    // From now on the fields and the items follow `sources`, which outlive this.
    void Follow(const Sources& sources);
    // Follows nothing any more: for a window whose widgets go.
    void Unfollow();
    // While a job runs the window holds the items disabled: they are left alone until
    // released, then set for what is selected then.
    void HoldItems(bool held);

private:
    void Show();
    void ShowPixel();

    Fields f_;
    Items items_;
    Sources s_;
    bool held_ = false;
};
