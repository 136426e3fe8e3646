// The view options with their controls and the views, without a window: whatever sets
// an option (a menu item, a tool bar list, a call, a colour chosen or not), every
// control shows the same choice and both pictures take it; the options come back from
// the settings store, and a value the store holds that is none falls back to the default.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <optional>

#include "frameviewwidgets.h"
#include "viewoptioncontrols.h"
#include "viewoptions.h"

namespace {

// Checks that ViewOptions, its controls and the picture views agree, whichever way a choice is
// made, and that the options come back from a settings store. BoundOptions builds the menu items
// and lists, binds the controls to Options and lets the views follow it; Options then holds the
// one state that controls and views show. ExpectShown compares them with that state after a
// choice. The store test works on ini files in a temporary folder and needs the bound controls
// just once, to see restored options reach them.
struct BoundOptions {
    QWidget Parent;
    QActionGroup* Zooms = new QActionGroup(&Parent);
    QComboBox* ZoomList = new QComboBox(&Parent);
    QList<QAction*> Backgrounds = {new QAction(QStringLiteral("checker"), &Parent), new QAction(QStringLiteral("black"), &Parent),
                                   new QAction(QStringLiteral("colour"), &Parent)};
    QComboBox* BackgroundList = new QComboBox(&Parent);
    QAction* Outline = new QAction(QStringLiteral("outline"), &Parent);
    QAction* Origin = new QAction(QStringLiteral("origin"), &Parent);
    FrameViewWidgets Pictures;
    ViewOptions Options;
    std::optional<QColor> colourAnswer;  // nothing: the user cancels
    // The answer is read when the chooser is called, so a test can change colourAnswer between
    // choices; an invalid QColor is how a cancelled choice arrives.
    ViewOptionControls Controls{{Zooms, ZoomList, Backgrounds, BackgroundList, Outline, Origin},
                                [this](const QColor&, const std::function<void(const QColor&)>& chosen) { chosen(colourAnswer.value_or(QColor())); },
                                &Parent};

    BoundOptions() {
        QStringList keys;
        for (int factor = velmora::kMinZoomFactor; factor <= velmora::kMaxZoomFactor; ++factor)
            keys << QString::number(factor) + QLatin1Char('x');
        keys << QStringLiteral("fit");
        for (const QString& key : keys) {
            QAction* zoom = Zooms->addAction(key);
            zoom->setCheckable(true);
            // The key is what identifies an item: ZoomItem and ExpectShown look for this data, not
            // for the text.
            zoom->setData(key);
            ZoomList->addItem(key, key);
        }
        // Makes the three checks exclude each other; Zooms does so already, as a QActionGroup is
        // exclusive by default.
        auto* exclusive = new QActionGroup(&Parent);
        for (QAction* background : Backgrounds) {
            background->setCheckable(true);
            exclusive->addAction(background);
        }
        // The order must be that of ViewBackground::Kind: ExpectShown compares the style's number
        // with the index here and in Backgrounds.
        BackgroundList->addItems({QStringLiteral("checkerboard"), QStringLiteral("black"), QStringLiteral("colour...")});
        Outline->setCheckable(true);
        Origin->setCheckable(true);
        // Comes after the items are checkable and the lists filled: setChecked has no effect on an
        // action that is not checkable, and a list cannot select an entry it lacks.
        Controls.Bind(Options);
        Pictures.Views.Follow(Options);
    }

    // Null when no item carries the key; the keys are the factors followed by x, and fit.
    QAction* ZoomItem(const char* key) const {
        for (QAction* action : Zooms->actions())
            if (action->data().toString() == QLatin1String(key)) return action;
        return nullptr;
    }
    // Every control and both views show what the options hold.
    void ExpectShown() const {
        const QString key = QString::fromStdString(velmora::ZoomKey(Options.CurrentZoom()));
        for (QAction* action : Zooms->actions()) EXPECT_EQ(action->isChecked(), action->data().toString() == key) << key.toStdString();
        EXPECT_EQ(ZoomList->currentData().toString(), key);
        const int background = int(Options.Background().Style);
        for (int i = 0; i < Backgrounds.size(); ++i) EXPECT_EQ(Backgrounds[i]->isChecked(), i == background) << i;
        EXPECT_EQ(BackgroundList->currentIndex(), background);
        EXPECT_EQ(Outline->isChecked(), Options.OutlineShown());
        EXPECT_EQ(Origin->isChecked(), Options.OriginShown());
        for (const ImageView* view : {Pictures.Frame, Pictures.Canvas}) EXPECT_EQ(view->ZoomSetting(), Options.CurrentZoom());
    }
};

TEST(ViewOptionsTest, EveryWayOfChoosingEndsInTheSameChoiceShownEverywhere) {
    BoundOptions bound;
    bound.ExpectShown();
    const QColor chosen(10, 200, 30);
    const struct {
        const char* Name;
        std::function<void(BoundOptions&)> Choose;
        // The rows share one BoundOptions, so the zoom carries over: 3x, then fit keeps the 3, 40
        // is cut to 8, a step out gives 7, and 7 stays to the end.
        velmora::Zoom Zoom;
        ViewBackground Background;
        bool Outline;
        bool Origin = true;  // shown from the start
    } cases[] = {
        {"a zoom from the menu", [](BoundOptions& b) { b.ZoomItem("3x")->trigger(); }, {false, 3}, {}, false},
        {"fit from the tool bar", [](BoundOptions& b) { b.ZoomList->activated(b.ZoomList->findData(QStringLiteral("fit"))); }, {true, 3}, {}, false},
        {"a factor past the largest, from a call", [](BoundOptions& b) { b.Options.SetZoom({false, 40}); }, {false, 8}, {}, false},
        {"a step out", [](BoundOptions& b) { b.Options.StepZoom(-1, 8.0); }, {false, 7}, {}, false},
        {"black from the tool bar", [](BoundOptions& b) { b.BackgroundList->activated(1); }, {false, 7},
         {ViewBackground::Kind::Black, Qt::black}, false},
        {"a colour chosen", [&chosen](BoundOptions& b) {
             b.colourAnswer = chosen;
             b.Backgrounds[2]->trigger();
         }, {false, 7}, {ViewBackground::Kind::Colour, chosen}, false},
        {"a colour choice cancelled after black", [](BoundOptions& b) {
             // Black keeps the colour chosen in the row before, so this row and those after it
             // expect black with (10, 200, 30). Cancelling must change neither.
             b.Backgrounds[1]->trigger();
             b.colourAnswer.reset();
             // Emitting activated does not move the list's current index as a user's pick would; a
             // new index seen by ExpectShown was set by the controls.
             b.BackgroundList->activated(2);
         }, {false, 7}, {ViewBackground::Kind::Black, QColor(10, 200, 30)}, false},
        {"the outline from its check", [](BoundOptions& b) { b.Outline->setChecked(true); }, {false, 7},
         {ViewBackground::Kind::Black, QColor(10, 200, 30)}, true},
        {"the outline from a call", [](BoundOptions& b) { b.Options.SetOutlineShown(false); }, {false, 7},
         {ViewBackground::Kind::Black, QColor(10, 200, 30)}, false},
        {"the origin from its check", [](BoundOptions& b) { b.Origin->setChecked(false); }, {false, 7},
         {ViewBackground::Kind::Black, QColor(10, 200, 30)}, false, false},
        {"the origin from a call", [](BoundOptions& b) { b.Options.SetOriginShown(true); }, {false, 7},
         {ViewBackground::Kind::Black, QColor(10, 200, 30)}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Choose(bound);
        EXPECT_EQ(bound.Options.CurrentZoom(), c.Zoom);
        EXPECT_EQ(bound.Options.Background(), c.Background);
        EXPECT_EQ(bound.Options.OutlineShown(), c.Outline);
        EXPECT_EQ(bound.Options.OriginShown(), c.Origin);
        bound.ExpectShown();
    }
}

TEST(ViewOptionsTest, TheStoreKeepsThemAndWhatItHoldsThatIsNoneGivesTheDefault) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString file = temp.filePath(QStringLiteral("settings.ini"));
    {
        // The end of the block destroys the store, which writes the file before the next block
        // opens it.
        QSettings store(file, QSettings::IniFormat);
        ViewOptions options;
        options.SetZoom({true, 4});
        options.SetBackground({ViewBackground::Kind::Colour, QColor(1, 2, 3)});
        options.SetOutlineShown(true);
        options.SetOriginShown(false);
        options.Store(store);
    }
    {
        const QSettings store(file, QSettings::IniFormat);
        BoundOptions bound;
        bound.Options.Restore(store);
        // Fit comes back without its factor: {true, 4} went into the store and {true, 1} returns.
        EXPECT_EQ(bound.Options.CurrentZoom(), (velmora::Zoom{true, 1}));
        EXPECT_EQ(bound.Options.Background(), (ViewBackground{ViewBackground::Kind::Colour, QColor(1, 2, 3)}));
        EXPECT_TRUE(bound.Options.OutlineShown());
        EXPECT_FALSE(bound.Options.OriginShown());
        bound.ExpectShown();
    }
    const struct {
        // A factor out of range counts as no zoom here: 12x gives the default 1x, whereas
        // SetZoom({false, 40}) is cut to 8x.
        const char* Zoom;
        // Five digits make no colour, and blue, though a name QColor knows, is not taken either:
        // both give the checkerboard.
        const char* Background;
        velmora::Zoom Expected;
        ViewBackground::Kind Kind;
    } stored[] = {
        {"12x", "#12345", {false, 1}, ViewBackground::Kind::Checkerboard},
        {"", "blue", {false, 1}, ViewBackground::Kind::Checkerboard},
        {"3x", "black", {false, 3}, ViewBackground::Kind::Black},
    };
    for (const auto& c : stored) {
        SCOPED_TRACE(c.Zoom);
        // The file from the first block is used again with its other values left in it; only the
        // two set here are checked.
        QSettings store(file, QSettings::IniFormat);
        store.setValue(QStringLiteral("view/zoom"), QString::fromLatin1(c.Zoom));
        store.setValue(QStringLiteral("view/background"), QString::fromLatin1(c.Background));
        ViewOptions options;
        options.Restore(store);
        EXPECT_EQ(options.CurrentZoom(), c.Expected);
        EXPECT_EQ(options.Background().Style, c.Kind);
    }
    // A store that says nothing of the origin's cross shows it.
    QSettings empty(temp.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    ViewOptions options;
    // Set to the opposite of the default first, so that true afterwards can come only from
    // Restore.
    options.SetOriginShown(false);
    options.Restore(empty);
    EXPECT_TRUE(options.OriginShown());
}

}  // namespace
