/*
 * Wraps a QImage's pixels in a PixelView that only borrows them, so the image must outlive the
 * view.
 */
#include "ImageView.h"

PixelView ViewOf(const QImage& argb32) {
    PixelView v;
    if (argb32.isNull())
        return v;
    v.bits = argb32.constBits();
    v.width = argb32.width();
    v.height = argb32.height();
    v.bytesPerLine = argb32.bytesPerLine();
    v.source = argb32.cacheKey();
    return v;
}
