/*
 * Sets up a real main window over a temporary library and gives the tests short ways to write
 * files, load, select rows and read widgets. Setup sends the window's messages and output folders
 * to the test before anything is loaded; teardown destroys the window before it deletes the
 * folder. Loading and exporting go on in the background, so the helpers pump the event loop until
 * the window is idle. Rows are looked up by their text in the tree's current model, which means
 * that a filtered row counts as not there.
 */
#include "window_fixture.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTest>
#include <fstream>

#include "core/format/animdata.h"
#include "core/render/decoder.h"
#include "librarymodel.h"

// Neighbouring frames differ in place and colour, so a wrong frame shows up in a comparison. Frame
// 4, for example, lies at (1, 0) in colour 5.
velmora::testsupport::BinLayout SolidLayout(int frames, int w, int h, std::uint8_t tag) {
    velmora::testsupport::BinLayout layout;
    layout.Box(0, 0, std::int16_t(2 * w), std::int16_t(2 * h)).Colours(64, [tag](std::int32_t i) {
        return velmora::PaletteColour{tag, std::uint8_t(i * 3), std::uint8_t(200 - i), 255};
    });
    for (int k = 0; k < frames; ++k) layout.Solid(std::int16_t(k % 3), std::int16_t(k % 2), w, h, (k + 1) % 64);
    return layout;
}

void WindowTest::SetUp() {
    ASSERT_TRUE(temp.isValid());
    rootText = QDir::toNativeSeparators(temp.filePath(QStringLiteral("library")));
    exeFolder = temp.filePath(QStringLiteral("exe"));
    ASSERT_TRUE(QDir().mkpath(rootText));
    ASSERT_TRUE(QDir().mkpath(exeFolder));
    window = std::make_unique<MainWindow>();
    auto sink = std::make_unique<CapturedMessages>();
    // The window owns the sink; this pointer lets the test read the messages and is valid only as
    // long as the window keeps it.
    messages = sink.get();
    window->SetMessageSink(std::move(sink));
    window->Outputs().OverrideExecutable(exeFolder);
    window->Outputs().OverrideUserFiles(temp.filePath(QStringLiteral("user")));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void WindowTest::TearDown() {
    window.reset();
    // QTemporaryDir cannot remove names that are not valid UTF-8; the file system can.
    std::error_code ec;
    // With an error code given, a failed removal doesn't throw and doesn't fail the test.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(temp.path()).toStdString()), ec);
}

std::filesystem::path WindowTest::LibraryPath(const std::string& relative) const {
    std::filesystem::path path(QFile::encodeName(rootText).toStdString());
    return relative.empty() ? path : path / relative;
}

void WindowTest::WriteFile(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = LibraryPath(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

void WindowTest::WriteAction(const std::string& body, const std::string& file, const velmora::BinFileContents& layout) {
    WriteFile(body + "/" + file, velmora::BuildBinFile(layout));
}

QStringList WindowTest::Lines(const char* memo) const {
    const QString text = Find<QPlainTextEdit>(memo)->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void WindowTest::ResizeClient(QSize client) {
    // The difference between window and client is added to the size asked for: with a window 20
    // wider than its client, a client of 400 needs 420.
    window->resize(client + (window->size() - window->DesignClient()->size()));
}

// Results arrive as events, so a plain sleep would never finish. At the time limit it returns
// false if work is still going on.
bool WaitForWork(const MainWindow& window, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (window.Busy() && clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return !window.Busy();
}

bool WindowTest::WaitIdle(int milliseconds) { return WaitForWork(*window, milliseconds); }

void WindowTest::LoadLibrary(const QString& root) {
    Find<QLineEdit>("libraryField")->setText(root);
    window->LoadLibrary();
    EXPECT_TRUE(WaitIdle());
}

// Goes down one level at a time and stops at the first empty name. A name not found gives an
// invalid index.
QModelIndex WindowTest::Node(const QString& body, const QString& action, const QString& frame) const {
    const QAbstractItemModel* rows = Tree()->model();
    auto childNamed = [rows](const QModelIndex& parent, const QString& text) -> QModelIndex {
        for (int i = 0; i < rows->rowCount(parent); ++i)
            if (rows->index(i, 0, parent).data().toString() == text) return rows->index(i, 0, parent);
        return {};
    };
    QModelIndex row = childNamed({}, body);
    if (row.isValid() && !action.isEmpty()) row = childNamed(row, action);
    if (row.isValid() && !frame.isEmpty()) row = childNamed(row, frame);
    return row;
}

int WindowTest::Children(const QModelIndex& row) const { return row.isValid() ? row.model()->rowCount(row) : 0; }

bool WindowTest::Hidden(const QString& body) const {
    // The unfiltered library is asked first, so a mistyped body fails the test and doesn't pass as
    // hidden.
    const LibraryModel& library = window->Doc().Model();
    for (int i = 0; i < library.BodyCount(); ++i)
        if (library.Body(i).data().toString() == body) return !Node(body).isValid();
    ADD_FAILURE() << "the library holds no body " << body.toStdString();
    return false;
}

void WindowTest::Select(const QModelIndex& row) {
    ASSERT_TRUE(row.isValid());
    Tree()->setCurrentIndex(row);
}

void WindowTest::AddToSelection(const QModelIndex& row) {
    ASSERT_TRUE(row.isValid());
    Tree()->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void WindowTest::ShowFrameOf(const QString& body, const QString& action, int frame) {
    Select(Node(body, action));
    // The frame's row is looked up only after its action has been selected.
    Select(Node(body, action, QString::number(frame)));
}

QStringList WindowTest::OpenExportMenu() {
    auto* menu = Find<QMenu>("libraryMenu");
    window->ShowLibraryMenu(QPoint(1, 1));
    menu->hide();
    QStringList shown;
    for (const QAction* action : menu->actions())
        if (action->isVisible()) shown.append(action->text());
    return shown;
}

int WindowTest::FramesListed() const {
    const auto* list = Find<QTreeView>("framesView");
    return list->model()->rowCount(list->rootIndex());
}

// Reads the file afresh with default settings, so changes made in the window don't reach the
// expected picture.
velmora::FrameView WindowTest::Expected(const std::string& relative, int index) const {
    velmora::LoadedAnimation anim;
    EXPECT_EQ(velmora::LoadAction(LibraryPath(relative), anim).Status, velmora::LoadStatus::Loaded);
    return velmora::RenderFrameView(anim, index, velmora::RenderSettings{});
}
