#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include "ColorSpace.h"
#include "SceneModel.h"

// What the lettered aids over the 3D view depend on.
struct AidSubject {
    ColorSpace Space = ColorSpace::Rgb;
    std::int32_t Resolution = 50;
    double Scale = 50;   // of the shapes as built, 0 to 100
    bool Cubes = false;  // the legend draws the shapes as they are drawn
    bool Names = false;  // the axis names at the ends of the axes
    bool Legend = false; // the share of a few sizes, in the bottom left corner
    bool Region = false; // the shares are of a region's pixels, not the photo's
};

// The legend's title: the share of the photo, or of the region shown.
QString LegendTitle(const AidSubject& subject);

// A piece of the names or the legend, drawn beforehand, and where its top
// left corner goes.
struct AidPiece {
    QPointF At;
    QImage Image;
    QRect Area() const;
};

// The names and the legend over a view: the same in the window, in a saved
// picture and from the command line (the lettering does not follow the
// desktop's font, so all three agree). No piece lies over another.
class AidPictures {
public:
    // Over a view of that size, the lettering factor times as large, drawn
    // for a screen of that pixel ratio. Pieces that did not change are the
    // same images as before (same cacheKey), so a caller can skip them.
    std::vector<AidPiece> Pieces(const SceneModel& scene, const AidSubject& subject, QSize size, double factor,
                                 double pixelRatio);

private:
    void AddLegend(std::vector<AidPiece>& pieces, const SceneModel& scene, const AidSubject& subject, QSize size,
                   double factor, double pixelRatio);

    std::map<QString, QImage> names_;
    QString legendKey_;
    QImage legend_;
};

// Draws the names and the legend into a picture of the view drawn at factor
// times the view's size.
void PaintAids(QImage& picture, const SceneModel& scene, const AidSubject& subject, double factor);
