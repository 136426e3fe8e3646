// "Load directory" on a folder of UOP archives: the tree, the index and every frame as
// the extracted library gives them; the folder's kind is looked at on every load.
#include <QLineEdit>

#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "window_fixture.h"

namespace {

class UopLibraryTest : public WindowTest {
protected:
    // The same two actions as archive entries at the root and as extracted files below "files".
    void WriteTwins() {
        std::vector<velmora::UopInput> entries;
        for (auto [body, action, tag] : {std::tuple{400, 4, 40}, std::tuple{100, 22, 42}}) {
            const auto layout = SolidLayout(2, 3, 2, std::uint8_t(tag));
            const std::vector<std::uint8_t> bytes = velmora::BuildBinFile(layout);
            entries.push_back({velmora::UopNameHash(velmora::UopAnimationName(body, action)), bytes,
                               velmora::UopCompression::Zlib, 0, false});
            WriteFile("files/" + velmora::BodyFolderName(body) + "/" + velmora::ActionFileName(action), bytes);
        }
        velmora::WriteUopArchive(LibraryPath("AnimationFrame1.uop"), entries);
    }
    QStringList TreeTexts() const {
        QStringList texts;
        for (int i = 0; i < Tree()->model()->rowCount(); ++i) {
            const QModelIndex body = Tree()->model()->index(i, 0);
            for (int j = 0; j < Children(body); ++j) texts.append(Text(body) + "/" + Text(Tree()->model()->index(j, 0, body)));
        }
        return texts;
    }
};

TEST_F(UopLibraryTest, ArchivesShowTheTreeAndFramesOfTheExtractedFiles) {
    WriteTwins();
    LoadLibrary();
    ASSERT_TRUE(messages->Errors.empty()) << messages->Errors.front().toStdString();
    EXPECT_EQ(TreeTexts(), (QStringList{"000100/22.bin", "000400/04.bin"}));
    EXPECT_EQ(Lines("logView"), (QStringList{"Adding values into AnimIndex array ...", "Done.", "Loading animations ...",
                                           "Done."}));
    EXPECT_TRUE(window->Doc().Index().Present(400, 4));
    EXPECT_TRUE(window->Doc().Index().Present(100, 22));

    ShowFrameOf("000400", "04.bin", 1);
    const velmora::FrameView expected = Expected("files/000400/04.bin", 1);
    EXPECT_EQ(View("frameView")->Bitmap().Pixels, expected.Frame.Pixels);
    EXPECT_EQ(View("canvasView")->Bitmap().Pixels, expected.Canvas.Pixels);

    // A body folder beside the archives makes the folder an extracted library on the next load.
    WriteFile("000007/00.bin", SolidLayout(1, 3, 2, 7).Bytes());
    LoadLibrary();
    EXPECT_EQ(TreeTexts(), (QStringList{"000007/00.bin"}));
}

TEST_F(UopLibraryTest, ADamagedArchiveEndsTheLoadWithAnErrorNamingIt) {
    WriteFile("AnimationFrame1.uop", {'M', 'Y', 'P', 0});
    LoadLibrary();
    ASSERT_EQ(messages->Errors.size(), 1u);
    EXPECT_TRUE(messages->Errors[0].contains("AnimationFrame1.uop")) << messages->Errors[0].toStdString();
    EXPECT_TRUE(messages->Errors[0].contains("the header is truncated")) << messages->Errors[0].toStdString();
    EXPECT_FALSE(window->Doc().LibraryLoaded());
}

}  // namespace
