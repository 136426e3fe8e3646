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
#include "imageview.h"
#include "mainwindow.h"
#include "platformlook.h"
#include "radiogroup.h"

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
    if (index < 0 || std::size_t(index) >= animation_.DrawFrames.size()) return;
    velmora::FrameView& view = spareView_;
    velmora::RenderFrameViewInto(animation_, index, settings, {}, view);
    currentFrameIndex_ = index;
    frameView->ExchangeBitmap(view.Frame);
    if (!view.CanvasFits) {
        StopPlayback();  // the box would come back on every tick
        messages_->ShowMessage(QString::fromUtf8(view.Refusal));
        return;
    }
    canvasView->ExchangeBitmap(view.Canvas);  // empty when the canvas is over the limits
    // Said once, not again on every tick of playback over the same animation.
    const QString canvasNote = QString::fromUtf8(view.CanvasMissing);
    if (!canvasNote.isEmpty() && mMemo->document()->lastBlock().text() != canvasNote) AppendLog({canvasNote});
    if (outlineShown_) {
        const velmora::CanvasPoint place = velmora::FramePlace(animation_, index);
        canvasView->SetOutline(QRect(place.X, place.Y, frameView->Bitmap().Width, frameView->Bitmap().Height));
    }
    QStringList lines;
    lines.reserve(qsizetype(view.InfoLines.size()));
    for (const std::string& line : view.InfoLines) lines.append(QString::fromUtf8(line));
    ReplaceLines(mFrame, lines);
    LetPendingEventsThrough();
}

void MainWindow::btnDarkClick() {
    RunHandler([this] {
        velmora::DarkenPalette(animation_);
        ShowFrame(currentFrameIndex_);
    });
}

// A text that is no integer is marked at the field, not reported in a box: the frames
// keep the last colour the field held, so the views always show the selected frame.
void MainWindow::edtColorChange() {
    if (handlerRunning_) return;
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
