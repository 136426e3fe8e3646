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
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            cursor.insertText(line);
        }
        block = block.next();
    }
    cursor.endEditBlock();
}

QRect FrameBox(const velmora::LoadedAnimation& animation, std::int32_t index, const velmora::Bitmap32& frame) {
    const velmora::CanvasPoint place = velmora::FramePlace(animation, index);
    return QRect(place.X, place.Y, frame.Width, frame.Height);
}

// The canvas of frame `index`, or nothing for a frame that cannot be drawn or placed.
velmora::Bitmap32 CanvasOf(const velmora::LoadedAnimation& animation, std::int32_t index,
                           const velmora::RenderSettings& settings, bool frameWhenRefused) {
    try {
        velmora::FrameView view = velmora::RenderFrameView(animation, index, settings);
        if (view.CanvasFits) return std::move(view.Canvas);
        if (frameWhenRefused) return std::move(view.Frame);
    } catch (const std::exception&) {
        // Nothing for a frame that cannot be drawn; the shown frame itself stands.
    }
    return {};
}

}  // namespace

FrameViews::FrameViews(const Widgets& widgets, QObject* parent) : QObject(parent), w_(widgets) {}

void FrameViews::Follow(const Document& document) {
    document_ = &document;
    connect(&document, &Document::FrameChanged, this, &FrameViews::ShowDocumentFrame);
}

void FrameViews::ShowDocumentFrame(std::int32_t index) {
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
    velmora::RenderFrameViewInto(animation, index, settings, {}, spare_);
    Drawn drawn;
    drawn.Any = true;
    if (!spare_.CanvasFits) {
        w_.Frame->ExchangeBitmap(spare_.Frame);
        drawn.Refusal = QString::fromUtf8(spare_.Refusal);
        return drawn;
    }
    if (spare_.CanvasMissing) drawn.CanvasNote = QString::fromUtf8(spare_.CanvasMissing->what());
    Show(spare_, animation, index, settings);
    return drawn;
}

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
    const bool own = &shown == &spare_;
    ShowPictures(const_cast<velmora::FrameView&>(shown), own);
    box_ = valid ? FrameBox(animation, index, w_.Frame->Bitmap()) : QRect();
    w_.Canvas->SetOutline(outline_ ? box_ : QRect());
    velmora::Bitmap32 underlay;
    if (onionSkin_ && valid) {
        // The frame before, within the same direction (its last frame before its first).
        const std::optional<std::int32_t> direction = velmora::DirectionOf(index, animation.FrameCount);
        const velmora::FrameRange range =
            velmora::DirectionFrames(animation.FrameCount, direction.value_or(velmora::kAllDirections));
        if (range.Count > 1 && range.Contains(index)) {
            const std::int32_t previous = index == range.First ? range.First + range.Count - 1 : index - 1;
            underlay = CanvasOf(animation, previous, settings, false);
        }
    }
    w_.Canvas->SetUnderlay(std::move(underlay));
    if (w_.Strip->FrameCount() == animation.FrameCount) w_.Strip->SetCurrentFrame(index);
    if (w_.Directions->isVisible() && valid) {
        std::array<velmora::Bitmap32, 5> pictures;
        const std::optional<std::int32_t> direction = velmora::DirectionOf(index, animation.FrameCount);
        const std::int32_t perDirection = velmora::FramesPerDirection(animation.FrameCount);
        if (direction && perDirection > 0) {
            const std::int32_t step = index - *direction * perDirection;
            for (std::int32_t d = 0; d < velmora::kDirectionCount; ++d)
                pictures[std::size_t(d)] = CanvasOf(animation, d * perDirection + step, settings, true);
        }
        w_.Directions->SetPictures(pictures);
    }
    emit Shown(index);
}

void FrameViews::ShowExported(const velmora::FrameView& view, std::int32_t index, const QRect& box) {
    ShowLines(view);
    w_.Frame->SetBitmap(view.Frame);
    w_.Canvas->SetBitmap(view.Canvas);
    box_ = box;
    w_.Canvas->SetOutline(outline_ ? box_ : QRect());
    w_.Canvas->SetUnderlay({});
    // The other directions and the filmstrip are of the action the export left.
    w_.Directions->Clear();
    w_.Strip->SetCurrentFrame(-1);
    emit Shown(index);
}

void FrameViews::ShowRefusedFrame(const velmora::Bitmap32& frame) { w_.Frame->SetBitmap(frame); }

void FrameViews::Clear(const QString& placeholder, bool keepLines) {
    w_.Frame->Clear(ShownText(placeholder));
    w_.Canvas->Clear(ShownText(placeholder));
    box_ = QRect();
    if (!keepLines) w_.Lines->clear();
    w_.Directions->Clear();
    emit Cleared();
}

void FrameViews::Follow(const ViewOptions& options) {
    connect(&options, &ViewOptions::Changed, this, [this, &options] { TakeOptions(options); });
    TakeOptions(options);
}

void FrameViews::TakeOptions(const ViewOptions& options) {
    for (ImageView* view : {w_.Frame, w_.Canvas}) {
        view->SetZoom(options.CurrentZoom());
        view->SetBackground(options.Background());
    }
    w_.Directions->SetBackground(options.Background());
    outline_ = options.OutlineShown();
    w_.Canvas->SetOutline(outline_ && ShowsFrame() ? box_ : QRect());
}

bool FrameViews::ShowsFrame() const { return !w_.Frame->Bitmap().Empty() && !w_.Canvas->Bitmap().Empty(); }
