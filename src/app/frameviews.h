// The views of one frame: the frame and canvas pictures, the canvas's outline, origin
// cross and onion skin, the frame's marked palette entry, the information lines, the
// all-directions view and the filmstrip's mark. They
// are always set together from one FrameView, so that they never show parts of two
// frames, whether the frame is the document's or one a running export just wrote. For a
// frame of the document they also say what the pointer is over on either picture.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/base/error.h"
#include "core/format/animdata.h"
#include "core/render/frameindices.h"
#include "core/render/frameview.h"
#include "core/render/rendersettings.h"

class DirectionsView;
class Document;
class Filmstrip;
class ImageView;
class QPlainTextEdit;
class ViewOptions;

class FrameViews : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        ImageView* Frame = nullptr;
        ImageView* Canvas = nullptr;
        QPlainTextEdit* Lines = nullptr;
        DirectionsView* Directions = nullptr;
        Filmstrip* Strip = nullptr;
    };
    FrameViews(const Widgets& widgets, QObject* parent);

    // From now on every frame the document moves to is drawn, with its render settings,
    // and the frame view marks the pixels of the document's marked palette entry.
    // What drawing it came to is told by the signals below, not thrown.
    void Follow(const Document& document);
    // From now on both pictures take the zoom and background of `options`, and the
    // canvas outlines the frame's box and crosses the origin while they say so.
    void Follow(const ViewOptions& options);

    // What drawing a frame came to: nothing for an index that names no frame; else the
    // frame is in the frame view, and unless `Refusal` says why the frame is larger than
    // its canvas, in every view. `CanvasNote` says why a canvas over the limits is missing.
    struct Drawn {
        bool Any = false;
        QString Refusal;
        QString CanvasNote;
    };
    // Draws frame `index` of `animation` with `settings`, into the bitmaps the views
    // showed before. Raises velmora::Error as the decoder does, with the views unchanged.
    Drawn Draw(const velmora::LoadedAnimation& animation, std::int32_t index, const velmora::RenderSettings& settings);
    // Shows `view`, made already, of frame `index` of `animation` (the end of an export).
    void Show(const velmora::FrameView& view, const velmora::LoadedAnimation& animation, std::int32_t index,
              const velmora::RenderSettings& settings);
    // Frame `index` of the action a running export holds, as the export made it: its
    // pictures, lines and outline `box`; no onion skin and no other directions.
    void ShowExported(const velmora::FrameView& view, std::int32_t index, const QRect& box);
    // A frame that does not fit its canvas, as the export holds it: the frame view only.
    void ShowRefusedFrame(const velmora::Bitmap32& frame);
    // Nothing shown; both pictures say `placeholder`. The lines go too unless `keepLines`.
    void Clear(const QString& placeholder, bool keepLines);

    // The previous frame of the direction faintly under the current one (from the next frame shown).
    void SetOnionSkin(bool on) { onionSkin_ = on; }
    bool OnionSkin() const { return onionSkin_; }
    // True while both pictures hold a frame.
    bool ShowsFrame() const;
    // What the status bar says of the pixels: where the pointer is over a picture of the
    // document's frame and what lies there ("x 12, y -40: index 37, #A0B0C0"); else the
    // marked entry, with how many pixels of the frame use it; else nothing.
    QString PixelText() const;

signals:
    // Every view shows frame `index` (of the export's action, for an exported frame).
    void Shown(std::int32_t index);
    // The views show no frame.
    void Cleared();
    // The document's frame could not be drawn; the views show what they showed before.
    void DrawFailed(const velmora::Error& error);
    // The document's frame is larger than its canvas: only the frame view shows it.
    void Refused(const QString& refusal);
    // The document's frame is shown without its canvas, which is over the limits.
    void CanvasNoted(const QString& note);
    // PixelText() may say something else.
    void PixelTextChanged();

private:
    void ShowDocumentFrame(std::int32_t index);
    void ShowLines(const velmora::FrameView& view);
    void ShowPictures(velmora::FrameView& view, bool exchange);
    void TakeOptions(const ViewOptions& options);
    void ShowMark();
    void TakePointer(std::optional<QPoint> pixel, bool onCanvas);
    // The shown frame is no frame of the document any more.
    void ForgetIndices();

    Widgets w_;
    const Document* document_ = nullptr;
    bool outline_ = false;
    bool onionSkin_ = false;
    QRect box_;  // the shown frame's box on the canvas
    bool origin_ = true;
    std::optional<QPoint> originPoint_;  // the origin on the shown canvas, when it lies on it
    // The palette indices of the document's frame `indexedFrame_` shown; -1: the views
    // show no frame of the document.
    velmora::FrameIndices indices_;
    std::int32_t indexedFrame_ = -1;
    std::optional<QPoint> pointer_;  // the pixel under the mouse
    bool pointerOnCanvas_ = false;
    // The bitmaps the views showed before the current ones; the next frame is drawn into
    // them instead of new ones.
    velmora::FrameView spare_;
};
