#pragma once
#include <cstdint>
#include <memory>

#include "CellIndex.h"
#include "CellLookup.h"
#include "ColorSpace.h"
#include "PixelView.h"

// Handle of a scene record (shape or material); NoHandle when there is none.
using SceneHandle = std::int32_t;
inline constexpr SceneHandle NoHandle = -1;

struct ColorCell {
    SceneHandle Sphere = NoHandle;
    SceneHandle Cube = NoHandle;
    SceneHandle Material = NoHandle;
    std::int32_t Count = 0;  // raw pixels while counting, then ten-thousandths
};

struct ColorGrid {
    std::int32_t Resolution = 0;
    // The space the cells cut; RGB unless a rebuild chose another.
    ColorSpace Space = ColorSpace::Rgb;
    // The colours the photo's numbers stand for, where they are not sRGB's
    // (a colour profile): the spaces other than RGB place each pixel by them.
    std::shared_ptr<const RealColours> Colours;
    std::int32_t CellCount = 0;
    std::unique_ptr<ColorCell[]> Cells;

    // Gives the grid the one empty record it holds before the first rebuild.
    void SetPlaceholder();
    // Allocates CellCount zeroed records; the old array must have been released.
    void InitSpheres();
    void ReleaseCells() { Cells.reset(); }
};

struct CellCounts;

// Counts the pixels of the view into the grid's (zeroed) cells, in the
// grid's colour space, and turns the counts into shares; the raw counts go
// to keep, when given, with each cell's mean colour: outside RGB, of the
// pixels as shown when given (the view's pixels in sRGB), else of the view's.
// Returns false, counting nothing, when the view has no pixels: the caller
// tells the user.
bool AnalyzeImage(ColorGrid& grid, const PixelView& view, CellCounts* keep = nullptr,
                  const PixelView* shown = nullptr);

// The cell of a colour in the grid, as the count puts a pixel of it.
std::int32_t GridCellOf(const ColorGrid& grid, Argb colour);

// cells[i].Count := counts[i] * 10000 / total for every cell, exactly.
void StoreShares(const CellCounts& counts, ColorCell* cells, std::int32_t cellCount);
