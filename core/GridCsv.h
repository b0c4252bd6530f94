#pragma once
#include <ostream>

#include "ColorCount.h"

// CSV of every cell that holds at least one pixel, in cell-number order:
// cell,r,g,b,pixels,share (axis indices, raw count, ten-thousandths).
void WriteGridCsv(const CellCounts& counts, std::int32_t resolution, std::ostream& out);
