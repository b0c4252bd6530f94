#pragma once
#include <random>

#include "ColorCount.h"

// The counts of a grid at resolution 100 with every one of its 1,000,000
// cells occupied, by 1 to 5000 pixels of a random mean colour: the largest
// table of cells there can be.
inline const CellCounts& MillionCells() {
    static const CellCounts counts = [] {
        CellCounts c;
        c.perCell.resize(1000000);
        c.meanColor.resize(1000000);
        std::mt19937 random(7);
        for (std::size_t i = 0; i < c.perCell.size(); ++i) {
            c.perCell[i] = 1 + random() % 5000;
            c.meanColor[i] = 0xFF000000u | (random() & 0xFFFFFFu);
            c.total += c.perCell[i];
        }
        return c;
    }();
    return counts;
}
