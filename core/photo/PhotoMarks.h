#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PixelView.h"

// A rectangle of photo pixels: columns X .. X + Width - 1, rows Y .. Y + Height - 1.
struct PhotoRegion {
    std::int32_t X = 0, Y = 0, Width = 0, Height = 0;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    // Not empty, and inside a photo of that size.
    bool FitsIn(std::int32_t photoWidth, std::int32_t photoHeight) const;
    bool operator==(const PhotoRegion&) const = default;
};

// The rectangle between two pixel corners (a corner may be the photo's width
// or height: the edge after the last pixel), each clamped to the photo.
PhotoRegion RegionBetween(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t photoWidth,
                          std::int32_t photoHeight);

// The region's pixels in place; the region must fit the photo.
PixelView RegionView(const PixelView& photo, const PhotoRegion& region);

// Cells chosen by number: one flag a cell of the grid. The functions below
// find a pixel's cell in RGB, or through a colour space's lookup when given.
using CellMarks = std::vector<std::uint8_t>;

// The photo with its marked pixels, scaled to width x height and painted into
// out (32-bit ARGB rows): a pixel inside the region (anywhere without one)
// whose cell is marked keeps its colour (as shown, where shown gives the
// photo's pixels as drawn), every other pixel becomes dim; each pixel of out
// is the mean of the photo's pixels it covers (or the one under it, where
// out is larger), so nothing of the full-size picture is made.
void PaintMarkedView(const PixelView& photo, const PhotoRegion* region, const CellMarks& marks,
                     std::int32_t resolution, Argb dim, std::int32_t width, std::int32_t height, std::uint8_t* out,
                     std::ptrdiff_t outBytesPerLine, const std::uint32_t* lookup = nullptr,
                     const PixelView* shown = nullptr);

// How many pixels the marked cells hold, by the grid's raw counts.
std::uint64_t MarkedPixels(const CellMarks& marks, const std::vector<std::uint32_t>& perCell);

// 8-bit rows of the photo's size: 255 where the pixel's cell is marked, 0
// elsewhere. Returns the number of 255s.
std::uint64_t MarkMask(const PixelView& photo, const CellMarks& marks, std::int32_t resolution, std::uint8_t* out,
                       std::ptrdiff_t outBytesPerLine, const std::uint32_t* lookup = nullptr);
