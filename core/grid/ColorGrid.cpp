/*
 * Counts a picture's pixels by grid cell and stores each cell's part of the total in
 * ten-thousandths. AnalyzeImage has the pixels counted, then StoreShares writes the shares into
 * Cells, which must already hold CellCount records. GridCellOf finds the cell of one colour from
 * the same space, resolution and profile.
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
    // A negative count is tested first, since the cast would make it huge; dividing the limit
    // keeps the size test itself from overflowing.
    if (CellCount < 0 ||
        static_cast<std::uint64_t>(CellCount) > std::numeric_limits<std::size_t>::max() / sizeof(ColorCell))
        throw std::bad_alloc();
    Cells = std::make_unique<ColorCell[]>(static_cast<std::size_t>(CellCount));
}

std::int32_t GridCellOf(const ColorGrid& grid, Argb colour) {
    if (grid.Space == ColorSpace::Rgb)
        return CellIndex(colour, grid.Resolution);
    if (!grid.Colours)
        return SpaceCellOf(grid.Space, colour, grid.Resolution);
    return std::int32_t(RealCellOf(grid.Space, colour, grid.Resolution, *grid.Colours));
}

bool AnalyzeImage(ColorGrid& grid, const PixelView& view, CellCounts* keep, const PixelView* shown) {
    if (keep)
        *keep = CellCounts();
    if (!view.hasPixels())
        return false;
    // Another colour space counts through its lookup, made once for the space and resolution.
    const auto lookup = CellLookup::For(grid.Space, grid.Resolution, grid.Colours, {view});
    CellCounts counts = CountCells(view, grid.Resolution, 0, lookup ? lookup->Table() : nullptr, CellMeans::Compute,
                                   grid.Space != ColorSpace::Rgb ? shown : nullptr);
    StoreShares(counts, grid.Cells.get(), grid.CellCount);
    if (keep)
        *keep = std::move(counts);
    return true;
}

void StoreShares(const CellCounts& counts, ColorCell* cells, std::int32_t cellCount) {
    const std::uint64_t total = counts.total;
    if (total == 0)
        return;
    const ShareOfTotal share(total);
    const std::int32_t n = std::min<std::int32_t>(cellCount, static_cast<std::int32_t>(counts.perCell.size()));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint64_t c = counts.perCell[i];
        // Truncated: three cells with one pixel each get 3333, 9999 together, and one pixel in
        // 20000 gives 0 although its cell is occupied.
        cells[i].Count = c == 0 ? 0 : static_cast<std::int32_t>(share(c));
    }
}
