#pragma once
#include <cstddef>
#include <functional>
#include <ostream>

#include "ColorCount.h"
#include "ColorSpace.h"

// CSV of every cell that holds at least one pixel, in cell-number order:
// cell,r,g,b,pixels,share (axis indices, raw count, ten-thousandths), the
// axes named as the colour space names them (cell,h,s,v,... in HSV).
void WriteGridCsv(const CellCounts& counts, std::int32_t resolution, std::ostream& out,
                  ColorSpace space = ColorSpace::Rgb);

// The same, handed to write a piece at a time (a few hundred kilobytes, so
// that a grid of a million cells needs no large buffer); write returns false
// to stop. False when a write did.
bool WriteGridCsv(const CellCounts& counts, std::int32_t resolution,
                  const std::function<bool(const char* text, std::size_t size)>& write,
                  ColorSpace space = ColorSpace::Rgb);
