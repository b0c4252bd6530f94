#pragma once
#include <cstdint>

#include <QRect>
#include <QRectF>

// Where the photo lies in the viewer: fitted into it as ImageFitMapper
// computes (at start and after every load), or at a zoom, view pixels a
// photo pixel, its top left corner at an origin that panning moves. A photo
// smaller than the view at its zoom is centred; a larger one covers the view.
// One mapping from view pixels to photo pixels serves the pointer, the
// outlines and the drawing of pixels as squares, so they never disagree.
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
    // The pixel under view point (x, y), outside the photo too: that of the
    // whole view pixel the point is on.
    void PixelAt(double x, double y, std::int32_t& px, std::int32_t& py) const;
    // The photo column and row a view column and row show: fitted,
    // ImageFitMapper's exact formulas; zoomed, the pixel under the view
    // pixel's centre, in exact integer arithmetic.
    std::int32_t ColumnAt(std::int32_t viewX) const;
    std::int32_t RowAt(std::int32_t viewY) const;
    // The view pixels that show a rectangle of photo pixels (whole view
    // pixels, those whose column and row fall in it).
    QRectF ViewRectOf(const QRect& pixels) const;
    // The photo pixels the view shows, in whole or in part, within the photo.
    QRect VisiblePixels() const;
    // The view pixels that show the photo, within the view.
    QRect ViewOfPhoto() const;

private:
    // Every step is a whole number of 96ths.
    static constexpr std::int64_t ZoomUnit = 96;
    void Keep();  // centres, or keeps the view covered
    // The first view column (or row) that shows photo column p or beyond.
    std::int64_t FirstViewColumn(std::int64_t p) const;
    std::int64_t FirstViewRow(std::int64_t p) const;

    std::int32_t photoWidth_ = 0, photoHeight_ = 0, viewWidth_ = 0, viewHeight_ = 0;
    bool fitted_ = true;
    std::int64_t zoom_ = ZoomUnit;  // in 96ths
    // The photo's top left corner in the view: whole view pixels.
    std::int64_t originX_ = 0, originY_ = 0;
};
