#pragma once
#include <cstdint>

#include "ColorGrid.h"
#include "SceneModel.h"

// The blink of the shape under the mouse's colour: hidden at the second tick
// of a four-tick cycle, shown again at the fourth.
struct BlinkState {
    std::int32_t BlinkTick = 0;
    std::int32_t BlinkCell = 0;
};

// One blink tick. The shape is the cell's cube or sphere by useCubes; the
// colour's cell is found in the grid's colour space; a cell index the
// present grid does not hold (after a rebuild) is passed over.
void BlinkStep(BlinkState& blink, Argb colorOfInterest, const ColorGrid& grid, SceneModel& scene,
               std::int32_t useCubes);

// One day-night step: the background's grey moves by speed levels and
// bounces at 0 and 255 (the speed changes sign). Speed 0 leaves it.
void DayNightStep(std::int32_t& speed, Argb& background);

// Adds speed * 0.02 degrees to each angle and brings it back into -180..180
// by at most one correction of 360.
void RotationStep(Vec3f& angle, double speedX, double speedY, double speedZ);
