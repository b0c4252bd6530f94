#pragma once
#include <cstdint>
#include <vector>

#include <QString>

#include "ColorSpace.h"
#include "SceneModel.h"

// The help a person may switch on to read the 3D view at first sight; all
// off at start.
struct ViewAidOptions {
    bool Frame = false;            // the box's twelve edges and the axis names
    bool FixedBackground = false;  // a steady grey; the day-night cycle waits
    bool SizeLegend = false;       // the sizes of a few shares, in a corner
    std::int32_t BackgroundGrey = 128;
};

// The twelve edges of a colour space's box, the 256-unit cube, as thin grey
// lines that show on white and on black.
LineSet FrameEdges();

// A name written where an axis ends, in the node's coordinates.
struct AxisLabel {
    Vec3f At;
    QString Text;
};
std::vector<AxisLabel> AxisLabels(ColorSpace space);

// Where a point of the node lands in a view width x height, in pixels from
// the top left; false when it lies behind the camera.
bool ProjectToView(const SceneModel& scene, const Vec3f& point, double width, double height, double& x, double& y);

// The shares (in ten-thousandths) the size legend picks its three from, the
// largest whose shapes fit, and the edge (or diameter) of the shape of such a
// share at that resolution and scale.
inline constexpr std::int32_t LegendShares[] = {1, 10, 100, 1000, 5000};
double ShapeSizeOfShare(std::int32_t share, std::int32_t resolution, double scaleValue);

// Where Dummy1 must stand for the whole box to stay in a view width x height
// at every rotation: the sphere around the box inside every side of the
// view. The distance (Z, 0 to 400) is the nearest that does it with the
// shifts as they are; where even the greatest distance cannot, the shifts
// move towards the middle just as far as needed.
struct BoxFit {
    double ShiftX = 0, ShiftY = 0, Distance = 0;
};
BoxFit FitWholeBox(const SceneModel& scene, double width, double height);
