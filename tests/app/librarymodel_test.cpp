// The library's model and the tree's filter over it, without a window: Qt's model tester
// checks every index, parent and row count after each change, and the cases check
// what the rows hold and which the filter lists.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QStringList>

#include "libraryfilter.h"
#include "librarymodel.h"

namespace {

using Level = LibraryModel::Level;

// The rows are picked for the filter cases: 04.bin stands in two bodies, so one action name can
// match twice, and +600 has no actions, so it can be listed only as a bare body.
const std::vector<velmora::TreeNode> kLibrary = {
    {"000400", {{"04.bin", {}}, {"05.bin", {}}, {"99.bin", {}}}},
    {"000500", {{"04.bin", {}}}},
    {"+600", {}},
};

// Members are built in this order because both testers take the address of a model above them, and
// they are destroyed first. They are attached before the constructor sets the source and the
// library, so those two changes are checked as well. A failed check aborts the run.
struct TestedModel {
    LibraryModel Model;
    LibraryFilter Filter;
    QAbstractItemModelTester ModelTester{&Model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester FilterTester{&Filter, QAbstractItemModelTester::FailureReportingMode::Fatal};
    TestedModel() {
        Filter.setSourceModel(&Model);
        Model.SetLibrary(kLibrary);
    }
    // "body/action" for every action the filter lists, and "body" for a body listed without any.
    QStringList Listed() const {
        // Reads the rows through the filter, so a body whose actions are all hidden comes out as
        // its bare name, just like a body that has none.
        QStringList listed;
        for (int b = 0; b < Filter.rowCount(); ++b) {
            const QModelIndex body = Filter.index(b, 0);
            if (Filter.rowCount(body) == 0) listed << body.data().toString();
            for (int a = 0; a < Filter.rowCount(body); ++a)
                listed << body.data().toString() + "/" + Filter.index(a, 0, body).data().toString();
        }
        return listed;
    }
};

TEST(LibraryModelTest, RowsKnowTheirLevelNamesAndParents) {
    TestedModel t;
    const QModelIndex action = t.Model.ActionNamed("000400", "05.bin");
    ASSERT_TRUE(action.isValid());
    EXPECT_EQ(LibraryModel::LevelOf(action), Level::Action);
    EXPECT_EQ(LibraryModel::RawName(LibraryModel::BodyOf(action)), QByteArray("000400"));
    // The name is looked up by animation type: 05.bin is Attack 2 here and Attack 1 once the type
    // is Animal.
    EXPECT_EQ(action.siblingAtColumn(LibraryModel::kClassicNameColumn).data().toString(), "Attack 2");
    EXPECT_EQ(t.Model.rowCount(action), 0) << "no frames before the action opens";

    t.Model.ListFrames(action, 30);
    // The second call must leave the 30 rows alone. Appending would give 37 rows and replacing
    // would give 7.
    t.Model.ListFrames(action, 7);  // listed once
    ASSERT_EQ(t.Model.rowCount(action), 30);
    const QModelIndex frame = t.Model.Frame(action, 29);
    EXPECT_EQ(LibraryModel::LevelOf(frame), Level::Frame);
    EXPECT_EQ(frame.data().toString(), "29");
    EXPECT_EQ(LibraryModel::ActionOf(frame), action);
    EXPECT_EQ(LibraryModel::BodyOf(frame), t.Model.BodyNamed("000400"));
    // The same answers through the filter's rows.
    const QModelIndex shown = t.Filter.mapFromSource(frame);
    // The static helpers take the filter's indexes too and answer with the model's own. Indexes of
    // different models never compare equal, so the next check fails if ActionOf returns a filter
    // row.
    EXPECT_EQ(LibraryModel::LevelOf(shown), Level::Frame);
    EXPECT_EQ(LibraryModel::ActionOf(shown), action);

    t.Model.SetAnimationType(velmora::AnimationType::Animal);
    EXPECT_EQ(action.siblingAtColumn(LibraryModel::kClassicNameColumn).data().toString(), "Attack 1");
    EXPECT_EQ(t.Model.rowCount(action), 30) << "the frames stay listed";
    EXPECT_FALSE(t.Model.ActionNamed("000500", "05.bin").isValid());
}

TEST(LibraryModelTest, AFileOpenedAloneIsTheFrameListsNotTheTrees) {
    TestedModel t;
    t.Model.ListFramesOfFileAlone("loose.bin", 4);
    const QModelIndex alone = t.Model.FileAlone();
    EXPECT_EQ(LibraryModel::LevelOf(alone), Level::Action);
    EXPECT_FALSE(LibraryModel::BodyOf(alone).isValid());
    EXPECT_EQ(t.Model.rowCount(alone), 4);
    EXPECT_EQ(LibraryModel::LevelOf(t.Model.index(3, 0, alone)), Level::Frame);
    EXPECT_EQ(t.Filter.rowCount(), 3) << "the tree lists the bodies only";

    t.Model.ListFramesOfFileAlone("other.bin", 2);
    // The index taken for the first file still serves: a second file refills the same row, 4
    // frames becoming 2, and an empty name with 0 frames clears it.
    EXPECT_EQ(t.Model.rowCount(alone), 2);
    t.Model.ListFramesOfFileAlone({}, 0);
    EXPECT_EQ(t.Model.rowCount(alone), 0);
}

TEST(LibraryModelTest, TheFilterListsMatchingBodiesWholeAndElseMatchingActions) {
    TestedModel t;
    // Spaces around the text and letter case do not count, and "attack 2" matches a shown name
    // that no file name holds. "0005" matches a body and keeps its actions, while "99" matches one
    // action and hides its siblings.
    const struct {
        const char* Text;
        QStringList Listed;
    } cases[] = {
        {"", {"000400/04.bin", "000400/05.bin", "000400/99.bin", "000500/04.bin", "+600"}},
        {"  0005 ", {"000500/04.bin"}},
        {"600", {"+600"}},
        {"99", {"000400/99.bin"}},
        {"04.BIN", {"000400/04.bin", "000500/04.bin"}},
        {"attack 2", {"000400/05.bin"}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        t.Filter.SetText(c.Text);
        EXPECT_EQ(t.Listed(), c.Listed);
    }
    t.Filter.SetText("attack");
    // Row 0 is 000400 both times. "attack" finds it through Attack 2, while "0004" is in its own
    // name.
    EXPECT_TRUE(t.Filter.ListedForActions(t.Filter.index(0, 0)));
    t.Filter.SetText("0004");
    EXPECT_FALSE(t.Filter.ListedForActions(t.Filter.index(0, 0)));

    // Names follow the animation type: the filter finds them by the new ones.
    t.Filter.SetText("alert");
    EXPECT_TRUE(t.Listed().isEmpty());
    // No SetText follows, so the filter has to look again when the model's names change.
    t.Model.SetAnimationType(velmora::AnimationType::Animal);
    EXPECT_EQ(t.Listed(), (QStringList{"000400/04.bin", "000500/04.bin"}));
}

}  // namespace
