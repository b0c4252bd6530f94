/*
 * Finds the nearest shape under a view point. RayThroughPoint makes a ray from the camera,
 * IntoNode brings it into the node's own coordinates, and HitSphere or HitBox tests it there,
 * where boxes lie along the axes. Directions are not of unit length, so a hit is given as a
 * multiple of the direction. Turning and moving the ray leaves that multiple unchanged, and since
 * all shapes are tested with one ray, PickShape can compare them directly.
 */
#include "Picking.h"

#include <cmath>

namespace {

constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;

Vec3d Minus(const Vec3d& a, const Vec3f& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
double Dot(const Vec3d& a, const Vec3d& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

// The inverse of a turn by `degrees` about one axis, right-handed, as the
// renderer turns: about X, y' = y cos - z sin, z' = y sin + z cos.
Vec3d UnturnX(const Vec3d& v, double degrees) {
    const double c = std::cos(degrees * DegreesToRadians), s = std::sin(degrees * DegreesToRadians);
    return {v.X, v.Y * c + v.Z * s, -v.Y * s + v.Z * c};
}
Vec3d UnturnY(const Vec3d& v, double degrees) {
    const double c = std::cos(degrees * DegreesToRadians), s = std::sin(degrees * DegreesToRadians);
    return {v.X * c - v.Z * s, v.Y, v.X * s + v.Z * c};
}
Vec3d UnturnZ(const Vec3d& v, double degrees) {
    const double c = std::cos(degrees * DegreesToRadians), s = std::sin(degrees * DegreesToRadians);
    return {v.X * c + v.Y * s, -v.X * s + v.Y * c, v.Z};
}

// Node = translate * turn X * turn Y * turn Z, so its inverse undoes them the other way round.
Vec3d Unturn(const Vec3d& v, const Vec3f& angles) {
    return UnturnZ(UnturnY(UnturnX(v, angles.X), angles.Y), angles.Z);
}

}  // namespace

Ray RayThroughPoint(const Camera& camera, double x, double y, double width, double height) {
    // A view without size counts as 1, which avoids dividing by zero.
    const double w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    const double half = std::tan(camera.AngleOfView * 0.5 * DegreesToRadians);
    Ray ray;
    ray.Origin = {camera.Position.X, camera.Position.Y, camera.Position.Z};
    // The angle of view spans the height, and the width follows by the aspect ratio. In 800 x 600
    // the middle gives (0, 0, 1) and the right edge has X = half * 4/3.
    ray.Direction = {(2 * x / w - 1) * half * (w / h), (2 * y / h - 1) * half, 1.0};
    return ray;
}

Ray IntoNode(const Ray& ray, const SceneNode& node) {
    // The origin is moved and unturned, in that order; the direction is only unturned, as moving a
    // ray doesn't change where it points.
    return {Unturn(Minus(ray.Origin, node.Position), node.RotationAngle), Unturn(ray.Direction, node.RotationAngle)};
}

double HitSphere(const Ray& ray, const Vec3f& center, double radius) {
    // Written this way round so that NaN is refused as well as zero and negative radii.
    if (!(radius > 0))
        return -1;
    const Vec3d oc = Minus(ray.Origin, center);
    const double a = Dot(ray.Direction, ray.Direction);
    // This is half the usual linear coefficient, so the factors 4 and 2 drop out below. From the
    // origin along Z to a sphere of radius 1 at Z = 5: b = -5, c = 24, disc = 1 and t = 4.
    const double b = Dot(oc, ray.Direction);
    const double c = Dot(oc, oc) - radius * radius;
    const double disc = b * b - a * c;
    if (disc < 0)
        return -1;
    const double t = (-b - std::sqrt(disc)) / a;
    return t > 0 ? t : -1;
}

double HitBox(const Ray& ray, const Vec3f& center, const Vec3f& edges) {
    const double o[3] = {ray.Origin.X, ray.Origin.Y, ray.Origin.Z};
    const double d[3] = {ray.Direction.X, ray.Direction.Y, ray.Direction.Z};
    const double c[3] = {center.X, center.Y, center.Z};
    const double e[3] = {edges.X, edges.Y, edges.Z};
    // The stretch of the ray inside the box, narrowed by each axis in turn. A box of edge 2 at Z =
    // 5, met straight along Z, leaves 4 to 6.
    double near = -INFINITY, far = INFINITY;
    for (int k = 0; k < 3; ++k) {
        if (!(e[k] > 0))
            return -1;
        const double lo = c[k] - e[k] / 2, hi = c[k] + e[k] / 2;
        // Parallel to these two faces the ray never crosses them: it misses if it starts outside
        // them, and otherwise this axis sets no limit.
        if (d[k] == 0) {
            if (o[k] < lo || o[k] > hi)
                return -1;
            continue;
        }
        double t0 = (lo - o[k]) / d[k], t1 = (hi - o[k]) / d[k];
        // A negative direction meets the high face first.
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
    }
    // An empty stretch means the axes are never all inside at once; far <= 0 means the box lies
    // behind.
    if (near > far || far <= 0)
        return -1;
    return near > 0 ? near : far;
}

ShapePick PickShape(const SceneModel& scene, double x, double y, double width, double height) {
    const Ray ray = IntoNode(RayThroughPoint(scene.Camera1, x, y, width, height), scene.Dummy1);
    ShapePick best;
    scene.ForEachShapeHandle([&](SceneHandle handle, const Shape& shape) {
        // Scale.X is a sphere's diameter, while for a box Scale holds the three edges.
        const double t = shape.Kind == ShapeKind::Sphere ? HitSphere(ray, shape.Position, 0.5 * shape.Scale.X)
                                                         : HitBox(ray, shape.Position, shape.Scale);
        // Strictly nearer, so of two shapes at equal distance the one visited first stays.
        if (t > 0 && (best.Shape == NoHandle || t < best.Distance))
            best = {handle, t};
    });
    return best;
}
