#pragma once
#include <cstdint>
#include <ostream>

#include "ColorSpace.h"
#include "PixelView.h"

struct CellCounts;

// How alike two photos counted into the same grid are: the histogram
// intersection (the sum over cells of the smaller of the two shares) in
// percent, 100 for the same distribution; and the CIEDE2000 difference of
// their mean colours.
struct Likeness {
    double intersection = 0;
    double deltaE = 0;
};

double Intersection(const CellCounts& a, const CellCounts& b);

// A picture's mean colour in sRGB, each channel 0 to 255, not rounded.
struct MeanColour {
    double r = 0, g = 0, b = 0;
};
// From a count that found the cells' means (of the colours it averaged).
MeanColour MeanOf(const CellCounts& counts);
double MeanDifference(const MeanColour& a, const MeanColour& b);

// CSV of every cell occupied in a or b, in cell order:
// cell,<the space's three axes>,pixels_a,share_a,pixels_b,share_b (axis
// indices, raw counts, shares in ten-thousandths as the grid's CSV gives
// them), then "# intersection=NN.NN% deltaE00=N.NN".
void WriteComparisonCsv(const CellCounts& a, const CellCounts& b, std::int32_t resolution, ColorSpace space,
                        const Likeness& likeness, std::ostream& out);
