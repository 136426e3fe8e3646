// Handlers as boundaries: an error ends the handler and shows in a box, which never
// holds the handler up.
#include <QMessageBox>

#include "window_fixture.h"

namespace {

using BoundaryTest = WindowTest;

TEST_F(BoundaryTest, ABoxDoesNotHoldTheHandlerUp) {
    // The desktop's boxes are opened, not run: the handler that shows one has ended
    // before the user can answer it, so no input reaches the window in its middle.
    window->SetMessageSink(nullptr);
    auto layout = SolidLayout(2, 4, 4, 7);
    layout.Frames[1].Width = 30;  // refused: the canvas is 9 pixels wide
    layout.Frames[1].Cells.assign(30 * 4, velmora::BinCell{2, 0});
    WriteAction("000100", "06.bin", layout);
    LoadLibrary();
    ShowFrameOf("000100", "06.bin", 1);
    QMessageBox* box = nullptr;
    for (QMessageBox* open : window->findChildren<QMessageBox*>())
        if (open->isVisible()) box = open;
    ASSERT_NE(box, nullptr) << "the refusal is shown";
    EXPECT_TRUE(box->text().startsWith("Original: 30, 4"));
    EXPECT_EQ(window->Doc().FrameIndex(), 1) << "the handler ran to its end";
    box->accept();
    Select(Node("000100", "06.bin", "0"));
    EXPECT_EQ(View("frameView")->Bitmap().Width, 4);
}

TEST_F(BoundaryTest, ErrorsEndTheHandlerAndTheWindowGoesOn) {
    WriteAction("000100", "04.bin", SolidLayout(2, 4, 4, 7));
    WriteFile("000100/05.bin", std::vector<std::uint8_t>(20, 0x41));  // shorter than a header
    LoadLibrary();
    Select(Node("000100", "05.bin"));
    ASSERT_FALSE(Lines("logView").isEmpty());
    EXPECT_TRUE(Lines("logView").last().startsWith("Damaged UOSA BIN file: ") ||
                Lines("logView").last() == "This is not UOSA BIN file!");
    ShowFrameOf("000100", "04.bin", 1);
    EXPECT_EQ(window->Doc().FrameIndex(), 1);
    EXPECT_TRUE(messages->Errors.empty());
}

}  // namespace
