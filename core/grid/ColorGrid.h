#pragma once
#include <cstdint>
#include <memory>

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

// Axis index of an 8-bit component: v * (n - 1) / 255, truncated.
constexpr std::int32_t ChannelIndex(std::int32_t v, std::int32_t resolution) {
    return v * (resolution - 1) / 255;
}

constexpr std::int32_t CellIndex(std::int32_t ri, std::int32_t gi, std::int32_t bi,
                                 std::int32_t resolution) {
    return (ri * resolution + gi) * resolution + bi;
}

// The alpha byte takes no part.
constexpr std::int32_t CellIndex(Argb color, std::int32_t resolution) {
    return CellIndex(ChannelIndex((color >> 16) & 0xFF, resolution),
                     ChannelIndex((color >> 8) & 0xFF, resolution),
                     ChannelIndex(color & 0xFF, resolution), resolution);
}

// The colour a cell stands for: index i of n gives i * 255 / (n - 1).
constexpr Argb CellColor(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t resolution) {
    const std::int32_t m = resolution - 1;
    return 0xFF000000u + static_cast<Argb>(r * 255 / m) * 0x10000u + static_cast<Argb>(g * 255 / m) * 0x100u +
           static_cast<Argb>(b * 255 / m);
}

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

// The lowest and highest 8-bit value whose axis index is i at that resolution.
constexpr std::int32_t ChannelLow(std::int32_t i, std::int32_t resolution) {
    return (i * 255 + resolution - 2) / (resolution - 1);
}
constexpr std::int32_t ChannelHigh(std::int32_t i, std::int32_t resolution) {
    return i + 1 >= resolution ? 255 : ChannelLow(i + 1, resolution) - 1;
}
