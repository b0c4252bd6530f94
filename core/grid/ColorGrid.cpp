#include "ColorGrid.h"

#include <limits>
#include <new>

#include "ColorCount.h"

void ColorGrid::SetPlaceholder() {
    CellCount = 1;
    Cells = std::make_unique<ColorCell[]>(1);
}

void ColorGrid::InitSpheres() {
    if (CellCount < 0 ||
        static_cast<std::uint64_t>(CellCount) > std::numeric_limits<std::size_t>::max() / sizeof(ColorCell))
        throw std::bad_alloc();
    Cells = std::make_unique<ColorCell[]>(static_cast<std::size_t>(CellCount));
}

bool AnalyzeImage(ColorGrid& grid, const PixelView& view, CellCounts* keep) {
    if (keep)
        *keep = CellCounts();
    if (!view.hasPixels())
        return false;
    // Another colour space counts through its lookup, made once for the space and resolution.
    const auto lookup = CellLookup::For(grid.Space, grid.Resolution);
    CellCounts counts = CountCells(view, grid.Resolution, 0, lookup ? lookup->Table() : nullptr, CellMeans::Compute);
    StoreShares(counts, grid.Cells.get(), grid.CellCount);
    if (keep)
        *keep = std::move(counts);
    return true;
}
