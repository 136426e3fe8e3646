// Showing a frame, darkening the palette, and keeping the normal colour in range.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include "core/base/integertext.h"
#include "frameviews.h"
#include "mainwindow.h"
#include "platformlook.h"
#include "radiogroup.h"
#include "shownnames.h"
#include "viewoptions.h"

velmora::RenderSettings MainWindow::ReadRenderSettings() const {
    velmora::RenderSettings settings;
    settings.Mode = velmora::BlendModeFromIndex(rgBlend->ItemIndex()).value_or(velmora::BlendMode::Normal);
    settings.NormalColor = NormalColourForRender();
    settings.ScrollBarColor = ScrollBarColor();
    return settings;
}

void MainWindow::ShowFrame(std::int32_t index) {
    if (index < 0 || std::size_t(index) >= document_.Animation().DrawFrames.size()) return;
    document_.SetSettings(ReadRenderSettings());
    document_.SetFrameIndex(index);  // the views follow
}

void MainWindow::ConnectFrameViews() {
    views_->Follow(document_);
    views_->Follow(*viewOptions_);
    connect(views_, &FrameViews::DrawFailed, this, [this](const velmora::Error& error) {
        StopPlayback();  // a failure must not come back on every tick
        ReportError(error);
    });
    connect(views_, &FrameViews::Refused, this, [this](const QString& refusal) {
        StopPlayback();  // the box would come back on every tick
        messages_->ShowMessage(ShownMessage(refusal));
    });
    // The canvas note is said once, not again on every tick of playback over the same animation.
    connect(views_, &FrameViews::CanvasNoted, this, [this](const QString& note) {
        if (mMemo->document()->lastBlock().text() != note) AppendLog({note});
    });
}

void MainWindow::ClearViews(const QString& placeholder) {
    views_->Clear(placeholder, placeholder.isEmpty() && !document_.LibraryLoaded());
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
