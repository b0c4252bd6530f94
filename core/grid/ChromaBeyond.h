#pragma once
#include <cstdint>

#include "ColorSpace.h"
#include "PixelView.h"
#include "RealColours.h"

// How many of a picture's pixels lie beyond the greatest chroma of CIE LCh
// or Oklch, and so were counted in the outermost ring: their real colours
// (colours null: sRGB's numbers, none of which lies beyond); 0 in the other
// spaces.
std::uint64_t PixelsBeyondChroma(const PixelView& picture, ColorSpace space, const RealColours* colours);
