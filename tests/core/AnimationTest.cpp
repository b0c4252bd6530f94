/*
 * Checks the steps taken once a tick: the background's cycle between black and white, the turning
 * of an angle and the blinking of one shape. The first two change plain values passed by
 * reference. For blinking, a fixture builds a small scene from a few pixels, and BlinkState
 * carries the remembered cell and the tick from call to call, so the number and order of BlinkStep
 * calls decide what is visible.
 */
#include <gtest/gtest.h>

#include "Animation.h"
#include "SceneBuild.h"

TEST(DayNight, BouncesAtBlackAndWhite) {
    struct Case {
        int level, speed, nextLevel, nextSpeed;
    };
    // Overshooting clamps the level and turns the speed: 254 + 3 = 257 gives 255 and -3. Landing
    // exactly on the end does not turn it yet: 253 + 2 = 255 keeps speed 2, and the bounce waits
    // for the next tick.
    for (const Case c : {Case{254, 3, 255, -3}, Case{2, -3, 0, 3}, Case{255, 1, 255, -1}, Case{100, -20, 80, -20},
                         Case{255, 0, 255, 0}, Case{0, -1, 0, 1}, Case{253, 2, 255, 2}}) {
        Argb background = GreyOf(c.level);
        std::int32_t speed = c.speed;
        DayNightStep(speed, background);
        EXPECT_EQ(background, GreyOf(c.nextLevel)) << c.level << " at " << c.speed;
        EXPECT_EQ(speed, c.nextSpeed) << c.level << " at " << c.speed;
    }
    // From white at speed 1 the first tick bounces; a whole cycle is 2 x 256 ticks.
    Argb background = 0xFFFFFFFFu;
    std::int32_t speed = 1;
    int ticks = 0;
    bool sawBlack = false;
    // The first tick already leaves white with a negative speed, so ticks > 1 keeps the loop from
    // ending there. Then come 255 ticks down to black, one bounce, 255 ticks up and one more
    // bounce: 513 in all, less the first.
    do {
        DayNightStep(speed, background);
        sawBlack |= background == 0xFF000000u;
        ++ticks;
    } while (!(background == 0xFFFFFFFFu && speed < 0 && ticks > 1));
    EXPECT_TRUE(sawBlack);
    EXPECT_EQ(ticks - 1, 512);  // from the first bounce at white to the next
}

TEST(Rotation, TurnsAndWrapsOnceATick) {
    Vec3f angle{179.5f, 10, -179.99f};
    // A speed of 100 turns by 2 degrees: 179.5 + 2 = 181.5, which wraps to -178.5.
    RotationStep(angle, 100, 0, -100);
    EXPECT_FLOAT_EQ(angle.X, -178.5f);
    EXPECT_FLOAT_EQ(angle.Y, 10);
    EXPECT_NEAR(angle.Z, 178.01f, 1e-4);
    Vec3f far{725, -725, 182};
    RotationStep(far, 0, 0, 50);
    EXPECT_FLOAT_EQ(far.X, 365);  // one correction per tick
    EXPECT_FLOAT_EQ(far.Y, -365);
    EXPECT_FLOAT_EQ(far.Z, -177);
}

namespace {

struct BlinkScene {
    ColorGrid grid;
    SceneModel scene;
    std::int32_t built = 0;
    explicit BlinkScene(std::vector<Argb> pixels, int resolution, std::int32_t cubes = 0) {
        grid.SetPlaceholder();
        const PixelView view{reinterpret_cast<const std::uint8_t*>(pixels.data()), int(pixels.size()), 1,
                             std::ptrdiff_t(pixels.size() * 4)};
        RebuildColorScene(grid, scene, built, view, {resolution, 50, cubes, 20, 20}, [](const QString&) {});
        // Moving the vector hands over its buffer without copying it, so the address given to view
        // stays valid while the fixture lives.
        keep = std::move(pixels);
    }
    bool Visible(Argb color, std::int32_t cubes = 0) const {
        const ColorCell& c = grid.Cells[CellIndex(color, grid.Resolution)];
        return scene.ShapeAt(cubes ? c.Cube : c.Sphere).Visible;
    }
    std::vector<Argb> keep;
};

}  // namespace

TEST(Blink, HiddenForTwoTicksShownForTwo) {
    for (const std::int32_t cubes : {0, 1}) {
        BlinkScene s({0xFFFFFFFFu, 0xFF000000u}, 10, cubes);
        BlinkState blink;
        std::vector<bool> seen;
        for (int tick = 0; tick < 8; ++tick) {
            BlinkStep(blink, 0xFFFFFFFFu, s.grid, s.scene, cubes);
            seen.push_back(s.Visible(0xFFFFFFFFu, cubes));
            EXPECT_TRUE(s.Visible(0xFF000000u, cubes));
        }
        // The cycle is four ticks long: the second tick hides the shape and the fourth shows it,
        // so eight ticks end with BlinkTick back at 0.
        EXPECT_EQ(seen, (std::vector<bool>{true, false, false, true, true, false, false, true}));
        // White has index 9 on each axis at resolution 10: 9 * 100 + 9 * 10 + 9.
        EXPECT_EQ(blink.BlinkCell, 999);
        EXPECT_EQ(blink.BlinkTick, 0);
    }
}

TEST(Blink, ShowsTheHiddenShapeEvenAfterTheColourMoved) {
    BlinkScene s({0xFFFF0000u, 0xFF0000FFu}, 50);
    BlinkState blink;
    BlinkStep(blink, 0xFFFF0000u, s.grid, s.scene, 0);
    BlinkStep(blink, 0xFFFF0000u, s.grid, s.scene, 0);  // hides red
    // Red at resolution 50 is 49 * 50 * 50. The show step goes by this remembered cell, not by the
    // colour it is passed.
    EXPECT_EQ(blink.BlinkCell, 122500);
    EXPECT_FALSE(s.Visible(0xFFFF0000u));
    BlinkStep(blink, 0xFF0000FFu, s.grid, s.scene, 0);
    BlinkStep(blink, 0xFF0000FFu, s.grid, s.scene, 0);  // shows red again
    EXPECT_TRUE(s.Visible(0xFFFF0000u));
    BlinkStep(blink, 0xFF0000FFu, s.grid, s.scene, 0);
    BlinkStep(blink, 0xFF0000FFu, s.grid, s.scene, 0);  // now blue
    EXPECT_FALSE(s.Visible(0xFF0000FFu));
    EXPECT_TRUE(s.Visible(0xFFFF0000u));
}

TEST(Blink, AColourWithoutAShapeOrACellOutsideTheGridIsPassedOver) {
    BlinkScene s({0xFFFFFFFFu}, 100);
    BlinkState blink;
    BlinkStep(blink, 0xFF000000u, s.grid, s.scene, 0);
    BlinkStep(blink, 0xFF000000u, s.grid, s.scene, 0);  // black has no shape
    EXPECT_TRUE(s.Visible(0xFFFFFFFFu));
    BlinkStep(blink, 0xFFFFFFFFu, s.grid, s.scene, 0);
    BlinkStep(blink, 0xFFFFFFFFu, s.grid, s.scene, 0);
    // Hide white at resolution 100, then a rebuild at 10 before the show step.
    BlinkStep(blink, 0xFFFFFFFFu, s.grid, s.scene, 0);
    BlinkStep(blink, 0xFFFFFFFFu, s.grid, s.scene, 0);
    EXPECT_EQ(blink.BlinkCell, 999999);
    BlinkScene small({0xFFFFFFFFu}, 10);
    BlinkStep(blink, 0xFFFFFFFFu, small.grid, small.scene, 0);
    BlinkStep(blink, 0xFFFFFFFFu, small.grid, small.scene, 0);
    // Cell 999999 lies beyond the 1000 cells of resolution 10, so there is nothing to show, yet
    // the cycle still ends at tick 0.
    EXPECT_EQ(blink.BlinkTick, 0);
    EXPECT_TRUE(small.Visible(0xFFFFFFFFu));
}
