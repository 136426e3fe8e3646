// Where the window asks the user to pick something: a folder, a file to open or to save
// to, a colour. The answer comes later, in the function handed in (the empty text or an
// invalid colour when the user cancels); tests answer at once in place of the desktop's
// dialogs.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class Choosers {
public:
    using Chosen = std::function<void(const QString& path)>;
    virtual ~Choosers() = default;
    // An existing folder; the dialog opens at `start` when given.
    virtual void ChooseFolder(const QString& title, const QString& start, Chosen chosen) = 0;
    // An existing file to read; the dialog opens at `start`.
    virtual void ChooseOpenFile(const QString& title, const QString& start, const QStringList& filters, Chosen chosen) = 0;
    // A file to write, with the filter chosen (the first of `filters` at first).
    virtual void ChooseSaveFile(const QString& title, const QString& suggested, const QStringList& filters,
                                std::function<void(const QString& file, const QString& filter)> chosen) = 0;
    virtual void ChooseColour(const QColor& initial, std::function<void(const QColor&)> chosen) = 0;
};

class DialogChoosers : public Choosers {
public:
    explicit DialogChoosers(QWidget* owner) : owner_(owner) {}
    void ChooseFolder(const QString& title, const QString& start, Chosen chosen) override;
    void ChooseOpenFile(const QString& title, const QString& start, const QStringList& filters, Chosen chosen) override;
    void ChooseSaveFile(const QString& title, const QString& suggested, const QStringList& filters,
                        std::function<void(const QString& file, const QString& filter)> chosen) override;
    void ChooseColour(const QColor& initial, std::function<void(const QColor&)> chosen) override;

private:
    QWidget* owner_;
};
