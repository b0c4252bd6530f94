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

}  // namespace

void PhotoPlacement::SetSizes(std::int32_t photoWidth, std::int32_t photoHeight, std::int32_t viewWidth,
                              std::int32_t viewHeight) {
    if (!fitted_ && photoWidth == photoWidth_ && photoHeight == photoHeight_) {
        // The photo point at the view's middle stays there.
        originX_ += (viewWidth - viewWidth_) / 2.0;
        originY_ += (viewHeight - viewHeight_) / 2.0;
    }
    photoWidth_ = photoWidth, photoHeight_ = photoHeight, viewWidth_ = viewWidth, viewHeight_ = viewHeight;
    Keep();
}

double PhotoPlacement::Zoom() const {
    if (!fitted_ || photoWidth_ <= 0)
        return zoom_;
    return double(FitOf(photoWidth_, photoHeight_, viewWidth_, viewHeight_).FitWidth) / photoWidth_;
}

int PhotoPlacement::Percent() const { return int(std::lround(Zoom() * 100)); }

void PhotoPlacement::ZoomAt(double zoom, double x, double y) {
    if (photoWidth_ <= 0 || photoHeight_ <= 0)
        return;
    const QRectF now = PhotoRect();
    const double before = Zoom();
    zoom = std::clamp(zoom, Steps[0], Steps[std::size(Steps) - 1]);
    // The photo point under (x, y), kept there; from a fit of no size, the middle.
    const bool sized = before > 0 && std::isfinite(before);
    const double px = sized ? (x - now.x()) / before : photoWidth_ / 2.0;
    const double py = sized ? (y - now.y()) / before : photoHeight_ / 2.0;
    fitted_ = false;
    zoom_ = zoom;
    originX_ = x - px * zoom;
    originY_ = y - py * zoom;
    Keep();
}

void PhotoPlacement::ZoomInAt(double x, double y) {
    const double now = Zoom();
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
    originX_ += dx;
    originY_ += dy;
    Keep();
}

void PhotoPlacement::SetOrigin(double x, double y) {
    if (fitted_)
        return;
    originX_ = x;
    originY_ = y;
    Keep();
}

void PhotoPlacement::Keep() {
    if (fitted_)
        return;
    // Whole view pixels, so that a pixel's square starts on a pixel of the view.
    auto keep = [](double origin, double extent, std::int32_t view) {
        if (extent <= view)
            return std::round((view - extent) / 2);
        return std::round(std::clamp(origin, view - extent, 0.0));
    };
    originX_ = keep(originX_, photoWidth_ * zoom_, viewWidth_);
    originY_ = keep(originY_, photoHeight_ * zoom_, viewHeight_);
}

QRectF PhotoPlacement::PhotoRect() const {
    if (fitted_) {
        const ImageFitMapper fit = FitOf(photoWidth_, photoHeight_, viewWidth_, viewHeight_);
        return QRectF(fit.OffsetX, fit.OffsetY, fit.FitWidth, fit.FitHeight);
    }
    return QRectF(originX_, originY_, photoWidth_ * zoom_, photoHeight_ * zoom_);
}

void PhotoPlacement::PixelAt(double x, double y, std::int32_t& px, std::int32_t& py) const {
    if (fitted_) {
        FitOf(photoWidth_, photoHeight_, viewWidth_, viewHeight_).ViewToImage(std::int32_t(x), std::int32_t(y), px, py);
        return;
    }
    // Clamped far outside the photo, where no pixel is; an int holds them all.
    auto pixel = [](double v) { return std::int32_t(std::clamp(std::floor(v), -1e9, 1e9)); };
    px = pixel((x - originX_) / zoom_);
    py = pixel((y - originY_) / zoom_);
}

QRectF PhotoPlacement::ViewRectOf(const QRect& pixels) const {
    const QRectF r = PhotoRect();
    if (r.isEmpty() || photoWidth_ <= 0 || photoHeight_ <= 0)
        return QRectF();
    const double sx = r.width() / photoWidth_, sy = r.height() / photoHeight_;
    return QRectF(r.x() + pixels.x() * sx, r.y() + pixels.y() * sy, pixels.width() * sx, pixels.height() * sy);
}

QRect PhotoPlacement::VisiblePixels() const {
    const QRectF r = PhotoRect();
    if (r.isEmpty())
        return QRect();
    const double sx = r.width() / photoWidth_, sy = r.height() / photoHeight_;
    const int x0 = std::max(0, int(std::floor(-r.x() / sx))), y0 = std::max(0, int(std::floor(-r.y() / sy)));
    const int x1 = std::min(photoWidth_, int(std::ceil((viewWidth_ - r.x()) / sx)));
    const int y1 = std::min(photoHeight_, int(std::ceil((viewHeight_ - r.y()) / sy)));
    return x1 > x0 && y1 > y0 ? QRect(x0, y0, x1 - x0, y1 - y0) : QRect();
}
