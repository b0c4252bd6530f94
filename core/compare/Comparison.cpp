/*
 * Scores how alike two photos' cell counts are and writes those counts as CSV. Intersection
 * compares the distributions cell by cell, while MeanOf reduces a count to the single colour that
 * MeanDifference takes. The CSV writer computes neither score: the caller passes both in likeness.
 */
#include "Comparison.h"

#include <algorithm>
#include <cstdio>

#include "ColorCount.h"
#include "DeltaE.h"

double Intersection(const CellCounts& a, const CellCounts& b) {
    if (a.total == 0 || b.total == 0)
        return 0;
    const std::size_t cells = std::min(a.perCell.size(), b.perCell.size());
    // Summed in whole numbers over the common denominator: a photo against
    // itself gives exactly 100.
    unsigned __int128 sum = 0;
    // Each share is cross-multiplied by the other photo's total. Counts {3,1} of 4 and {1,1} of 2
    // give min(6,4) + min(2,4) = 6, and 6 of 4*2 is 75 percent.
    for (std::size_t c = 0; c < cells; ++c)
        sum += std::min<unsigned __int128>((unsigned __int128)a.perCell[c] * b.total,
                                           (unsigned __int128)b.perCell[c] * a.total);
    return 100.0 * double(sum) / (double(a.total) * double(b.total));
}

MeanColour MeanOf(const CellCounts& counts) {
    // An empty count gives black rather than a division of zero by zero.
    if (counts.total == 0)
        return {};
    const double n = double(counts.total);
    return {double(counts.colourSum[0]) / n, double(counts.colourSum[1]) / n, double(counts.colourSum[2]) / n};
}

double MeanDifference(const MeanColour& a, const MeanColour& b) {
    return DeltaE2000(CieLabOfSrgb(a.r, a.g, a.b), CieLabOfSrgb(b.r, b.g, b.b));
}

void WriteComparisonCsv(const CellCounts& a, const CellCounts& b, std::int32_t n, ColorSpace space,
                        const Likeness& likeness, std::ostream& out) {
    const ColorSpaceInfo& info = InfoOf(space);
    out << "cell," << info.columns[0] << ',' << info.columns[1] << ',' << info.columns[2]
        << ",pixels_a,share_a,pixels_b,share_b\n";
    const ShareOfTotal shareA(a.total), shareB(b.total);
    const std::size_t cells = std::min(a.perCell.size(), b.perCell.size());
    char line[128];
    for (std::size_t c = 0; c < cells; ++c) {
        const std::uint32_t pa = a.perCell[c], pb = b.perCell[c];
        if (pa == 0 && pb == 0)
            continue;
        const auto cell = std::uint32_t(c);
        // The cell index holds three base-n digits, first axis highest: with n = 4, cell 27 is
        // 1,2,3.
        std::snprintf(line, sizeof line, "%u,%u,%u,%u,%u,%llu,%u,%llu\n", cell, cell / (n * n), cell / n % n, cell % n,
                      pa, (unsigned long long)(pa ? shareA(pa) : 0), pb, (unsigned long long)(pb ? shareB(pb) : 0));
        out << line;
    }
    std::snprintf(line, sizeof line, "# intersection=%.2f%% deltaE00=%.2f\n", likeness.intersection, likeness.deltaE);
    out << line;
}
