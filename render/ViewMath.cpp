/*
 * Builds the matrices that take scene points to eye and then clip space and that place objects.
 * Light directions go through the same placement matrix, so lights and objects turn by one rule.
 */
#include "ViewMath.h"

#include <algorithm>

QMatrix4x4 ProjectionMatrix(const Camera& camera, QSize viewport) {
    QMatrix4x4 m;
    // Both sides are raised to at least 1, so an empty viewport cannot divide by zero.
    const float aspect = float(std::max(viewport.width(), 1)) / float(std::max(viewport.height(), 1));
    m.perspective(camera.AngleOfView, aspect, 5.0f, 5000.0f);
    return m;
}

QMatrix4x4 ViewMatrix(const Camera& camera) {
    // Y down and Z forward become OpenGL's Y up and Z backward: a half turn about X.
    QMatrix4x4 m;
    m.scale(1.0f, -1.0f, -1.0f);
    // QMatrix4x4 multiplies on the right, so a point is translated first and flipped afterwards.
    m.translate(-camera.Position.X, -camera.Position.Y, -camera.Position.Z);
    return m;
}

QMatrix4x4 PlaceMatrix(const Vec3f& position, const Vec3f& rotationAngle) {
    QMatrix4x4 m;
    m.translate(position.X, position.Y, position.Z);
    m.rotate(rotationAngle.X, 1, 0, 0);
    m.rotate(rotationAngle.Y, 0, 1, 0);
    m.rotate(rotationAngle.Z, 0, 0, 1);
    return m;
}

QVector3D LightDirection(const DirectionalLight& light) {
    return PlaceMatrix({}, light.RotationAngle).mapVector(QVector3D(0, 0, 1)).normalized();
}
