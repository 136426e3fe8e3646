// Where the window's message boxes go. The window shows every error and notice
// through one sink, so that tests can capture them instead of blocking on a dialog.
#pragma once

#include <QString>
#include <functional>

#include <QString>

class QWidget;

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // An error that ended an operation: the application's error box.
    virtual void ShowError(const QString& text) = 0;
    // A modal notice, such as a frame that does not fit its canvas.
    virtual void ShowMessage(const QString& text) = 0;
    // The notice, and `dismissed` once the user has closed it (at once by default).
    virtual void ShowMessageThen(const QString& text, std::function<void()> dismissed) {
        ShowMessage(text);
        if (dismissed) dismissed();
    }
};

// The desktop's message boxes, modal to the owning window. They are opened, not run:
// the handler that shows one ends at once, and no event loop runs inside it.
class MessageBoxSink : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* owner) : owner_(owner) {}
    void ShowError(const QString& text) override;
    void ShowMessage(const QString& text) override;
    void ShowMessageThen(const QString& text, std::function<void()> dismissed) override;

private:
    QWidget* owner_;
};
