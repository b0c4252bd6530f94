#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include <QMatrix4x4>
#include <QVector3D>

#include "OffscreenRenderer.h"
#include "Picking.h"
#include "SceneModel.h"
#include "ViewMath.h"

namespace {

struct Placed {
    ShapeKind kind;
    Vec3f position;
    float size;
    Argb color;
};

// A small known scene: spheres and cubes, two of them overlapping on the line
// of sight, seen turned, shifted and zoomed.
struct KnownScene {
    SceneModel scene;
    std::map<SceneHandle, Argb> colorOf;

    explicit KnownScene(const Vec3f& rotation, const Vec3f& position) {
        const Placed shapes[] = {
            {ShapeKind::Sphere, {0, 0, 0}, 60, 0xFF806040u},       {ShapeKind::Sphere, {0, 0, -90}, 20, 0xFF408060u},
            {ShapeKind::Cube, {90, -60, 30}, 50, 0xFF604080u},     {ShapeKind::Cube, {-100, 70, -20}, 35, 0xFF80C0A0u},
            {ShapeKind::Sphere, {-80, -90, 100}, 45, 0xFFA0A040u}, {ShapeKind::Cube, {100, 100, 100}, 70, 0xFF4060C0u},
        };
        for (const Placed& p : shapes) {
            const SceneHandle material = scene.CreateMaterial();
            LightMaterial& m = scene.EditMaterial(material);
            m.Ambient = p.color;
            m.Diffuse = 0xFF000000u;  // unlit: the picture shows each shape's own colour
            m.Specular = 0xFF000000u;
            const SceneHandle shape = scene.CreateShape(p.kind);
            Shape& s = scene.EditShape(shape);
            s.Position = p.position;
            s.Scale = {p.size, p.size, p.size};
            s.Material = material;
            colorOf[shape] = p.color;
        }
        scene.Dummy1.RotationAngle = rotation;
        scene.Dummy1.Position = position;
        // The axes out of sight, so that every drawn pixel is a shape's or the background's.
        for (AxisCylinder* c : {&scene.Cylinder1, &scene.Cylinder2, &scene.Cylinder3})
            c->Position = {5000, 5000, 5000};
    }
};

// The ray through a pixel centre, found independently by undoing the
// renderer's own matrices, in Dummy1's coordinates, from the near plane.
Ray IndependentRay(const SceneModel& scene, QSize size, double x, double y) {
    const QMatrix4x4 all = ProjectionMatrix(scene.Camera1, size) * ViewMatrix(scene.Camera1) *
                           PlaceMatrix(scene.Dummy1.Position, scene.Dummy1.RotationAngle);
    const QMatrix4x4 back = all.inverted();
    const float nx = float(2 * x / size.width() - 1), ny = float(1 - 2 * y / size.height());
    const QVector3D nearPoint = back.map(QVector3D(nx, ny, -1)), farPoint = back.map(QVector3D(nx, ny, 1));
    const QVector3D d = farPoint - nearPoint;
    return {{nearPoint.x(), nearPoint.y(), nearPoint.z()}, {d.x(), d.y(), d.z()}};
}

}  // namespace

// Every pick along a grid of points agrees with an independent ray, and the
// nearest of two overlapping shapes wins.
TEST(Picking, AgreesWithTheRenderersMatrices) {
    const QSize size(400, 300);
    for (const auto& [rotation, position] :
         {std::pair{Vec3f{0, 0, 0}, Vec3f{0, 0, 0}}, std::pair{Vec3f{30, -40, 10}, Vec3f{20, -15, 100}},
          std::pair{Vec3f{-150, 75, 200}, Vec3f{-40, 30, 250}}}) {
        const KnownScene known(rotation, position);
        int hits = 0;
        for (int y = 0; y < size.height(); y += 5)
            for (int x = 0; x < size.width(); x += 5) {
                const double px = x + 0.5, py = y + 0.5;
                const Ray ray = IndependentRay(known.scene, size, px, py);
                SceneHandle expected = NoHandle;
                double nearest = 0;
                known.scene.ForEachShapeHandle([&](SceneHandle h, const Shape& s) {
                    const double t = s.Kind == ShapeKind::Sphere ? HitSphere(ray, s.Position, s.Scale.X / 2)
                                                                 : HitBox(ray, s.Position, s.Scale);
                    if (t > 0 && (expected == NoHandle || t < nearest))
                        expected = h, nearest = t;
                });
                const ShapePick pick = PickShape(known.scene, px, py, size.width(), size.height());
                EXPECT_EQ(pick.Shape, expected) << x << "," << y;
                hits += expected != NoHandle;
            }
        EXPECT_GT(hits, 100);
    }

    // At zero rotation the small sphere in front hides the middle of the large one behind it.
    const KnownScene plain({0, 0, 0}, {0, 0, 0});
    const ShapePick middle = PickShape(plain.scene, 200, 150, 400, 300);
    ASSERT_NE(middle.Shape, NoHandle);
    EXPECT_EQ(plain.colorOf.at(middle.Shape), 0xFF408060u);
    const ShapePick beside = PickShape(plain.scene, 200 + 20, 150, 400, 300);  // outside the small one
    ASSERT_NE(beside.Shape, NoHandle);
    EXPECT_EQ(plain.colorOf.at(beside.Shape), 0xFF806040u);
    EXPECT_EQ(PickShape(plain.scene, 2, 2, 400, 300).Shape, NoHandle);
}

TEST(Picking, HitsBySpheresAndBoxes) {
    const Ray along{{0, 0, -100}, {0, 0, 1}};
    EXPECT_DOUBLE_EQ(HitSphere(along, {0, 0, 0}, 10), 90);
    EXPECT_LT(HitSphere(along, {0, 11, 0}, 10), 0);
    EXPECT_LT(HitSphere(along, {0, 0, -200}, 10), 0);     // behind the eye
    EXPECT_LT(HitSphere(along, {0, 0, -100}, 10), 0);     // around the eye: not seen
    EXPECT_DOUBLE_EQ(HitBox(along, {0, 0, 0}, {20, 20, 20}), 90);
    EXPECT_DOUBLE_EQ(HitBox(along, {0, 0, -100}, {20, 20, 20}), 10);  // around the eye: its far side
    EXPECT_LT(HitBox(along, {0, 10.5, 0}, {20, 20, 20}), 0);
    EXPECT_LT(HitBox(along, {0, 0, 0}, {0, 0, 0}), 0);  // scale 0: nothing to hit
}

// What is picked is what is drawn: each shape has its own flat colour, and
// the pixel under every picked point shows the picked shape's colour.
TEST(Picking, IsExactAgainstThePicture) {
    const QSize size(320, 240);
    OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.Initialize(size)) << renderer.error().toStdString();
    for (const Vec3f& rotation : {Vec3f{0, 0, 0}, Vec3f{35, -50, 20}}) {
        const KnownScene known(rotation, {10, -10, 60});
        const QImage picture = renderer.Render(known.scene, 0xFFFFFFFFu);
        ASSERT_EQ(picture.size(), size);
        int compared = 0, differ = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const ShapePick pick = PickShape(known.scene, x + 0.5, y + 0.5, size.width(), size.height());
                const Argb drawn = picture.pixel(x, y);
                const Argb expected = pick.Shape == NoHandle ? 0xFFFFFFFFu : known.colorOf.at(pick.Shape);
                ++compared;
                differ += drawn != expected;
            }
        // Only pixels whose centre lies within rounding of an outline may differ.
        EXPECT_LE(differ, compared / 2000) << differ << " of " << compared;
    }
}
