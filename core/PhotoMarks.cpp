/*
 * Shows and measures which pixels of a photo fall into marked colour cells. MarkRow is the shared
 * core: it turns a stretch of a row into cell numbers and looks each up in the marks.
 * PaintMarkedView scales the photo and replaces unmarked pixels by the dim colour, MarkMask writes
 * a full-size mask, and MarkedPixels gets its total from the cell counts alone. The two that walk
 * the photo work in row bands, and each band keeps its own buffers or counter.
 */
#include "PhotoMarks.h"

#include <algorithm>
#include <atomic>

#include "ColorCount.h"

namespace {

// Whether each pixel of a row of the photo is marked: the row's cells looked up
// a run at a time.
void MarkRow(const Argb* row, std::int32_t from, std::int32_t to, const std::uint8_t* marks, std::uint32_t n,
             std::uint8_t* on) {
    // A fixed run length lets the cell numbers live on the stack whatever the photo's width.
    constexpr std::int32_t Chunk = 512;
    alignas(64) std::uint32_t idx[Chunk];
    for (std::int32_t x0 = from; x0 < to; x0 += Chunk) {
        const std::int32_t length = std::min(Chunk, to - x0);
        CellIndices(row + x0, length, n, idx);
        // Nothing checks the index here; the callers first make sure that marks has n * n * n
        // entries. Only on[from] up to on[to - 1] are written.
        for (std::int32_t i = 0; i < length; ++i)
            on[x0 + i] = marks[idx[i]];
    }
}

}  // namespace

bool PhotoRegion::FitsIn(std::int32_t photoWidth, std::int32_t photoHeight) const {
    // The sums are 64-bit, so a large X plus Width cannot wrap round and seem to fit.
    return !IsEmpty() && X >= 0 && Y >= 0 && std::int64_t(X) + Width <= photoWidth &&
           std::int64_t(Y) + Height <= photoHeight;
}

PhotoRegion RegionBetween(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t photoWidth,
                          std::int32_t photoHeight) {
    // std::clamp needs a limit not below 0, hence the max.
    auto clamp = [](std::int32_t v, std::int32_t limit) { return std::clamp(v, 0, std::max(limit, 0)); };
    x0 = clamp(x0, photoWidth), x1 = clamp(x1, photoWidth);
    y0 = clamp(y0, photoHeight), y1 = clamp(y1, photoHeight);
    // The corners may come in any order. On a photo 20 wide, x0 = 30 and x1 = -5 clamp to 20 and
    // 0, giving X = 0 and Width = 20.
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

// Copies no pixels: the view points into the photo's memory and keeps its line stride, so the
// photo must outlive it. The region must fit in the photo.
PixelView RegionView(const PixelView& photo, const PhotoRegion& region) {
    PixelView v = photo;
    v.bits = photo.bits + region.Y * photo.bytesPerLine + std::ptrdiff_t(region.X) * 4;
    v.width = region.Width;
    v.height = region.Height;
    return v;
}

void PaintMarkedView(const PixelView& photo, const PhotoRegion* region, const CellMarks& marks,
                     std::int32_t resolution, Argb dim, std::int32_t width, std::int32_t height, std::uint8_t* out,
                     std::ptrdiff_t outBytesPerLine) {
    const auto n = static_cast<std::uint32_t>(resolution);
    // Returns with out untouched, also when marks is too short for the resolution.
    if (!photo.hasPixels() || width <= 0 || height <= 0 || marks.size() < std::size_t(n) * n * n)
        return;
    const std::int32_t W = photo.width, H = photo.height;
    // A given region must fit the photo, since its columns index the row and the on buffer
    // directly.
    const PhotoRegion inside = region ? *region : PhotoRegion{0, 0, W, H};
    // The photo's columns and rows under each pixel of out: at least one.
    auto span = [](std::int32_t i, std::int32_t outSize, std::int32_t size) {
        const auto lo = static_cast<std::int32_t>(std::int64_t(i) * size / outSize);
        const auto hi = static_cast<std::int32_t>(std::int64_t(i + 1) * size / outSize);
        // Shrinking 5 columns to 2 gives 0-2 and 2-5. Enlarging 2 to 4 makes some ranges empty,
        // and the max widens those to one pixel, so the photo's pixels repeat.
        return std::pair{lo, std::max(hi, lo + 1)};
    };
    std::vector<std::pair<std::int32_t, std::int32_t>> columns(width);
    for (std::int32_t ox = 0; ox < width; ++ox)
        columns[ox] = span(ox, width, W);
    // The bands run over the rows of out, but the cost is given in photo pixels, because those are
    // what gets read.
    ForRowBands(height, PixelTotal(W, H), [&](std::int32_t oy0, std::int32_t oy1) {
        std::vector<std::uint8_t> on(W);
        std::vector<std::uint32_t> sums(std::size_t(width) * 3);
        for (std::int32_t oy = oy0; oy < oy1; ++oy) {
            const auto [y0, y1] = span(oy, height, H);
            std::fill(sums.begin(), sums.end(), 0);
            for (std::int32_t y = y0; y < y1; ++y) {
                const Argb* row = photo.row(y);
                // MarkRow fills only the region's columns, so marks of the row before must be
                // cleared; rows outside the region stay wholly unmarked.
                std::fill(on.begin(), on.end(), 0);
                if (y >= inside.Y && y < inside.Y + inside.Height)
                    MarkRow(row, inside.X, inside.X + inside.Width, marks.data(), n, on.data());
                for (std::int32_t ox = 0; ox < width; ++ox) {
                    std::uint32_t* s = &sums[std::size_t(ox) * 3];
                    for (std::int32_t x = columns[ox].first; x < columns[ox].second; ++x) {
                        // Dimming comes before averaging, so an output pixel over both kinds gets
                        // a blend of them.
                        const Argb c = on[x] ? row[x] : dim;
                        s[0] += (c >> 16) & 0xFF;
                        s[1] += (c >> 8) & 0xFF;
                        s[2] += c & 0xFF;
                    }
                }
            }
            Argb* o = reinterpret_cast<Argb*>(out + oy * outBytesPerLine);
            for (std::int32_t ox = 0; ox < width; ++ox) {
                const std::uint32_t count = std::uint32_t(columns[ox].second - columns[ox].first) * std::uint32_t(y1 - y0);
                const std::uint32_t* s = &sums[std::size_t(ox) * 3];
                // Adding half the count rounds to the nearest: a sum of 7 over 2 pixels gives 4.
                // The count is at least 1, as no span is empty.
                auto mean = [count](std::uint32_t sum) { return (sum + count / 2) / count; };
                o[ox] = 0xFF000000u | mean(s[0]) << 16 | mean(s[1]) << 8 | mean(s[2]);
            }
        }
    });
}

std::uint64_t MarkedPixels(const CellMarks& marks, const std::vector<std::uint32_t>& perCell) {
    std::uint64_t total = 0;
    // Stops at the shorter of the two lists, so differing sizes do no harm.
    for (std::size_t c = 0; c < std::min(marks.size(), perCell.size()); ++c)
        if (marks[c])
            total += perCell[c];
    return total;
}

std::uint64_t MarkMask(const PixelView& photo, const CellMarks& marks, std::int32_t resolution, std::uint8_t* out,
                       std::ptrdiff_t outBytesPerLine) {
    const auto n = static_cast<std::uint32_t>(resolution);
    if (!photo.hasPixels() || marks.size() < std::size_t(n) * n * n)
        return 0;
    std::atomic<std::uint64_t> marked{0};
    ForRowBands(photo.height, PixelTotal(photo.width, photo.height), [&](std::int32_t y0, std::int32_t y1) {
        std::uint64_t count = 0;
        for (std::int32_t y = y0; y < y1; ++y) {
            std::uint8_t* o = out + y * outBytesPerLine;
            MarkRow(photo.row(y), 0, photo.width, marks.data(), n, o);
            for (std::int32_t x = 0; x < photo.width; ++x) {
                // Counted before the byte becomes 255; the sum is a number of pixels as long as
                // marks holds only 0 and 1.
                count += o[x];
                o[x] = o[x] ? 255 : 0;
            }
        }
        // One atomic addition per band keeps the bands from contending for the total at every
        // pixel.
        marked += count;
    });
    return marked;
}
