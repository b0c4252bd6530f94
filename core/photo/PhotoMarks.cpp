/*
 * Works with rectangles of a photo, and makes an 8-bit mask of the pixels whose grid cell is
 * marked. RegionBetween builds a rectangle from two corners and RegionView looks at its pixels
 * without copying them. MarkMask takes a whole view in bands of rows: MarkRow writes each pixel's
 * flag straight into the output, and a second pass counts the flags and widens them to 0 or 255.
 */
#include "PhotoMarks.h"

#include <algorithm>
#include <atomic>

#include "ColorCount.h"
#include "PictureScale.h"

namespace {

// Whether each pixel of a row of the photo is marked: the row's cells looked up
// a run at a time.
void MarkRow(const Argb* row, std::int32_t from, std::int32_t to, const std::uint8_t* marks, std::uint32_t n,
             const std::uint32_t* lookup, std::uint8_t* on) {
    constexpr std::int32_t Chunk = 512;
    alignas(64) std::uint32_t idx[Chunk];
    // A row of 1200 pixels goes in runs of 512, 512 and 176, so the index buffer stays small on
    // the stack whatever the width.
    for (std::int32_t x0 = from; x0 < to; x0 += Chunk) {
        const std::int32_t length = std::min(Chunk, to - x0);
        CellIndices(row + x0, length, n, lookup, idx);
        for (std::int32_t i = 0; i < length; ++i)
            on[x0 + i] = marks[idx[i]];
    }
}

}  // namespace

bool PhotoRegion::FitsIn(std::int32_t photoWidth, std::int32_t photoHeight) const {
    // Added in 64 bits, so a large X plus Width cannot wrap round and pass the test.
    return !IsEmpty() && X >= 0 && Y >= 0 && std::int64_t(X) + Width <= photoWidth &&
           std::int64_t(Y) + Height <= photoHeight;
}

PhotoRegion RegionBetween(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t photoWidth,
                          std::int32_t photoHeight) {
    // The limit itself is allowed, as a corner may lie after the last pixel. A negative limit
    // becomes 0, because std::clamp needs its bounds in order.
    auto clamp = [](std::int32_t v, std::int32_t limit) { return std::clamp(v, 0, std::max(limit, 0)); };
    x0 = clamp(x0, photoWidth), x1 = clamp(x1, photoWidth);
    y0 = clamp(y0, photoHeight), y1 = clamp(y1, photoHeight);
    // The corners may come in any order: (10, 5) and (4, 9) give X 4, Y 5, Width 6, Height 4.
    // Corners on one row or column give an empty region.
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

PixelView RegionView(const PixelView& photo, const PhotoRegion& region) {
    PixelView v = photo;
    // A pixel is 4 bytes. bytesPerLine stays the photo's, so the next row of the region is still
    // one full photo row on.
    v.bits = photo.bits + region.Y * photo.bytesPerLine + std::ptrdiff_t(region.X) * 4;
    v.width = region.Width;
    v.height = region.Height;
    return v;
}

std::uint64_t MarkMask(const PixelView& photo, const CellMarks& marks, std::int32_t resolution, std::uint8_t* out,
                       std::ptrdiff_t outBytesPerLine, const std::uint32_t* lookup) {
    const auto n = static_cast<std::uint32_t>(resolution);
    // Too few marks for the grid, or no pixels, returns 0 and leaves out untouched.
    if (!photo.hasPixels() || marks.size() < std::size_t(n) * n * n)
        return 0;
    std::atomic<std::uint64_t> marked{0};
    ForRowBands(photo.height, PixelTotal(photo.width, photo.height), [&](std::int32_t y0, std::int32_t y1) {
        std::uint64_t count = 0;
        for (std::int32_t y = y0; y < y1; ++y) {
            std::uint8_t* o = out + y * outBytesPerLine;
            MarkRow(photo.row(y), 0, photo.width, marks.data(), n, lookup, o);
            for (std::int32_t x = 0; x < photo.width; ++x) {
                // The flag is added before it is overwritten, so marks must hold 0 or 1 for the
                // sum to be the number of marked pixels.
                count += o[x];
                o[x] = o[x] ? 255 : 0;
            }
        }
        // Added once a band, so the threads seldom meet at the shared counter.
        marked += count;
    });
    return marked;
}
