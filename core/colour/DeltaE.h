#pragma once
#include "ColourMath.h"

// The CIEDE2000 colour difference of two CIELAB colours, with the
// parametric factors kL = kC = kH = 1.
double DeltaE2000(const LabColor& x, const LabColor& y);
