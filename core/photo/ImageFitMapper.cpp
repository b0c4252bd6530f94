/*
 * Fits an image into a viewer, centred with its aspect ratio kept, and turns viewer points into
 * image pixels. SetImageSize must come before FitInto, which uses its ratio, and both before
 * ViewToImage, which reads the rectangle they left. After a new image size the old rectangle stays
 * until FitInto runs again.
 */
#include "ImageFitMapper.h"

#include <cmath>
#include <limits>

namespace {
// Truncation towards zero that stays defined for infinities and NaN.
std::int32_t TruncToInt(double v) {
    // NaN is the only value unequal to itself; casting it, or a value out of range, to an integer
    // is undefined.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
}  // namespace

void ImageFitMapper::SetImageSize(std::int32_t width, std::int32_t height) {
    ImageWidth = width;
    ImageHeight = height;
    AspectRatio = static_cast<double>(width) / static_cast<double>(height);
}

void ImageFitMapper::FitInto(std::int32_t viewWidth, std::int32_t viewHeight) {
    ViewWidth = viewWidth;
    ViewHeight = viewHeight;
    // A 400 x 200 image has ratio 2; a 300 x 300 view has 1, so the width is filled, the height is
    // 150 and OffsetY is 75.
    if (static_cast<double>(viewWidth) / static_cast<double>(viewHeight) >= AspectRatio) {
        FitWidth = TruncToInt(viewHeight * AspectRatio);
        FitHeight = viewHeight;
        OffsetX = (viewWidth - FitWidth) / 2;
        OffsetY = 0;
    } else {
        FitWidth = viewWidth;
        FitHeight = TruncToInt(viewWidth / AspectRatio);
        OffsetX = 0;
        OffsetY = (viewHeight - FitHeight) / 2;
    }
}

void ImageFitMapper::ViewToImage(std::int32_t x, std::int32_t y, std::int32_t& pixelX,
                                 std::int32_t& pixelY) const {
    // Not clamped to the image: with that fit, y = 75 gives row 0, but y = 225 gives 200, one past
    // the last row.
    pixelX = TruncToInt(static_cast<double>(x - OffsetX) * ImageWidth / FitWidth);
    pixelY = TruncToInt(static_cast<double>(y - OffsetY) * ImageHeight / FitHeight);
}
