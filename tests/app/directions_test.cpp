// The all-directions view's placement: five pictures apart, whole, on one line, their
// names under them, from the smallest view to a large one.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "directionsview.h"

namespace {

// Checks where a DirectionsView puts its pictures and names by asking for their rectangles,
// without painting. Picture makes a one-colour bitmap of the canvas size, and the first test
// passes an array of them with slot 2 left empty. The rectangles are then held against the view,
// against direction 0 and against one another, while the second test looks at the name text alone.
velmora::Bitmap32 Picture(int w, int h) {
    velmora::Bitmap32 picture;
    picture.Width = w;
    picture.Height = h;
    picture.Pixels.assign(std::size_t(w) * std::size_t(h), 0xff804020u);
    return picture;
}

TEST(DirectionsViewTest, PicturesAndNamesStandApartWholeAndInLineAtEverySize) {
    struct Case {
        const char* Name;
        QSize View;
        QSize Canvas;
        // False where the canvas must shrink: four pictures of 122 pixels side by side take 488,
        // more than a view 200 or 400 wide.
        bool WholeSteps;  // room for the canvas at one step or more
    };
    const Case cases[] = {{"least", {200, 80}, {122, 97}, false},
                          {"small window", {400, 150}, {122, 97}, false},
                          {"start size", {600, 190}, {60, 40}, true},
                          {"large window", {1040, 300}, {122, 97}, true},
                          {"tiny canvas", {1040, 300}, {5, 3}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DirectionsView view;
        view.resize(c.View);
        std::array<velmora::Bitmap32, DirectionsView::kDirections> pictures;
        for (int d = 0; d < DirectionsView::kDirections; ++d)
            if (d != 2) pictures[std::size_t(d)] = Picture(c.Canvas.width(), c.Canvas.height());  // direction 2 has none
        view.SetPictures(pictures);

        EXPECT_TRUE(view.PictureRect(2).isEmpty());
        std::vector<QRect> placed;
        for (int d = 0; d < DirectionsView::kDirections; ++d) {
            const QRect name = view.NameRect(d);
            EXPECT_TRUE(view.rect().contains(name)) << d;
            EXPECT_LE(view.fontMetrics().horizontalAdvance(view.Name(d)), name.width()) << d;
            placed.push_back(name);
            if (d == 2) continue;
            const QRect picture = view.PictureRect(d);
            EXPECT_TRUE(view.rect().contains(picture)) << d;
            EXPECT_LT(picture.bottom(), name.top()) << d;
            EXPECT_EQ(picture.bottom(), view.PictureRect(0).bottom()) << d;
            EXPECT_EQ(picture.size(), view.PictureRect(0).size()) << d;
            // Enlargement is by whole steps and the same both ways: a 60 x 40 canvas may become
            // 120 x 80, ratios 2 and 2, but not 90 x 60.
            if (c.WholeSteps) {
                EXPECT_EQ(picture.width() % c.Canvas.width(), 0) << d;
                EXPECT_EQ(picture.width() / c.Canvas.width(), picture.height() / c.Canvas.height()) << d;
            }
            placed.push_back(picture);
        }
        // Five names and four pictures give nine rectangles; starting k after i tests each of the
        // 36 pairs once.
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t k = i + 1; k < placed.size(); ++k) EXPECT_FALSE(placed[i].intersects(placed[k])) << i << " and " << k;
    }
}

TEST(DirectionsViewTest, NamesShortenToTheNumberOnlyWhereTheWordsDoNotFit) {
    const struct {
        // Shared evenly among five directions, 1000 pixels leave 200 for a name and 200 leave 40.
        int Width;
        const char* Name;
    } cases[] = {{1000, "direction 4"}, {200, "4"}};
    for (const auto& c : cases) {
        DirectionsView view;
        view.resize(c.Width, 120);
        EXPECT_EQ(view.Name(4), c.Name) << c.Width;
    }
}

}  // namespace
