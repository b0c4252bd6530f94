/*
 * Converts between view pixels and photo pixels, either through a fit computed afresh for each
 * query or through a stored zoom in 96ths and a whole-pixel origin. ZoomAt, PanBy, SetOrigin and
 * SetSizes change the zoomed state and end in Keep, which centres a small photo and stops a large
 * one from leaving a gap. ColumnAt and RowAt go from view to photo, FirstViewColumn and
 * FirstViewRow go back, and ViewRectOf and ViewOfPhoto are built on those. The two directions must
 * round alike, or an outline would miss the pixels it surrounds.
 */
#include "PhotoPlacement.h"

#include <algorithm>
#include <cmath>

#include "ImageFitMapper.h"

namespace {

ImageFitMapper FitOf(std::int32_t pw, std::int32_t ph, std::int32_t vw, std::int32_t vh) {
    ImageFitMapper fit;
    fit.SetImageSize(pw, ph);
    fit.FitInto(vw, vh);
    return fit;
}

// Floor of a / b for b > 0, and the ceiling.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Integer division truncates towards zero, so negatives need their own path: FloorDiv(-1, 2) is
// -1, not 0, and CeilDiv(5, 2) is 3.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Far outside the photo no pixel is; an int holds them all.
std::int32_t Clamped(std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, -1000000000, 1000000000)); }

}  // namespace

void PhotoPlacement::SetSizes(std::int32_t photoWidth, std::int32_t photoHeight, std::int32_t viewWidth,
                              std::int32_t viewHeight) {
    // Must run before the sizes are overwritten below, as it needs the old view: from 800 to 1000
    // wide the origin moves by 100. With a new photo the origin is left for Keep to bring into
    // range.
    if (!fitted_ && photoWidth == photoWidth_ && photoHeight == photoHeight_) {
        // The photo point at the view's middle stays there.
        originX_ += (viewWidth - viewWidth_) / 2;
        originY_ += (viewHeight - viewHeight_) / 2;
    }
    photoWidth_ = photoWidth, photoHeight_ = photoHeight, viewWidth_ = viewWidth, viewHeight_ = viewHeight;
    Keep();
}

double PhotoPlacement::Zoom() const {
    // Without a photo width there is nothing to divide by, so the stored zoom answers even when
    // fitted.
    if (!fitted_ || photoWidth_ <= 0)
        return double(zoom_) / ZoomUnit;
    return double(FitOf(photoWidth_, photoHeight_, viewWidth_, viewHeight_).FitWidth) / photoWidth_;
}

int PhotoPlacement::Percent() const { return int(std::lround(Zoom() * 100)); }

void PhotoPlacement::ZoomAt(double zoom, double x, double y) {
    if (photoWidth_ <= 0 || photoHeight_ <= 0)
        return;
    // Rectangle and zoom are read while fitted_ still has its old value; once it is cleared both
    // would answer for the stored zoom instead of the fit on screen.
    const QRectF now = PhotoRect();
    const double before = Zoom();
    zoom = std::clamp(zoom, Steps[0], Steps[std::size(Steps) - 1]);
    // The photo point under (x, y), kept there; from a fit of no size, the middle.
    const bool sized = before > 0 && std::isfinite(before);
    const double px = sized ? (x - now.x()) / before : photoWidth_ / 2.0;
    const double py = sized ? (y - now.y()) / before : photoHeight_ / 2.0;
    fitted_ = false;
    zoom_ = std::max<std::int64_t>(1, std::llround(zoom * ZoomUnit));
    // The rounded zoom is read back so that the origin matches what is stored. From zoom 1 at
    // origin 0, zooming to 2 at x = 100 gives px = 100 and origin 100 - 200 = -100. Keep may still
    // move it at the photo's edges.
    zoom = double(zoom_) / ZoomUnit;
    originX_ = std::llround(x - px * zoom);
    originY_ = std::llround(y - py * zoom);
    Keep();
}

void PhotoPlacement::ZoomInAt(double x, double y) {
    const double now = Zoom();
    // The small tolerance makes a zoom that equals a step but for rounding count as that step. A
    // fitted zoom of 0.3 goes up to 1/3; at 32 no step is larger and nothing happens.
    for (const double step : Steps)
        if (step > now * 1.0001) {
            ZoomAt(step, x, y);
            return;
        }
}

void PhotoPlacement::ZoomOutAt(double x, double y) {
    const double now = Zoom();
    for (auto it = std::rbegin(Steps); it != std::rend(Steps); ++it)
        if (*it < now / 1.0001) {
            ZoomAt(*it, x, y);
            return;
        }
}

void PhotoPlacement::PanBy(double dx, double dy) {
    if (fitted_)
        return;
    // Clamped before rounding, because llround of a value beyond 64 bits has no defined result.
    originX_ += std::llround(std::clamp(dx, -1e9, 1e9));
    originY_ += std::llround(std::clamp(dy, -1e9, 1e9));
    Keep();
}

void PhotoPlacement::SetOrigin(double x, double y) {
    if (fitted_)
        return;
    originX_ = std::llround(std::clamp(x, -1e15, 1e15));
    originY_ = std::llround(std::clamp(y, -1e15, 1e15));
    Keep();
}

void PhotoPlacement::Keep() {
    if (fitted_)
        return;
    // The photo's extent in view pixels is where its last column ends.
    auto keep = [](std::int64_t origin, std::int64_t extent, std::int32_t view) {
        // A photo of extent 1000 in a view of 400 may have its origin from -600 to 0; one of
        // extent 300 is put at 50 whatever the origin was.
        if (extent <= view)
            return (view - extent) / 2;
        return std::clamp<std::int64_t>(origin, view - extent, 0);
    };
    // Subtracting the origin leaves the extent alone, so the old position has no part in it. Three
    // columns at zoom 1.5 give 4, not 4.5, as the centre of view column 4 is already past the
    // photo.
    originX_ = keep(originX_, FirstViewColumn(photoWidth_) - originX_, viewWidth_);
    originY_ = keep(originY_, FirstViewRow(photoHeight_) - originY_, viewHeight_);
}

QRectF PhotoPlacement::PhotoRect() const {
    if (fitted_) {
        const ImageFitMapper fit = FitOf(photoWidth_, photoHeight_, viewWidth_, viewHeight_);
        return QRectF(fit.OffsetX, fit.OffsetY, fit.FitWidth, fit.FitHeight);
    }
    return QRectF(originX_, originY_, photoWidth_ * Zoom(), photoHeight_ * Zoom());
}

std::int32_t PhotoPlacement::ColumnAt(std::int32_t x) const {
    if (fitted_) {
        std::int32_t px, py;
        FitOf(photoWidth_, photoHeight_, viewWidth_, viewHeight_).ViewToImage(x, 0, px, py);
        return px;
    }
    // The centre of view column x, x + 1/2, over the zoom: (2(x - o) + 1) 96 / (2 zoom).
    return Clamped(FloorDiv((2 * (x - originX_) + 1) * ZoomUnit, 2 * zoom_));
}

std::int32_t PhotoPlacement::RowAt(std::int32_t y) const {
    if (fitted_) {
        std::int32_t px, py;
        FitOf(photoWidth_, photoHeight_, viewWidth_, viewHeight_).ViewToImage(0, y, px, py);
        return py;
    }
    return Clamped(FloorDiv((2 * (y - originY_) + 1) * ZoomUnit, 2 * zoom_));
}

std::int64_t PhotoPlacement::FirstViewColumn(std::int64_t p) const {
    if (fitted_) {
        const ImageFitMapper fit = FitOf(photoWidth_, photoHeight_, viewWidth_, viewHeight_);
        // (x - offset) W / fitted width >= p, for the columns right of the offset.
        return fit.OffsetX + (fit.FitWidth > 0 && photoWidth_ > 0 ? CeilDiv(p * fit.FitWidth, photoWidth_) : 0);
    }
    // (2(x - o) + 1) 96 >= 2 p zoom.
    return originX_ + CeilDiv(2 * p * zoom_ - ZoomUnit, 2 * ZoomUnit);
}

std::int64_t PhotoPlacement::FirstViewRow(std::int64_t p) const {
    if (fitted_) {
        const ImageFitMapper fit = FitOf(photoWidth_, photoHeight_, viewWidth_, viewHeight_);
        return fit.OffsetY + (fit.FitHeight > 0 && photoHeight_ > 0 ? CeilDiv(p * fit.FitHeight, photoHeight_) : 0);
    }
    return originY_ + CeilDiv(2 * p * zoom_ - ZoomUnit, 2 * ZoomUnit);
}

void PhotoPlacement::PixelAt(double x, double y, std::int32_t& px, std::int32_t& py) const {
    // The view pixel the point is on; fitted, the described truncation.
    auto viewPixel = [this](double v) {
        // For -0.5 truncation gives view pixel 0, while floor gives -1, outside a photo whose
        // origin is 0.
        return std::int32_t(std::clamp(fitted_ ? std::trunc(v) : std::floor(v), -1e9, 1e9));
    };
    px = ColumnAt(viewPixel(x));
    py = RowAt(viewPixel(y));
}

QRectF PhotoPlacement::ViewRectOf(const QRect& pixels) const {
    if (photoWidth_ <= 0 || photoHeight_ <= 0 || PhotoRect().isEmpty())
        return QRectF();
    // Half-open: the end is the first view column of the pixel after the last, added in 64 bits so
    // it can't overflow. Below zoom 1 a pixel may get width 0: at 1/2, view column 0 shows photo
    // column 1 and none shows column 0.
    const std::int64_t x0 = FirstViewColumn(pixels.x()), x1 = FirstViewColumn(std::int64_t(pixels.x()) + pixels.width());
    const std::int64_t y0 = FirstViewRow(pixels.y()), y1 = FirstViewRow(std::int64_t(pixels.y()) + pixels.height());
    return QRectF(double(x0), double(y0), double(x1 - x0), double(y1 - y0));
}

QRect PhotoPlacement::VisiblePixels() const {
    const QRectF r = PhotoRect();
    if (r.isEmpty())
        return QRect();
    const double sx = r.width() / photoWidth_, sy = r.height() / photoHeight_;
    // Works from the photo's real edges, not from pixel centres, so partly visible pixels count.
    // With the photo at -10 and 4 view pixels each, the first is floor(2.5) = 2, and in a view of
    // 100 the end is ceil(27.5) = 28.
    const int x0 = std::max(0, int(std::floor(-r.x() / sx))), y0 = std::max(0, int(std::floor(-r.y() / sy)));
    const int x1 = std::min(photoWidth_, int(std::ceil((viewWidth_ - r.x()) / sx)));
    const int y1 = std::min(photoHeight_, int(std::ceil((viewHeight_ - r.y()) / sy)));
    return x1 > x0 && y1 > y0 ? QRect(x0, y0, x1 - x0, y1 - y0) : QRect();
}

QRect PhotoPlacement::ViewOfPhoto() const {
    if (photoWidth_ <= 0 || photoHeight_ <= 0 || PhotoRect().isEmpty())
        return QRect();
    // Clipped to the view while still 64-bit; only then do the edges surely fit the int of a
    // QRect.
    const std::int64_t x0 = std::max<std::int64_t>(0, FirstViewColumn(0));
    const std::int64_t x1 = std::min<std::int64_t>(viewWidth_, FirstViewColumn(photoWidth_));
    const std::int64_t y0 = std::max<std::int64_t>(0, FirstViewRow(0));
    const std::int64_t y1 = std::min<std::int64_t>(viewHeight_, FirstViewRow(photoHeight_));
    return x1 > x0 && y1 > y0 ? QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0)) : QRect();
}
