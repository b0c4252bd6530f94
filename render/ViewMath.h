#pragma once
#include <QMatrix4x4>
#include <QSize>

#include "SceneModel.h"

// The scene's coordinates: X to the right, Y downwards, Z away from a camera
// that looks along +Z. These turn them into OpenGL's eye and clip space.
QMatrix4x4 ProjectionMatrix(const Camera& camera, QSize viewport);
QMatrix4x4 ViewMatrix(const Camera& camera);
// Place and turn of an object: translate, then turn about X, Y and Z (degrees).
QMatrix4x4 PlaceMatrix(const Vec3f& position, const Vec3f& rotationAngle);
// The direction a light shines, in the scene: +Z turned by its rotation.
QVector3D LightDirection(const DirectionalLight& light);
