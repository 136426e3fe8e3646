// Where the window asks the user to pick something: a folder, a file to save to, a
// colour. Tests answer in place of the desktop's dialogs.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

class Choosers {
public:
    virtual ~Choosers() = default;
    // An existing folder, or the empty text when the user cancels; the dialog opens at
    // `start` when given.
    virtual QString ChooseFolder(const QString& title, const QString& start) = 0;
    // An existing file to read, or the empty text; the dialog opens at `start`.
    virtual QString ChooseOpenFile(const QString& title, const QString& start, const QStringList& filters) = 0;
    // A file to write, or the empty text; `filter` is set to the filter chosen.
    virtual QString ChooseSaveFile(const QString& title, const QString& suggested, const QStringList& filters,
                                   QString& filter) = 0;
    // A colour, or an invalid colour when the user cancels.
    virtual QColor ChooseColour(const QColor& initial) = 0;
};

class DialogChoosers : public Choosers {
public:
    explicit DialogChoosers(QWidget* owner) : owner_(owner) {}
    QString ChooseFolder(const QString& title, const QString& start) override;
    QString ChooseOpenFile(const QString& title, const QString& start, const QStringList& filters) override;
    QString ChooseSaveFile(const QString& title, const QString& suggested, const QStringList& filters,
                           QString& filter) override;
    QColor ChooseColour(const QColor& initial) override;

private:
    QWidget* owner_;
};
