/*
 * Tests how a picture becomes a scene: pixels are counted into colour cells, and occupied cells
 * get a shape and a material whose place, size and colours follow from the cell, its share of the
 * pixels and the settings. The Rebuild fixture keeps the grid, the scene and the kind last built
 * across runs, so that changes of kind or resolution are tested on what earlier runs left. Other
 * tests call the placing, releasing and handle functions directly, or compare the positions that
 * different colour spaces give. The status bar's texts are checked here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "ColorCount.h"
#include "SceneBuild.h"
#include "SceneModel.h"
#include "ViewStatus.h"

namespace {

// Rebuilds of one scene from pictures given as ARGB pixels.
struct Rebuild {
    // The cells hold handles into the scene below, so the two belong together: a fresh scene with
    // an old grid would leave the handles naming records it does not have.
    ColorGrid grid;
    SceneModel scene;
    // Lives as long as the grid and the scene and goes to each rebuild with them, as a change of
    // kind has to release shapes of the other kind.
    std::int32_t builtCubes = 0;
    std::vector<QString> reports;

    // Puts the grid in its state before any picture, the starting point of the first rebuild.
    Rebuild() { grid.SetPlaceholder(); }

    // Width must divide the number of pixels, as the height is their quotient and a remainder
    // would be left out. With no pixels the height is 0 and the rebuild must return false.
    void Run(const std::vector<Argb>& pixels, int width, int resolution, double scale, std::int32_t useCubes,
             double diffuse = 20, double specular = 20) {
        // The view borrows the vector's memory, four bytes a pixel without row padding, so the
        // pixels must stay alive until the rebuild returns.
        const PixelView view{reinterpret_cast<const std::uint8_t*>(pixels.data()), width,
                             pixels.empty() ? 0 : int(pixels.size()) / width, std::ptrdiff_t(width * 4)};
        const bool counted = RebuildColorScene(grid, scene, builtCubes, view,
                                               {resolution, scale, useCubes, diffuse, specular},
                                               [this](const QString& text) { reports.push_back(text); });
        EXPECT_EQ(counted, !pixels.empty());
    }

    const ColorCell& Cell(int index) const { return grid.Cells[index]; }
};

}  // namespace

TEST(SceneBuild, AllWhitePictureGivesOneLargeWhiteShapeInTheCorner) {
    for (const std::int32_t cubes : {0, 1}) {
        Rebuild r;
        r.Run(std::vector<Argb>(12, 0xFFFFFFFFu), 4, 50, 50, cubes);
        EXPECT_EQ(r.scene.ShapeCount(), 1);
        // White has index 49 on each axis at resolution 50: 49 * 2500 + 49 * 50 + 49 = 124999, the
        // last cell.
        const ColorCell& cell = r.Cell(124999);
        const Shape& shape = r.scene.ShapeAt(cubes ? cell.Cube : cell.Sphere);
        EXPECT_EQ(shape.Kind, cubes ? ShapeKind::Cube : ShapeKind::Sphere);
        EXPECT_FLOAT_EQ(shape.Position.X, 128);
        EXPECT_FLOAT_EQ(shape.Position.Y, 128);
        EXPECT_FLOAT_EQ(shape.Position.Z, 128);
        // A share is counted in ten-thousandths, so one colour filling the picture counts 10000
        // whatever its size. The edge is 50 * 0.01 * 256 / 50 = 2.56 times the cube root of 10000,
        // about 21.54.
        EXPECT_NEAR(shape.Scale.X, 55.15, 0.01);
        EXPECT_EQ(shape.Scale.X, shape.Scale.Y);
        EXPECT_EQ(shape.Scale.X, shape.Scale.Z);
        const LightMaterial& m = r.scene.MaterialAt(cell.Material);
        EXPECT_EQ(m.Ambient, 0xFFFFFFFFu);
        EXPECT_EQ(m.Diffuse, 0xFF141414u);
        EXPECT_EQ(m.Specular, 0xFF141414u);
        EXPECT_EQ(m.Shininess, 30.0f);
        EXPECT_EQ(shape.Material, cell.Material);
    }
}

TEST(SceneBuild, ColoursGreysAndPlaces) {
    // Index 4 of 10 gives 4 * 255 / 9 = 113.3, cut to 113 (0x71); the last index gives the full
    // 255.
    EXPECT_EQ(CellColor(4, 0, 9, 10), 0xFF7100FFu);
    EXPECT_EQ(CellColor(0, 0, 0, 10), 0xFF000000u);
    EXPECT_EQ(CellColor(99, 99, 99, 100), 0xFFFFFFFFu);
    EXPECT_EQ(GreyOf(0), 0xFF000000u);
    EXPECT_EQ(GreyOf(50), 0xFF323232u);
    // Fractions are cut, not rounded: 50.9 gives a grey of 50 (0x32) and 0.5 gives black.
    EXPECT_EQ(ComputeLook(50, 50, 50.9, 0.5).DiffuseColor, 0xFF323232u);
    EXPECT_EQ(ComputeLook(50, 50, 50.9, 0.5).SpecularColor, 0xFF000000u);
    EXPECT_DOUBLE_EQ(ComputeLook(50, 50, 20, 20).SizeFactor, 2.56);
    EXPECT_DOUBLE_EQ(ComputeLook(0, 10, 20, 20).SizeFactor, 0.0);

    EXPECT_FLOAT_EQ(AxisPosition(0, 10), -128);
    // The indices run from -128 to 128 in n - 1 equal steps, so at 10 a step is 256 / 9 = 28.44
    // and at 100 it is 256 / 99 = 2.586.
    EXPECT_NEAR(AxisPosition(1, 10), -99.56, 0.01);
    EXPECT_NEAR(AxisPosition(2, 10), -71.11, 0.01);
    EXPECT_FLOAT_EQ(AxisPosition(9, 10), 128);
    EXPECT_NEAR(AxisPosition(1, 100) - AxisPosition(0, 100), 2.586, 0.001);
    EXPECT_FLOAT_EQ(AxisPosition(99, 100), 128);
}

TEST(SceneBuild, ShapeEdgeFollowsTheCubeRootOfTheShare) {
    // 10000 pixels: 8 of one colour, 1 of another, the rest black.
    std::vector<Argb> pixels(10000, 0xFF000000u);
    for (int i = 0; i < 8; ++i)
        pixels[i] = 0xFFFF0000u;
    pixels[8] = 0xFF0000FFu;
    Rebuild r;
    r.Run(pixels, 100, 50, 50, 0);
    // With 10000 pixels the count equals the number of pixels: 8 has the cube root 2, hence 2 *
    // 2.56 = 5.12, and a single pixel gives 2.56. Eight times the pixels thus double the edge.
    EXPECT_NEAR(r.scene.ShapeAt(r.Cell(CellIndex(0xFFFF0000u, 50)).Sphere).Scale.X, 5.12, 1e-5);
    EXPECT_NEAR(r.scene.ShapeAt(r.Cell(CellIndex(0xFF0000FFu, 50)).Sphere).Scale.X, 2.56, 1e-5);
    const Shape& red = r.scene.ShapeAt(r.Cell(CellIndex(0xFFFF0000u, 50)).Sphere);
    // Red is placed along X and green along Y, so pure red stands at the high end of one and the
    // low end of the other.
    EXPECT_FLOAT_EQ(red.Position.X, 128);
    EXPECT_FLOAT_EQ(red.Position.Y, -128);

    r.Run(pixels, 100, 50, 0, 0);  // scale 0: the shapes exist but have no size
    EXPECT_EQ(r.scene.ShapeCount(), 3);
    r.scene.ForEachShape([](const Shape& s, const LightMaterial&) { EXPECT_EQ(s.Scale.X, 0.0f); });
}

TEST(SceneBuild, SwitchingKindReleasesTheOldKind) {
    std::vector<Argb> pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    Rebuild r;
    r.Run(pixels, 2, 10, 50, 0);
    EXPECT_EQ(r.scene.ShapeCount(ShapeKind::Sphere), 4);
    r.Run(pixels, 2, 10, 50, 1);
    EXPECT_EQ(r.scene.ShapeCount(ShapeKind::Sphere), 0);
    EXPECT_EQ(r.scene.ShapeCount(ShapeKind::Cube), 4);
    EXPECT_EQ(r.scene.MaterialCount(), 4);
    // Red is cell 9 * 100 = 900 at resolution 10. Its old handle must be cleared as well as its
    // sphere destroyed, or a later release would act on a freed handle.
    EXPECT_EQ(r.Cell(900).Sphere, NoHandle);
    // Many rebuilds keep exactly one shape and one material per occupied cell.
    for (int i = 0; i < 20; ++i)
        r.Run(pixels, 2, 10 + i, 50, i % 2);
    // The four colours use channel values 0 and 255 alone, so they stay in four different cells at
    // each resolution from 10 to 29. A higher count would mean that a change of kind or resolution
    // leaked records.
    EXPECT_EQ(r.scene.ShapeCount(), 4);
    EXPECT_EQ(r.scene.MaterialCount(), 4);
    EXPECT_TRUE(r.reports.empty());
}

TEST(SceneBuild, NoPictureLeavesNoShapes) {
    Rebuild r;
    // The width of 1 is not divided by here, because Run takes the height as 0 for an empty
    // vector.
    r.Run({}, 1, 50, 50, 0);
    EXPECT_EQ(r.scene.ShapeCount(), 0);
    EXPECT_EQ(r.scene.MaterialCount(), 0);
}

TEST(SceneBuild, AFailedWriteIsReportedAndTheLoopGoesOn) {
    std::vector<Argb> pixels = {0xFF000000u, 0xFFFFFFFFu};
    Rebuild r;
    r.Run(pixels, 2, 50, 50, 0);
    // Break the white cell's shape, then place again.
    r.scene.DestroyShape(r.grid.Cells[124999].Sphere);
    // The white cell still holds its handle, now stale, so writing through it throws and is
    // reported. The counts passed are empty; the 5000 in the report, half of 10000, was stored in
    // the grid by the run before.
    PlaceShapes(r.grid, CellCounts(), r.scene, 0, ComputeLook(30, 50, 20, 20), [&](const QString& t) { r.reports.push_back(t); });
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0], QStringLiteral("p=124999 Count=5000"));
    // The new scale of 30 shows that this placement wrote the black cell: 1.536 * 17.1 is about
    // 26.3, where the build at scale 50 had left 43.8.
    EXPECT_NEAR(r.scene.ShapeAt(r.Cell(0).Sphere).Scale.X, 30 * 0.01 * 256 / 50 * std::cbrt(5000.0), 1e-3);
}

TEST(SceneBuild, ReleasingSkipsCellsThatNeverGotTheirShape) {
    std::vector<Argb> pixels = {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u};
    Rebuild r;
    r.Run(pixels, 3, 10, 50, 0);
    // As after a creation that failed part-way: one cell without shape or material.
    ColorCell& white = r.grid.Cells[999];
    r.scene.DestroyShape(white.Sphere);
    r.scene.DestroyMaterial(white.Material);
    // Both handles are cleared because a destroyed one is not skipped but throws, as DestroyShape
    // does when called twice. NoHandle is what marks a cell as having nothing to release.
    white.Sphere = white.Material = NoHandle;
    EXPECT_NO_THROW(DeleteSpheres(r.grid, r.scene, 0));
    EXPECT_EQ(r.scene.ShapeCount(), 0);
    EXPECT_EQ(r.scene.MaterialCount(), 0);
}

TEST(SceneModel, HandlesAreReusedAndCheckedAndChangesCounted) {
    SceneModel scene;
    const std::uint64_t r0 = scene.Revision();
    const SceneHandle a = scene.CreateShape(ShapeKind::Sphere);
    const SceneHandle m = scene.CreateMaterial();
    scene.EditShape(a).Material = m;
    EXPECT_GT(scene.Revision(), r0);
    scene.DestroyShape(a);
    EXPECT_THROW(scene.ShapeAt(a), std::exception);
    EXPECT_THROW(scene.DestroyShape(a), std::exception);
    EXPECT_THROW(scene.MaterialAt(NoHandle), std::exception);
    const SceneHandle b = scene.CreateShape(ShapeKind::Cube);
    // A freed handle goes to the next shape. A stale copy therefore throws only until then;
    // afterwards it silently names the new record, so holders must clear theirs on destruction.
    EXPECT_EQ(b, a);
    EXPECT_EQ(scene.ShapeAt(b).Kind, ShapeKind::Cube);
    EXPECT_EQ(scene.ShapeAt(b).Scale.X, 1.0f);  // a fresh record, not the old one
    EXPECT_EQ(scene.ShapeCount(), 1);
}

TEST(ViewStatus, TextsAsTheStatusBarShowsThem) {
    EXPECT_EQ(ViewStatusLabel1(50, 50, {0, 0, 0}),
              QString::fromUtf8("Resolution=50  Scale=50    Rotation: X=   0°, Y=   0°, Z=   0°"));
    // The scale is cut (99.9 shows 99) while angles are rounded (179.6 shows 180) and padded to
    // four characters.
    EXPECT_EQ(ViewStatusLabel1(37, 99.9, {30, -30, 179.6f}),
              QString::fromUtf8("Resolution=37  Scale=99    Rotation: X=  30°, Y= -30°, Z= 180°"));
    // An angle wider than its four characters is shown whole and pushes the rest along, and a
    // small negative one keeps its sign as -0.
    EXPECT_EQ(ViewStatusLabel1(100, 0, {-1234.4f, 0.4f, -0.4f}),
              QString::fromUtf8("Resolution=100  Scale=0    Rotation: X=-1234°, Y=   0°, Z=  -0°"));
    EXPECT_EQ(ViewStatusLabel2(), QStringLiteral("Use mouse to manual rotate"));
    // Each shift is padded on the right to six characters, so the words after it keep their place
    // as the number grows.
    EXPECT_EQ(ViewStatusLabel3(0, 0, 400), QStringLiteral("Horizontal shift=0     Vertical shift=0     Distance=400 "));
    EXPECT_EQ(ViewStatusLabel3(-250, 12.5, 800),
              QStringLiteral("Horizontal shift=-250  Vertical shift=12    Distance=800 "));
}

// Outside RGB a shape stands at its cell's centre: no two cells share a
// point, so that every shape can be seen, pointed at and marked (at N = 10
// six greys of different hue were one sphere in HSV). RGB keeps its places.
TEST(SceneBuild, EveryCellHasAPlaceOfItsOwn) {
    for (const ColorSpace space : {ColorSpace::Hsv, ColorSpace::Lab, ColorSpace::Oklab, ColorSpace::Lch, ColorSpace::Oklch})
        for (const std::int32_t n : {10, 11, 50}) {
            // Compares exact floats, so places that differ by the least bit count as two; cells
            // sharing a place make the set smaller than n cubed.
            std::set<std::tuple<float, float, float>> places;
            for (std::int32_t i = 0; i < n; ++i)
                for (std::int32_t j = 0; j < n; ++j)
                    for (std::int32_t k = 0; k < n; ++k) {
                        const Vec3f at = SpacePosition(space, i, j, k, n);
                        places.insert({at.X, at.Y, at.Z});
                        // Inside the box; HSV's cylinder inside its circle.
                        ASSERT_LE(std::max({std::abs(at.X), std::abs(at.Y), std::abs(at.Z)}), 128.01f);
                        // The cylinders stand along Y. A corner of the box is 128 * 1.41 = 181
                        // from that axis, so the check above alone would let a shape stand outside
                        // the circle.
                        if (space == ColorSpace::Hsv || space == ColorSpace::Lch || space == ColorSpace::Oklch) {
                            ASSERT_LE(std::hypot(at.X, at.Z), 128.01f);
                        }
                    }
            EXPECT_EQ(places.size(), std::size_t(n) * n * n) << InfoOf(space).name << " " << n;
        }
    const Vec3f rgb = SpacePosition(ColorSpace::Rgb, 4, 0, 9, 10);
    // RGB spans the box from face to face instead of using cell centres: index 0 is at -128 and
    // index 9 of 10 at 128.
    EXPECT_FLOAT_EQ(rgb.X, AxisPosition(4, 10));
    EXPECT_FLOAT_EQ(rgb.Y, -128);
    EXPECT_FLOAT_EQ(rgb.Z, 128);
}

// LCh's and Oklch's cylinders turn as CIELAB's and Oklab's boxes: a colour's
// shape lies in the direction of its a and b, further out with more chroma,
// higher with more lightness.
TEST(SceneBuild, CylindersFollowTheirBoxes) {
    const std::int32_t n = 60;
    // The direction around the vertical axis, which is hue in the cylinders and the angle of a and
    // b in the boxes.
    auto degrees = [](const Vec3f& at) { return std::atan2(double(at.Z), double(at.X)) * 180 / M_PI; };
    for (const auto& [box, cylinder] : {std::pair{ColorSpace::Lab, ColorSpace::Lch}, std::pair{ColorSpace::Oklab, ColorSpace::Oklch}})
        for (const Argb c : {0xFFFF0000u, 0xFF00C000u, 0xFF2040FFu, 0xFFFFE000u, 0xFFC050A0u, 0xFF30A0A0u}) {
            const SpaceIndices b = IndicesOf(box, c, n), y = IndicesOf(cylinder, c, n);
            const Vec3f inBox = SpacePosition(box, b.i, b.j, b.k, n), inCylinder = SpacePosition(cylinder, y.i, y.j, y.k, n);
            // Brings the difference into -180 to 180, so that directions of 179 and -179 count as
            // 2 degrees apart, not 358.
            const double turn = std::remainder(degrees(inBox) - degrees(inCylinder), 360.0);
            // The colour is rounded to a cell separately in each space, so the directions agree
            // only roughly; the first index is lightness in both and the heights must match.
            EXPECT_LT(std::abs(turn), 12) << InfoOf(cylinder).name << " " << std::hex << c;
            EXPECT_NEAR(inBox.Y, inCylinder.Y, 1e-3) << InfoOf(cylinder).name << " " << std::hex << c;
        }
    const Vec3f dull = SpacePosition(ColorSpace::Lch, 30, 2, 7, n), vivid = SpacePosition(ColorSpace::Lch, 30, 40, 7, n),
                light = SpacePosition(ColorSpace::Lch, 50, 2, 7, n);
    EXPECT_LT(std::hypot(dull.X, dull.Z), std::hypot(vivid.X, vivid.Z));
    // More lightness gives a smaller Y, so higher here means towards negative Y.
    EXPECT_LT(light.Y, dull.Y);
}

// In HSV, CIELAB and Oklab a shape takes its pixels' mean colour, so a grey
// is drawn grey and a red red; RGB keeps the described cell colour.
TEST(SceneBuild, ShapesOutsideRgbTakeTheirPixelsColour) {
    // In the RGB case the drawn colour differs from the pixel: 0x80 has index 4 at resolution 10,
    // whose described colour is 0x71.
    struct Case {
        ColorSpace space;
        Argb pixel;
        Argb drawn;
    } cases[] = {
        {ColorSpace::Lab, 0xFF808080u, 0xFF808080u},   {ColorSpace::Oklab, 0xFF808080u, 0xFF808080u},
        {ColorSpace::Hsv, 0xFFFF0000u, 0xFFFF0000u},   {ColorSpace::Hsv, 0xFF808080u, 0xFF808080u},
        {ColorSpace::Rgb, 0xFF808080u, CellColor(4, 4, 4, 10)},
    };
    for (const Case& c : cases) {
        Rebuild r;
        const std::vector<Argb> pixels(60, c.pixel);
        const PixelView view{reinterpret_cast<const std::uint8_t*>(pixels.data()), 6, 10, 24};
        RebuildSettings settings;
        settings.Resolution = 10;
        settings.Space = c.space;
        RebuildColorScene(r.grid, r.scene, r.builtCubes, view, settings, [](const QString&) {});
        // Must hold before the loop below, which would check nothing in a scene without shapes.
        ASSERT_EQ(r.scene.ShapeCount(), 1);
        r.scene.ForEachShape([&](const Shape&, const LightMaterial& m) {
            EXPECT_EQ(m.Ambient, c.drawn) << InfoOf(c.space).name << " " << std::hex << c.pixel;
        });
    }
}
