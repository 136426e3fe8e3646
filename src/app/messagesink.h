// Where the window's message boxes go. The window shows every error and notice
// through one sink, so that tests can capture them instead of blocking on a dialog.
#pragma once

#include <QString>

class QWidget;

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // An error that ended an operation: the application's error box.
    virtual void ShowError(const QString& text) = 0;
    // A modal notice, such as a frame that does not fit its canvas.
    virtual void ShowMessage(const QString& text) = 0;
};

// The desktop's message boxes, modal to the owning window.
class MessageBoxSink : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* owner) : owner_(owner) {}
    void ShowError(const QString& text) override;
    void ShowMessage(const QString& text) override;

private:
    QWidget* owner_;
};
