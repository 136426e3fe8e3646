// Showing a frame, darkening the palette, and keeping the normal colour in range.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>

#include "core/base/integertext.h"
#include "core/render/frameview.h"
#include "core/library/directions.h"
#include "directionsview.h"
#include "filmstrip.h"
#include "imageview.h"
#include "palettepanel.h"
#include "mainwindow.h"
#include "platformlook.h"
#include "radiogroup.h"
#include "shownnames.h"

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

}  // namespace

velmora::RenderSettings MainWindow::ReadRenderSettings() const {
    velmora::RenderSettings settings;
    settings.Mode = velmora::BlendModeFromIndex(rgBlend->ItemIndex()).value_or(velmora::BlendMode::Normal);
    settings.NormalColor = NormalColourForRender();
    settings.ScrollBarColor = ScrollBarColor();
    return settings;
}

void MainWindow::ShowFrame(std::int32_t index) {
    const velmora::RenderSettings settings = ReadRenderSettings();
    const velmora::LoadedAnimation& animation = document_.Animation();
    if (index < 0 || std::size_t(index) >= animation.DrawFrames.size()) return;
    velmora::FrameView& view = spareView_;
    velmora::RenderFrameViewInto(animation, index, settings, {}, view);
    document_.SetFrameIndex(index);
    if (!view.CanvasFits) {
        frameView->ExchangeBitmap(view.Frame);
        StopPlayback();  // the box would come back on every tick
        messages_->ShowMessage(ShownMessage(QString::fromUtf8(view.Refusal)));
        return;
    }
    // The canvas note is said once, not again on every tick of playback over the same animation.
    const QString canvasNote = QString::fromUtf8(view.CanvasMissing);
    if (!canvasNote.isEmpty() && mMemo->document()->lastBlock().text() != canvasNote) AppendLog({canvasNote});
    ShowFrameView(view, index);
}

// Frame, canvas, outline, onion skin, lines and the views beside them, from one view.
void MainWindow::ShowFrameView(const velmora::FrameView& shown, std::int32_t index) {
    velmora::FrameView& view = const_cast<velmora::FrameView&>(shown);
    const bool spare = &shown == &spareView_;
    const velmora::LoadedAnimation& animation = document_.Animation();
    const bool valid = index >= 0 && std::size_t(index) < animation.DrawFrames.size();
    if (spare) {
        frameView->ExchangeBitmap(view.Frame);
        canvasView->ExchangeBitmap(view.Canvas);  // empty when the canvas is over the limits
    } else {
        frameView->SetBitmap(view.Frame);
        canvasView->SetBitmap(view.Canvas);
    }
    canvasView->SetOutline(outlineShown_ && valid ? [&] {
        const velmora::CanvasPoint place = velmora::FramePlace(animation, index);
        return QRect(place.X, place.Y, frameView->Bitmap().Width, frameView->Bitmap().Height);
    }() : QRect());
    velmora::Bitmap32 underlay;
    if (onionSkin_ && valid) {
        // The frame before, within the same direction (its last frame before its first).
        const std::optional<std::int32_t> direction = velmora::DirectionOf(index, animation.FrameCount);
        const velmora::FrameRange range = velmora::DirectionFrames(animation.FrameCount, direction.value_or(velmora::kAllDirections));
        if (range.Count > 1 && range.Contains(index)) {
            const std::int32_t previous = index == range.First ? range.First + range.Count - 1 : index - 1;
            try {
                velmora::FrameView before = velmora::RenderFrameView(animation, previous, ReadRenderSettings());
                if (before.CanvasFits) underlay = std::move(before.Canvas);
            } catch (const std::exception&) {
                // No skin for a frame that cannot be drawn; the frame itself stands.
            }
        }
    }
    canvasView->SetUnderlay(std::move(underlay));
    QStringList lines;
    lines.reserve(qsizetype(view.InfoLines.size()));
    for (const std::string& line : view.InfoLines) lines.append(QString::fromUtf8(line));
    ReplaceLines(mFrame, lines);
    if (filmstrip->FrameCount() == animation.FrameCount) filmstrip->SetCurrentFrame(index);
    if (directionsView->isVisible() && valid) {
        std::array<velmora::Bitmap32, 5> pictures;
        const std::optional<std::int32_t> direction = velmora::DirectionOf(index, animation.FrameCount);
        const std::int32_t perDirection = velmora::FramesPerDirection(animation.FrameCount);
        if (direction && perDirection > 0) {
            const std::int32_t step = index - *direction * perDirection;
            for (std::int32_t d = 0; d < velmora::kDirectionCount; ++d) {
                try {
                    velmora::FrameView other = velmora::RenderFrameView(animation, d * perDirection + step, ReadRenderSettings());
                    pictures[std::size_t(d)] = other.CanvasFits ? std::move(other.Canvas) : std::move(other.Frame);
                } catch (const std::exception&) {
                }
            }
        }
        directionsView->SetPictures(pictures);
    }
}

void MainWindow::ClearViews(const QString& placeholder) {
    frameView->Clear(ShownText(placeholder));
    canvasView->Clear(ShownText(placeholder));
    if (!placeholder.isEmpty() || document_.LibraryLoaded()) mFrame->clear();
    directionsView->Clear();
    if (!document_.HasAction()) {
        filmstrip->Clear();
        palettePanel->Clear();
    }
}

void MainWindow::btnDarkClick() {
    RunHandler([this] {
        document_.DarkenPalette();
        ShowFrame(document_.FrameIndex());
    });
}

void MainWindow::ResetPalette() {
    RunHandler([this] {
        if (!document_.PaletteDarkened()) return;
        document_.ResetPalette();
        if (!frameView->Bitmap().Empty()) ShowFrame(document_.FrameIndex());
    });
}

// A text that is no integer is marked at the field, not reported in a box: the frames
// keep the last colour the field held, so the views always show the selected frame.
void MainWindow::edtColorChange() {
    const std::string text = edtColor->text().toStdString();
    const std::optional<std::int32_t> value = velmora::TryStrToInt(text);
    MarkNormalColour(value.has_value());
    if (!value) return;
    if (velmora::IsNumeric(text) && *value > 255) {
        edtColor->setText(QStringLiteral("255"));  // runs this handler once more
        return;
    }
    lastValidColour_ = *value;
    RedrawShownFrame();
}
