/*
 * Works out what helps a user read and frame the 3D box: its edges, the places and texts of the
 * axis labels, the view position of a scene point, the size of a shape for a share of pixels, and
 * a placement that shows the whole box. All of it rests on the same box, from -128 to 128 on each
 * axis with Y pointing down, and the functions change nothing in the scene. ProjectToView and
 * FitWholeBox both take the camera's vertical angle of view and derive the horizontal extent from
 * the view's size.
 */
#include "ViewAids.h"

#include <algorithm>
#include <cmath>

#include "AppState.h"
#include "SceneBuild.h"

namespace {
constexpr double DegreesToRadians = M_PI / 180.0;
}

LineSet FrameEdges() {
    LineSet edges;
    // Along X, Y and Z, at the four corners across each.
    for (int axis = 0; axis < 3; ++axis)
        for (const float u : {-128.0f, 128.0f})
            for (const float v : {-128.0f, 128.0f})
                for (const float along : {-128.0f, 128.0f}) {
                    Vec3f end;
                    // The pointers let one loop body serve all three axes: for axis 1, Y runs
                    // along the edge while Z takes u and X takes v. The innermost loop adds an
                    // edge's two ends in succession, as LineSet pairs them, which makes 24 points
                    // for 12 edges.
                    float* c[3] = {&end.X, &end.Y, &end.Z};
                    *c[axis] = along;
                    *c[(axis + 1) % 3] = u;
                    *c[(axis + 2) % 3] = v;
                    edges.Ends.push_back(end);
                }
    return edges;
}

std::vector<AxisLabel> AxisLabels(ColorSpace space) {
    switch (space) {
    case ColorSpace::Rgb:
        // The letters stand 8 units beyond the far ends of the axes. Y points down, so in RGB
        // white is at the bottom and black at the top, unlike the other spaces.
        return {{{136, -128, -128}, QStringLiteral("R")},
                {{-128, 136, -128}, QStringLiteral("G")},
                {{-128, -128, 136}, QStringLiteral("B")},
                {{-136, -136, -136}, QStringLiteral("black")},
                {{136, 136, 136}, QStringLiteral("white")}};
    case ColorSpace::Hsv:
        // The hue labels sit at Y = -128, the height of the hue circle, and 12 units outside its
        // radius of 128.
        return {{{0, -140, 0}, QStringLiteral("V")},
                {{140, -128, 0}, QStringLiteral("H 0\u00B0")},
                {{0, -128, 140}, QStringLiteral("H 90\u00B0")},
                {{-140, -128, 0}, QStringLiteral("H 180\u00B0")},
                {{70, -118, 0}, QStringLiteral("S")}};
    case ColorSpace::Lab:
    case ColorSpace::Oklab: {
        const bool lab = space == ColorSpace::Lab;
        const QString L = lab ? QStringLiteral("L*") : QStringLiteral("L"), a = lab ? QStringLiteral("a*") : QStringLiteral("a"),
                      b = lab ? QStringLiteral("b*") : QStringLiteral("b");
        return {{{0, -140, 0}, L},           {{140, 0, 0}, QLatin1Char('+') + a}, {{-140, 0, 0}, QLatin1Char('-') + a},
                {{0, 0, 140}, QLatin1Char('+') + b}, {{0, 0, -140}, QLatin1Char('-') + b}};
    }
    case ColorSpace::Lch:
    case ColorSpace::Oklch: {
        const bool lch = space == ColorSpace::Lch;
        return {{{0, -140, 0}, lch ? QStringLiteral("L*") : QStringLiteral("L")},
                {{140, 0, 0}, QStringLiteral("h 0\u00B0")},
                {{0, 0, 140}, QStringLiteral("h 90\u00B0")},
                {{-140, 0, 0}, QStringLiteral("h 180\u00B0")},
                {{0, 0, -140}, QStringLiteral("h 270\u00B0")},
                {{70, 10, 0}, lch ? QStringLiteral("C*") : QStringLiteral("C")}};
    }
    }
    return {};
}

bool ProjectToView(const SceneModel& scene, const Vec3f& p, double width, double height, double& x, double& y) {
    // Turn about Z, then Y, then X, then shift: the node's place, as the renderer does.
    const Vec3f& a = scene.Dummy1.RotationAngle;
    double v[3] = {p.X, p.Y, p.Z};
    auto turn = [&v](int i, int j, double degrees) {
        const double c = std::cos(degrees * DegreesToRadians), s = std::sin(degrees * DegreesToRadians);
        // Both results are computed before either is stored, because each needs the two old
        // values.
        const double vi = v[i] * c - v[j] * s, vj = v[i] * s + v[j] * c;
        v[i] = vi, v[j] = vj;
    };
    turn(0, 1, a.Z);
    turn(2, 0, a.Y);
    turn(1, 2, a.X);
    const Vec3f& at = scene.Dummy1.Position;
    const double cx = v[0] + at.X - scene.Camera1.Position.X, cy = v[1] + at.Y - scene.Camera1.Position.Y,
                 depth = v[2] + at.Z - scene.Camera1.Position.Z;
    // A point level with the eye or behind it has no image, and x and y are left untouched. Points
    // outside the view's edges still return true.
    if (depth <= 0)
        return false;
    // The distance in pixels at which the view's height fills the angle: 600 pixels at 45 degrees
    // give 300 / tan(22.5°) = 724. A point 100 to the right at depth 400 then lands 181 pixels
    // right of the middle.
    const double focal = height / 2 / std::tan(scene.Camera1.AngleOfView / 2 * DegreesToRadians);
    x = width / 2 + focal * cx / depth;
    y = height / 2 + focal * cy / depth;
    return true;
}

double ShapeSizeOfShare(std::int32_t share, std::int32_t resolution, double scaleValue) {
    // The same formula as in PlaceShapes, so the two must change together. The grey levels play no
    // part in the size, hence the zeros.
    return std::pow(double(share), 0.3333333333333333) * ComputeLook(scaleValue, resolution, 0, 0).SizeFactor;
}

BoxFit FitWholeBox(const SceneModel& scene, double width, double height) {
    // The sphere through the box's corners, about 221.7, holds the box at any turn, so the fit
    // does not depend on the rotation.
    const double radius = 128 * std::sqrt(3.0);
    const double up = scene.Camera1.AngleOfView / 2 * DegreesToRadians;
    // The lower limit of 1 keeps a view without height from dividing by zero.
    const double across = std::atan(std::tan(up) * std::max(width, 1.0) / std::max(height, 1.0));
    const double farthest = MaxDistance - scene.Camera1.Position.Z;
    // The shift at which the sphere just touches the sides that angle
    // leaves, at the greatest distance; none where it cannot fit at all.
    auto largest = [&](double angle) { return std::max(0.0, (farthest * std::sin(angle) - radius) / std::cos(angle)); };
    const Vec3f& at = scene.Dummy1.Position;
    BoxFit fit;
    // largest never goes below 0, so the clamp's limits stay in order. Where the sphere cannot
    // fit, the shift becomes 0.
    fit.ShiftX = std::clamp(double(at.X), -largest(across), largest(across));
    fit.ShiftY = std::clamp(double(at.Y), -largest(up), largest(up));
    // Far enough for the sphere to clear the upper and lower sides, and the left and right ones.
    const double depth = std::max((radius + std::abs(fit.ShiftY) * std::cos(up)) / std::sin(up),
                                  (radius + std::abs(fit.ShiftX) * std::cos(across)) / std::sin(across));
    // Depth is measured from the camera and the distance from the scene's origin. Centred in a
    // square view at 45 degrees, the depth is 221.7 / sin(22.5°) = 579.3, and a camera at -400
    // leaves a distance of 179.3.
    fit.Distance = std::clamp(depth + scene.Camera1.Position.Z, 0.0, MaxDistance);
    return fit;
}
