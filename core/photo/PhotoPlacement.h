#pragma once
#include <cstdint>

#include <QRect>
#include <QRectF>

// Where the photo lies in the viewer: fitted into it as ImageFitMapper
// computes (at start and after every load), or at a zoom, view pixels a
// photo pixel, its top left corner at an origin that panning moves. A photo
// smaller than the view at its zoom is centred; a larger one covers the view.
class PhotoPlacement {
public:
    // The steps Zoom in and Zoom out go through.
    static constexpr double Steps[] = {1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 6, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 1,
                                       1.5,      2,        3,        4,       6,    8,       12,  16,  24,      32};

    // The photo's and the view's sizes; keeps the photo point at the view's
    // middle where it is when zoomed.
    void SetSizes(std::int32_t photoWidth, std::int32_t photoHeight, std::int32_t viewWidth, std::int32_t viewHeight);
    bool Fitted() const { return fitted_; }
    void Fit() { fitted_ = true; }
    // View pixels a photo pixel; the fitted one when fitted.
    double Zoom() const;
    // "Zoom 400%": the zoom in whole percent.
    int Percent() const;
    // Zoom, keeping the photo point under view point (x, y) there.
    void ZoomAt(double zoom, double x, double y);
    // The next step up or down from the zoom now.
    void ZoomInAt(double x, double y);
    void ZoomOutAt(double x, double y);
    void PanBy(double dx, double dy);
    // The photo's top left corner in the view, when zoomed.
    void SetOrigin(double x, double y);

    // Where the whole photo lies, in view coordinates.
    QRectF PhotoRect() const;
    // The pixel under view point (x, y), outside the photo too: fitted,
    // ImageFitMapper's exact formulas on the whole view pixel; zoomed, the
    // pixel whose square holds the point.
    void PixelAt(double x, double y, std::int32_t& px, std::int32_t& py) const;
    // Where a rectangle of photo pixels is drawn.
    QRectF ViewRectOf(const QRect& pixels) const;
    // The photo pixels the view shows, in whole or in part, within the photo.
    QRect VisiblePixels() const;

private:
    void Keep();  // centres, or keeps the view covered

    std::int32_t photoWidth_ = 0, photoHeight_ = 0, viewWidth_ = 0, viewHeight_ = 0;
    bool fitted_ = true;
    double zoom_ = 1;
    double originX_ = 0, originY_ = 0;  // the photo's top left corner in the view
};
