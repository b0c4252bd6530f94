#pragma once
#include "SceneModel.h"

struct Vec3d {
    double X = 0, Y = 0, Z = 0;
};

// A ray: origin + t * direction, t > 0.
struct Ray {
    Vec3d Origin;
    Vec3d Direction;
};

// The ray from the camera through point (x, y) of a view width x height
// (pixels from the top left), in the scene's coordinates: X right, Y down,
// Z away; the camera's angle of view is vertical.
Ray RayThroughPoint(const Camera& camera, double x, double y, double width, double height);

// The same ray in the node's own coordinates, where the shapes stand: its
// position and its turn about X, then Y, then Z are undone.
Ray IntoNode(const Ray& ray, const SceneNode& node);

// Where the ray first enters a sphere of that centre and radius, or a box of
// that centre and edges; a negative number when it misses. As drawn: a
// sphere around the eye is not seen, a box around it is seen from inside.
double HitSphere(const Ray& ray, const Vec3f& center, double radius);
double HitBox(const Ray& ray, const Vec3f& center, const Vec3f& edges);

struct ShapePick {
    SceneHandle Shape = NoHandle;
    double Distance = 0;  // along the ray's direction, in its own units
};

// The nearest shape of the scene under point (x, y) of the view, spheres as
// spheres and cubes as boxes turned with Dummy1, computed from the model.
// Shapes the blink hides for a moment count as there.
ShapePick PickShape(const SceneModel& scene, double x, double y, double width, double height);
