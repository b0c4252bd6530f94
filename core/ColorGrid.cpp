/*
 * Allocates the grid's cells and fills their shares from a picture by running CountCells and then
 * StoreShares. Cells must be allocated for CellCount before AnalyzeImage writes to them.
 */
#include "ColorGrid.h"

#include <limits>
#include <new>

#include "ColorCount.h"

void ColorGrid::SetPlaceholder() {
    CellCount = 1;
    Cells = std::make_unique<ColorCell[]>(1);
}

void ColorGrid::InitSpheres() {
    // Refuses a negative count, or one whose size in bytes would not fit size_t.
    if (CellCount < 0 ||
        static_cast<std::uint64_t>(CellCount) > std::numeric_limits<std::size_t>::max() / sizeof(ColorCell))
        throw std::bad_alloc();
    Cells = std::make_unique<ColorCell[]>(static_cast<std::size_t>(CellCount));
}

// Rounds down, as StoreShares does; total must not be zero.
std::int32_t ShareOf(std::uint64_t count, std::uint64_t total) {
    return static_cast<std::int32_t>(count * 10000 / total);
}

bool AnalyzeImage(ColorGrid& grid, const PixelView& view, CellCounts* keep, const std::uint32_t* lookup) {
    // Cleared first, so no older counts survive an early return.
    if (keep)
        *keep = CellCounts();
    if (!view.hasPixels())
        return false;
    CellCounts counts = CountCells(view, grid.Resolution, 0, lookup);
    StoreShares(counts, grid.Cells.get(), grid.CellCount);
    if (keep)
        *keep = std::move(counts);
    return true;
}
