// Handlers as boundaries: input that reaches the window while a handler is still
// running (inside a box or an event pass) changes nothing under it.
#include "window_fixture.h"

namespace {

using BoundaryTest = WindowTest;

TEST_F(BoundaryTest, HandlersStartedWhileAnotherRunsAreRefusedAndSelectionsDeferred) {
    velmora::BinFileSpec layout = SolidAction(2, 4, 4, 7);
    layout.Frames[1].Width = 30;  // refused: the canvas is 9 pixels wide
    layout.Frames[1].Cells.assign(30 * 4, velmora::BinCell{2, 0});
    WriteAction("000100", "06.bin", layout);
    LoadLibrary();
    Select(Node("000100", "06.bin"));
    messages->WhileShown = [this] {
        window->btnDirectoryClick();
        window->btnDarkClick();
        Select(Node("000100", "06.bin", "0"));
    };
    Select(Node("000100", "06.bin", "1"));
    ASSERT_EQ(messages->Messages.size(), 1u);
    EXPECT_NE(Node("000100", "06.bin"), nullptr) << "the tree was not reloaded under the running handler";
    EXPECT_EQ(window->Animation().BinPalette, layout.Palette) << "no darkening ran";
    // The selection that moved meanwhile is followed once the running handler has ended.
    EXPECT_EQ(Tree()->SelectedNode(), Node("000100", "06.bin", "0"));
    EXPECT_EQ(window->CurrentFrameIndex(), 0);
    EXPECT_EQ(View("img2")->Bitmap().Width, 4);
}

TEST_F(BoundaryTest, ErrorsEndTheHandlerAndTheWindowGoesOn) {
    WriteAction("000100", "04.bin", SolidAction(2, 4, 4, 7));
    WriteFile("000100/05.bin", std::vector<std::uint8_t>(20, 0x41));  // shorter than a header
    LoadLibrary();
    Select(Node("000100", "05.bin"));
    ASSERT_FALSE(Lines("mMemo").isEmpty());
    EXPECT_TRUE(Lines("mMemo").last().startsWith("Damaged UOSA BIN file: ") ||
                Lines("mMemo").last() == "This is not UOSA BIN file!");
    ShowFrameOf("000100", "04.bin", 1);
    EXPECT_EQ(window->CurrentFrameIndex(), 1);
    EXPECT_TRUE(messages->Errors.empty());
}

}  // namespace
