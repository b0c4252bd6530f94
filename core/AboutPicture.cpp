/*
 * Places a point in one of three columns and three rows around a rectangle and folds the pair into
 * one number.
 */
#include "AboutPicture.h"

int AboutPictureFor(std::int32_t mx, std::int32_t my, std::int32_t left, std::int32_t top, std::int32_t width,
                    std::int32_t height) {
    // The edges are summed in 64 bits, so left + width cannot overflow.
    const std::int64_t right = std::int64_t(left) + width, bottom = std::int64_t(top) + height;
    const int column = mx < left ? 0 : (mx < right ? 1 : 2);
    const int row = my < top ? 0 : (my < bottom ? 1 : 2);
    return row * 3 + column + 1;
}
