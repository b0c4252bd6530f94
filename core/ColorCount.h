#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "ColorGrid.h"
#include "PixelView.h"

struct CellCounts {
    std::vector<std::uint32_t> perCell;  // raw pixel count, by cell number
    std::uint64_t total = 0;             // width * height, never overflows
};

inline std::uint64_t PixelTotal(std::int32_t width, std::int32_t height) {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

// The cell number of each of count pixels at resolution n, as CellIndex gives it.
void CellIndices(const Argb* pixels, std::int32_t count, std::uint32_t n, std::uint32_t* out);

// Runs rows(y0, y1) over bands of the rows 0..height on up to two cores, for
// work whose cost is per pixel; the result must not depend on the bands.
void ForRowBands(std::int32_t height, std::uint64_t pixels, const std::function<void(std::int32_t, std::int32_t)>& rows);

// Counts every pixel of the view into its cell at the given resolution
// (10 to 100). Uses both cores on large views; the result does not depend on it.
// Throws KelvaroError for a view whose pixel total could overflow a cell count.
CellCounts CountCells(const PixelView& view, std::int32_t resolution, int threads = 0);

// cells[i].Count := counts[i] * 10000 / total for every cell, exactly.
void StoreShares(const CellCounts& counts, ColorCell* cells, std::int32_t cellCount);
