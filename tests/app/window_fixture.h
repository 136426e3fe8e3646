// A main window on a library written by the test, with its message boxes captured
// and its executable folder in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QModelIndex>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/format/binwriter.h"
#include "core/render/frameview.h"
#include "imageview.h"
#include "libraryview.h"
#include "mainwindow.h"
#include "messagesink.h"
#include "support/binlayout.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

struct CapturedMessages : MessageSink {
    std::vector<QString> Errors;
    std::vector<QString> Messages;
    // Runs while a box would be open, as input reaching the window then would.
    std::function<void()> WhileShown;
    void ShowError(const QString& text) override {
        Errors.push_back(text);
        if (WhileShown) WhileShown();
    }
    void ShowMessage(const QString& text) override {
        Messages.push_back(text);
        if (WhileShown) WhileShown();
    }
};

// An action of `frames` frames of w x h pixels on a canvas of (2w + 1) x (2h + 1);
// frame k is filled with palette entry k + 1, and the palette carries `tag` in red,
// so every frame of every action looks different.
velmora::testsupport::BinLayout SolidLayout(int frames, int w, int h, std::uint8_t tag);

// Lets the jobs of `window` finish; false when they did not within the time.
bool WaitForWork(const MainWindow& window, int milliseconds = 30000);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes <root>/<body>/<file>.
    void WriteAction(const std::string& body, const std::string& file, const velmora::BinFileContents& layout);
    void WriteFile(const std::string& relative, const std::vector<std::uint8_t>& bytes);
    std::filesystem::path LibraryPath(const std::string& relative = {}) const;

    template <typename Control>
    Control* Find(const char* name) const {
        auto* control = window->findChild<Control*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    LibraryView* Tree() const { return Find<LibraryView>("libraryView"); }
    QStringList Lines(const char* memo) const;
    ImageView* View(const char* name) const { return Find<ImageView>(name); }
    QAction* Item(const char* name) const { return Find<QAction>(name); }

    // Sizes the window so that its design area is `client`.
    void ResizeClient(QSize client);
    // The status bar's message as text.
    QString StatusText() const { return window->StatusText(); }

    // Lets the window's jobs (scan, exports, thumbnails) finish; false when they did not
    // within the time.
    bool WaitIdle(int milliseconds = 30000);
    // Puts the root into edit2, clicks "Load directory" and waits for the scan.
    void LoadLibrary(const QString& root);
    void LoadLibrary() { LoadLibrary(rootText); }

    // The tree's row of a body, an action of it or a frame of that, by their texts;
    // invalid when the tree does not list it (absent, or left out by the filter).
    QModelIndex Node(const QString& body, const QString& action = {}, const QString& frame = {}) const;
    // The rows under a row of the tree (an action's frames, once it is open).
    int Children(const QModelIndex& row) const;
    // Text of a row in `column` (1: an action's classic name).
    static QString Text(const QModelIndex& row, int column = 0) { return row.siblingAtColumn(column).data().toString(); }
    // A body the library holds which the tree does not list.
    bool Hidden(const QString& body) const;
    // Selects `row` alone, as a click on it does.
    void Select(const QModelIndex& row);
    // Adds `row` to the selection, as Ctrl and a click do.
    void AddToSelection(const QModelIndex& row);
    // Selects the action row (opening it) and then its frame row.
    void ShowFrameOf(const QString& body, const QString& action, int frame);
    // Prepares the tree's menu for the selected row and lists the captions of the visible items.
    QStringList OpenExportMenu();
    // The frames the list beside the tree shows.
    int FramesListed() const;

    // What the core renders for frame `index` of a file, as the window should show it.
    velmora::FrameView Expected(const std::string& relative, int index) const;

    QTemporaryDir temp;
    QString rootText;
    QString exeFolder;
    std::unique_ptr<MainWindow> window;
    CapturedMessages* messages = nullptr;
};
