#include <gtest/gtest.h>

#include "AboutPicture.h"

TEST(AboutPicture, RegionsAndEdges) {
    // The picture's rectangle: left 124, top 240, 100 x 100; right 224, bottom 340.
    struct Case {
        int mx, my, picture;
    };
    const Case cases[] = {
        {150, 300, 5},       // inside
        {124, 300, 5},       // on the left edge: the middle column
        {224, 300, 6},       // on the right edge: the right column
        {123, 300, 4},       // just left of it
        {150, 240, 5},       // on the top edge: the middle row
        {150, 340, 8},       // on the bottom edge: the lower row
        {150, 239, 2},       // just above
        {-5000, -5000, 1},   // far up and left, another monitor
        {5000, 5000, 9},     // far down and right
        {224, 239, 3},       // right and above
        {0, 339, 4},         // left, on the last row inside
        {123, 340, 7},       // left and below
    };
    for (const Case& c : cases)
        EXPECT_EQ(AboutPictureFor(c.mx, c.my, 124, 240, 100, 100), c.picture) << c.mx << "," << c.my;
}
