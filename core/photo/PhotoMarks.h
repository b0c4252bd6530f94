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
// The pixels counted of a photo with that region: the region's where it
// fits, else the whole photo's.
inline PixelView CountedPart(const PixelView& photo, const PhotoRegion& region) {
    return region.FitsIn(photo.width, photo.height) ? RegionView(photo, region) : photo;
}

// Cells chosen by number: one flag a cell of the grid. MarkMask finds a
// pixel's cell in RGB, or through a colour space's lookup when given.
using CellMarks = std::vector<std::uint8_t>;

// 8-bit rows of the photo's size: 255 where the pixel's cell is marked, 0
// elsewhere. Returns the number of 255s.
std::uint64_t MarkMask(const PixelView& photo, const CellMarks& marks, std::int32_t resolution, std::uint8_t* out,
                       std::ptrdiff_t outBytesPerLine, const std::uint32_t* lookup = nullptr);
