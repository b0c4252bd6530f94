/*
 * Feeds a photo's rows to BoxScale in place, leaving scratch unused; without pixels it returns
 * true and leaves out untouched.
 */
#include "PictureScale.h"

bool ScalePicture(const PixelView& photo, std::int32_t width, std::int32_t height, std::uint8_t* out,
                  std::ptrdiff_t outBytesPerLine) {
    if (!photo.hasPixels())
        return true;
    return BoxScale(photo.width, photo.height, width, height, out, outBytesPerLine,
             [&](std::int32_t y, std::vector<Argb>&) { return photo.row(y); });
}
