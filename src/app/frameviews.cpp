/*
 * Renders a frame and passes the result to every widget that shows part of it. For a document's
 * frame the path runs from ShowDocumentFrame through Draw, which renders into spare_, to Show,
 * which fills the widgets and ends with the Shown signal; an export enters with pictures already
 * made. The methods share indexedFrame_, which is -1 unless indices_ belong to the document's
 * frame on show, and ShowMark and PixelText use indices_ only then. A method that changes the
 * frame picture therefore drops the indices before it calls ShowMark.
 */
#include "frameviews.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <exception>
#include <optional>

#include "core/library/directions.h"
#include "directionsview.h"
#include "document.h"
#include "errorreport.h"
#include "filmstrip.h"
#include "imageview.h"
#include "shownnames.h"
#include "viewoptions.h"

namespace {

// From frame to frame most information lines keep their text; only the lines that
// change are replaced, which spares laying out the others again.
void ReplaceLines(QPlainTextEdit* memo, const QStringList& lines) {
    QTextDocument* document = memo->document();
    // An empty document still counts one block, so a single new line would match it by count; the
    // isEmpty test sends that case to setPlainText. An empty list never matches and clears the
    // text.
    if (document->blockCount() != lines.size() || document->isEmpty()) {
        memo->setPlainText(lines.join(QLatin1Char('\n')));
        return;
    }
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    QTextBlock block = document->begin();
    for (const QString& line : lines) {
        if (block.text() != line) {
            cursor.setPosition(block.position());
            // A block's length includes its separator, which must stay out of the selection or the
            // line would merge with the next. "abc" at position 10 has length 4, so 10 to 13 is
            // replaced.
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            cursor.insertText(line);
        }
        block = block.next();
    }
    cursor.endEditBlock();
}

// The box takes its size from the bitmap handed in and its place on the canvas from the animation.
QRect FrameBox(const velmora::LoadedAnimation& animation, std::int32_t index, const velmora::Bitmap32& frame) {
    const velmora::CanvasPoint place = velmora::FramePlace(animation, index);
    return QRect(place.X, place.Y, frame.Width, frame.Height);
}

// The canvas of frame `index`, or nothing for a frame that cannot be drawn or placed.
velmora::Bitmap32 CanvasOf(const velmora::LoadedAnimation& animation, std::int32_t index,
                           const velmora::RenderSettings& settings, bool frameWhenRefused) {
    try {
        // A view of its own keeps spare_ out of this, as Show calls here while spare_ holds the
        // bitmaps kept for the next draw.
        velmora::FrameView view = velmora::RenderFrameView(animation, index, settings);
        if (view.CanvasFits) return std::move(view.Canvas);
        // The directions view accepts the bare frame. The onion skin does not ask for it, because
        // ImageView ignores an underlay whose size differs from the canvas.
        if (frameWhenRefused) return std::move(view.Frame);
    } catch (const std::exception&) {
        // Nothing for a frame that cannot be drawn; the shown frame itself stands.
    }
    return {};
}

}  // namespace

FrameViews::FrameViews(const Widgets& widgets, QObject* parent) : QObject(parent), w_(widgets) {
    for (ImageView* view : {w_.Frame, w_.Canvas}) {
        const bool onCanvas = view == w_.Canvas;
        connect(view, &ImageView::PointerOver, this, [this, onCanvas](QPoint pixel) { TakePointer(pixel, onCanvas); });
        connect(view, &ImageView::PointerGone, this, [this, onCanvas] {
            // If the canvas reports the pointer before the frame view reports it gone, the late
            // signal must not wipe the new position.
            if (pointerOnCanvas_ == onCanvas) TakePointer(std::nullopt, onCanvas);
        });
    }
}

// Only the address is kept, so the document must live as long as it is followed. Nothing is drawn
// until its next FrameChanged.
void FrameViews::Follow(const Document& document) {
    document_ = &document;
    connect(&document, &Document::FrameChanged, this, &FrameViews::ShowDocumentFrame);
    connect(&document, &Document::MarkChanged, this, &FrameViews::ShowMark);
    // The indices are of the animation before; the next frame shown maps its own.
    connect(&document, &Document::ActionChanged, this, [this] {
        ForgetIndices();
        ShowMark();
    });
}

// The highlight stays on the picture until ShowMark runs, so callers follow this with ShowMark.
void FrameViews::ForgetIndices() {
    indexedFrame_ = -1;
    indices_ = {};
}

void FrameViews::TakePointer(std::optional<QPoint> pixel, bool onCanvas) {
    pointer_ = pixel;
    pointerOnCanvas_ = onCanvas;
    emit PixelTextChanged();
}

void FrameViews::ShowMark() {
    const std::optional<std::uint8_t> entry = document_ ? document_->MarkedEntry() : std::nullopt;
    if (entry && indexedFrame_ >= 0) {
        const std::vector<velmora::PaletteColour>& palette = document_->Animation().BinPalette;
        const velmora::PaletteColour colour = *entry < palette.size() ? palette[*entry] : velmora::PaletteColour{};
        // The mark is painted into a copy, so the view's own bitmap keeps its true colours.
        velmora::Bitmap32 marked = w_.Frame->Bitmap();
        velmora::MarkEntryPixels(indices_, *entry, velmora::MarkColourFor(colour), marked);
        w_.Frame->SetHighlight(std::move(marked));
    } else {
        w_.Frame->SetHighlight({});
    }
    emit PixelTextChanged();
}

QString FrameViews::PixelText() const {
    if (!document_) return {};
    const velmora::LoadedAnimation& animation = document_->Animation();
    if (pointer_ && indexedFrame_ >= 0) {
        // A canvas pixel is not a frame pixel, so that probe also needs the animation and the
        // frame's index.
        const velmora::PixelProbe probe = pointerOnCanvas_
                                              ? velmora::ProbeCanvas(animation, indexedFrame_, indices_, pointer_->x(), pointer_->y())
                                              : velmora::ProbeFrame(indices_, pointer_->x(), pointer_->y());
        return QString::fromStdString(velmora::PixelProbeText(animation, probe));
    }
    if (const std::optional<std::uint8_t> entry = document_->MarkedEntry())
        return QString::fromStdString(indexedFrame_ >= 0 ? velmora::MarkedEntryText(animation, *entry, indices_)
                                                         : velmora::PaletteEntryText(animation, *entry));
    return {};
}

void FrameViews::ShowDocumentFrame(std::int32_t index) {
    // Kept outside the try block so that the signals sent after it are not covered by the handler.
    // An index that names no frame leaves this empty and sends no signal.
    Drawn drawn;
    try {
        drawn = Draw(document_->Animation(), index, document_->Settings());
    } catch (...) {
        emit DrawFailed(CaughtError());
        return;
    }
    if (!drawn.Refusal.isEmpty()) {
        emit Refused(drawn.Refusal);
        return;
    }
    if (!drawn.CanvasNote.isEmpty()) emit CanvasNoted(drawn.CanvasNote);
}

FrameViews::Drawn FrameViews::Draw(const velmora::LoadedAnimation& animation, std::int32_t index,
                                   const velmora::RenderSettings& settings) {
    if (index < 0 || std::size_t(index) >= animation.DrawFrames.size()) return {};
    // Rendering comes before the first change to a widget, so an exception here leaves the views
    // as they were.
    velmora::RenderFrameViewInto(animation, index, settings, {}, spare_);
    Drawn drawn;
    drawn.Any = true;
    if (!spare_.CanvasFits) {
        // Only the frame picture and its mark change here: the canvas and the lines keep their
        // content, and Shown is not emitted.
        w_.Frame->ExchangeBitmap(spare_.Frame);
        ForgetIndices();
        ShowMark();
        drawn.Refusal = QString::fromUtf8(spare_.Refusal->what());
        return drawn;
    }
    // A missing canvas is no refusal: Show still runs, with an empty canvas bitmap.
    if (spare_.CanvasMissing) drawn.CanvasNote = QString::fromUtf8(spare_.CanvasMissing->what());
    Show(spare_, animation, index, settings);
    return drawn;
}

// After an exchange `view` holds the pictures shown before. Without it the widgets get copies and
// `view` is unchanged.
void FrameViews::ShowPictures(velmora::FrameView& view, bool exchange) {
    if (exchange) {
        w_.Frame->ExchangeBitmap(view.Frame);
        w_.Canvas->ExchangeBitmap(view.Canvas);  // empty when the canvas is over the limits
    } else {
        w_.Frame->SetBitmap(view.Frame);
        w_.Canvas->SetBitmap(view.Canvas);
    }
}

void FrameViews::ShowLines(const velmora::FrameView& view) {
    QStringList lines;
    lines.reserve(qsizetype(view.InfoLines.size()));
    for (const std::string& line : view.InfoLines) lines.append(QString::fromUtf8(line));
    ReplaceLines(w_.Lines, lines);
}

void FrameViews::Show(const velmora::FrameView& shown, const velmora::LoadedAnimation& animation, std::int32_t index,
                      const velmora::RenderSettings& settings) {
    const bool valid = index >= 0 && std::size_t(index) < animation.DrawFrames.size();
    // The lines are read before the bitmaps change hands.
    ShowLines(shown);
    // Only spare_ may give its bitmaps away; a caller's view is const and is copied. The cast
    // below is sound because spare_ itself is not const.
    const bool own = &shown == &spare_;
    ShowPictures(const_cast<velmora::FrameView&>(shown), own);
    // The size is read from the widget because after an exchange `shown` holds the previous frame.
    // The box is remembered even while the outline is off, so TakeOptions can turn it on without a
    // redraw.
    box_ = valid ? FrameBox(animation, index, w_.Frame->Bitmap()) : QRect();
    w_.Canvas->SetOutline(outline_ ? box_ : QRect());
    originPoint_.reset();
    if (valid) {
        const velmora::CanvasPoint origin = velmora::OriginOnCanvas(animation);
        const QPoint point(origin.X, origin.Y);
        // On a canvas 100 pixels wide x runs from 0 to 99, so an origin at x 100 gets no cross. An
        // empty canvas contains no point.
        if (QRect(0, 0, w_.Canvas->Bitmap().Width, w_.Canvas->Bitmap().Height).contains(point)) originPoint_ = point;
    }
    w_.Canvas->SetOriginMark(origin_ ? originPoint_ : std::nullopt);
    // Only a frame of the document is asked what lies under the pointer: an export's
    // last frame is shown with the document's animation too.
    ForgetIndices();
    if (valid && document_ && &animation == &document_->Animation()) {
        try {
            velmora::MapFrameIndices(animation, index, indices_);
            // Set only after the mapping succeeded, so a failure leaves -1.
            indexedFrame_ = index;
        } catch (const std::exception&) {
            ForgetIndices();  // the frame was drawn at this size, so this is not expected
        }
    }
    // Must follow ShowPictures, since a new bitmap drops the highlight in ImageView.
    ShowMark();
    velmora::Bitmap32 underlay;
    if (onionSkin_ && valid) {
        // The frame before, within the same direction (its last frame before its first).
        const std::optional<std::int32_t> direction = velmora::DirectionOf(index, animation.FrameCount);
        const velmora::FrameRange range =
            velmora::DirectionFrames(animation.FrameCount, direction.value_or(velmora::kAllDirections));
        // A lone frame would be its own predecessor, so it gets no underlay, and the empty bitmap
        // passed on below removes an earlier one.
        if (range.Count > 1 && range.Contains(index)) {
            // In a range of 8 frames starting at 8, frame 8 wraps round to 15 and frame 9 takes 8.
            const std::int32_t previous = index == range.First ? range.First + range.Count - 1 : index - 1;
            underlay = CanvasOf(animation, previous, settings, false);
        }
    }
    w_.Canvas->SetUnderlay(std::move(underlay));
    // A strip with another number of frames is left alone, as the index would not fit its
    // pictures.
    if (w_.Strip->FrameCount() == animation.FrameCount) w_.Strip->SetCurrentFrame(index);
    // Each direction costs a full render, so this is skipped while the view is hidden.
    if (w_.Directions->isVisible() && valid) {
        std::array<velmora::Bitmap32, 5> pictures;
        const std::optional<std::int32_t> direction = velmora::DirectionOf(index, animation.FrameCount);
        const std::int32_t perDirection = velmora::FramesPerDirection(animation.FrameCount);
        if (direction && perDirection > 0) {
            // With 8 frames per direction, frame 19 of direction 2 is step 3, so direction 0 shows
            // frame 3 and direction 1 frame 11.
            const std::int32_t step = index - *direction * perDirection;
            for (std::int32_t d = 0; d < velmora::kDirectionCount; ++d)
                pictures[std::size_t(d)] = CanvasOf(animation, d * perDirection + step, settings, true);
        }
        w_.Directions->SetPictures(pictures);
    }
    // Sent last, so that receivers find every widget already updated.
    emit Shown(index);
}

void FrameViews::ShowExported(const velmora::FrameView& view, std::int32_t index, const QRect& box) {
    ShowLines(view);
    w_.Frame->SetBitmap(view.Frame);
    w_.Canvas->SetBitmap(view.Canvas);
    box_ = box;
    w_.Canvas->SetOutline(outline_ ? box_ : QRect());
    // Forgotten as well as hidden, so that switching the origin option on cannot bring back the
    // cross of an earlier frame.
    originPoint_.reset();
    w_.Canvas->SetOriginMark(std::nullopt);
    ForgetIndices();
    ShowMark();
    w_.Canvas->SetUnderlay({});
    // The other directions and the filmstrip are of the action the export left.
    w_.Directions->Clear();
    w_.Strip->SetCurrentFrame(-1);
    emit Shown(index);
}

void FrameViews::ShowRefusedFrame(const velmora::Bitmap32& frame) {
    w_.Frame->SetBitmap(frame);
    ForgetIndices();
    ShowMark();
}

void FrameViews::Clear(const QString& placeholder, bool keepLines) {
    w_.Frame->Clear(ShownText(placeholder));
    w_.Canvas->Clear(ShownText(placeholder));
    // ImageView::Clear has taken the outline and cross off the pictures; these are the remembered
    // values behind them.
    box_ = QRect();
    originPoint_.reset();
    ForgetIndices();
    ShowMark();
    if (!keepLines) w_.Lines->clear();
    w_.Directions->Clear();
    emit Cleared();
}

void FrameViews::Follow(const ViewOptions& options) {
    connect(&options, &ViewOptions::Changed, this, [this, &options] { TakeOptions(options); });
    // Changed reports later changes only, so the present options are applied at once.
    TakeOptions(options);
}

void FrameViews::TakeOptions(const ViewOptions& options) {
    for (ImageView* view : {w_.Frame, w_.Canvas}) {
        view->SetZoom(options.CurrentZoom());
        view->SetBackground(options.Background());
    }
    w_.Directions->SetBackground(options.Background());
    outline_ = options.OutlineShown();
    // The remembered box and origin are drawn only while both pictures hold a frame, so changing
    // an option puts no marks on an empty canvas.
    w_.Canvas->SetOutline(outline_ && ShowsFrame() ? box_ : QRect());
    origin_ = options.OriginShown();
    w_.Canvas->SetOriginMark(origin_ && ShowsFrame() ? originPoint_ : std::nullopt);
}

// False also when the frame is shown but its canvas is over the limits, as the canvas bitmap is
// then empty.
bool FrameViews::ShowsFrame() const { return !w_.Frame->Bitmap().Empty() && !w_.Canvas->Bitmap().Empty(); }
