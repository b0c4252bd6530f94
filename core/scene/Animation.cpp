/*
 * Advances three effects by one step per call: a blinking shape, a background whose grey swings up
 * and down, and a turning node. The state between calls lives with the caller, in the arguments
 * passed by reference.
 */
#include "Animation.h"

namespace {

// The blinking cell's shape, or NoHandle when the grid holds no such shape.
SceneHandle BlinkShape(const ColorGrid& grid, std::int32_t cell, std::int32_t useCubes) {
    if (!grid.Cells || cell < 0 || cell >= grid.CellCount)
        return NoHandle;
    const ColorCell& c = grid.Cells[cell];
    if (c.Count <= 0)
        return NoHandle;
    return useCubes ? c.Cube : c.Sphere;
}

void SetVisible(SceneModel& scene, SceneHandle shape, bool visible) {
    // EditShape is called only for a real change, so a repeated request leaves the scene alone.
    if (shape == NoHandle || scene.ShapeAt(shape).Visible == visible)
        return;
    scene.EditShape(shape).Visible = visible;
}

float Turned(float angle, double speed) {
    // At 179.9 with speed 10 the sum is 180.1, which becomes -179.9.
    double a = double(angle) + speed * 0.02;
    if (a < -180)
        a += 360;
    else if (a > 180)
        a -= 360;
    return static_cast<float>(a);
}

}  // namespace

void BlinkStep(BlinkState& blink, Argb colorOfInterest, const ColorGrid& grid, SceneModel& scene,
               std::int32_t useCubes) {
    const std::int32_t old = blink.BlinkTick;
    blink.BlinkTick = old + 1;
    if (old == 1) {
        if (grid.Resolution < 1)
            return;
        // The cell is remembered, so the later tick shows the same cell again even if the colour
        // of interest has changed by then.
        blink.BlinkCell = GridCellOf(grid, colorOfInterest);
        SetVisible(scene, BlinkShape(grid, blink.BlinkCell, useCubes), false);
    } else if (old == 3) {
        SetVisible(scene, BlinkShape(grid, blink.BlinkCell, useCubes), true);
        blink.BlinkTick = 0;
    }
}

void DayNightStep(std::int32_t& speed, Argb& background) {
    if (speed == 0)
        return;
    // The lowest byte stands for the grey. From 250 at speed 10 the level stops at 255 and speed
    // becomes -10.
    std::int32_t level = static_cast<std::int32_t>(background & 0xFF) + speed;
    if (level < 0) {
        level = 0;
        speed = -speed;
    } else if (level > 255) {
        level = 255;
        speed = -speed;
    }
    // The factor copies the level into red, green and blue: 0x80 gives 0xFF808080.
    background = 0xFF000000u + static_cast<Argb>(level) * 0x010101u;
}

void RotationStep(Vec3f& angle, double speedX, double speedY, double speedZ) {
    angle.X = Turned(angle.X, speedX);
    angle.Y = Turned(angle.Y, speedY);
    angle.Z = Turned(angle.Z, speedZ);
}
