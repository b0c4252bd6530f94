/*
 * Keeps a set of 24-bit colours as one bit a colour, changes it by cells, by single colours or by
 * whole bit sets, and counts or paints the photo pixels whose colours are in it. Colour c is bit c
 * & 63 of word c >> 6; alpha plays no part. The array is made when marks are first set and keeps
 * its full size until Clear. Each change must leave count_ equal to the number of set bits,
 * because Empty goes by the count while Has reads the bits. Counting and painting only read the
 * marks.
 */
#include "ColourMarks.h"

#include <algorithm>
#include <bit>
#include <mutex>

#include "ColorCount.h"
#include "ColorGrid.h"
#include "PhotoMarks.h"
#include "PictureScale.h"

namespace {

// 262144 words of 64 bits, which makes 2 MB for a set.
constexpr std::size_t Words = (std::size_t(1) << 24) / 64;

// Sets or clears the bits of colours first .. last, a word at a time.
void SetRange(std::uint64_t* bits, std::uint32_t first, std::uint32_t last, bool on) {
    // Each round handles the part of the range in one word. Colours 60 to 70 take bits 60 to 63 of
    // word 0, then c is 64 and bits 0 to 6 of word 1 finish it.
    for (std::uint32_t c = first; c <= last;) {
        const std::uint32_t word = c >> 6, from = c & 63, to = std::min<std::uint32_t>(63, from + (last - c));
        // A range ending at bit 63 is taken apart because shifting a 64-bit value by 64 is
        // undefined.
        const std::uint64_t mask = (to == 63 ? ~std::uint64_t(0) : (std::uint64_t(1) << (to + 1)) - 1) &
                                   ~((std::uint64_t(1) << from) - 1);
        bits[word] = on ? bits[word] | mask : bits[word] & ~mask;
        c += to - from + 1;
    }
}

}  // namespace

void ColourMarks::Clear() {
    bits_.clear();
    count_ = 0;
}

void ColourMarks::SetCells(const std::vector<std::int32_t>& cells, std::int32_t n, const std::uint32_t* lookup,
                           bool on, const std::uint64_t* held) {
    const std::size_t cellCount = std::size_t(n) * n * n;
    if (cells.empty())
        return;
    // Without an array nothing is marked, so unmarking is done already and need not allocate one.
    if (bits_.empty()) {
        if (!on)
            return;
        bits_.assign(Words, 0);
    }
    std::uint64_t* bits = bits_.data();
    if (!lookup) {
        // RGB: boxes of red, green and blue ranges.
        for (const std::int32_t cell : cells) {
            if (cell < 0 || std::size_t(cell) >= cellCount)
                continue;
            // Red varies slowest and blue fastest in a cell's number: with n = 4, cell 27 is 1 *
            // 16 + 2 * 4 + 3, so i = 1, j = 2, k = 3.
            const std::int32_t i = cell / (n * n), j = cell / n % n, k = cell % n;
            for (std::int32_t r = ChannelLow(i, n); r <= ChannelHigh(i, n); ++r)
                for (std::int32_t g = ChannelLow(j, n); g <= ChannelHigh(j, n); ++g) {
                    // Blue is the lowest byte, so a cell's blue range at one red and green is an
                    // unbroken run of colours that SetRange can take whole.
                    const std::uint32_t row = std::uint32_t(r) << 16 | std::uint32_t(g) << 8;
                    SetRange(bits, row + std::uint32_t(ChannelLow(k, n)), row + std::uint32_t(ChannelHigh(k, n)), on);
                }
        }
    } else {
        // Every colour the lookup puts in one of them; a red a band, so no word is shared.
        std::vector<std::uint8_t> chosen(cellCount, 0);
        // The loops below index chosen by the lookup's values without a check, so these must be
        // below cellCount for each colour that is held.
        for (const std::int32_t cell : cells)
            if (cell >= 0 && std::size_t(cell) < cellCount)
                chosen[std::size_t(cell)] = 1;
        ForRowBands(256, std::uint64_t(1) << 24, [&](std::int32_t r0, std::int32_t r1) {
            // Each red value spans 65536 colours, or 1024 whole words, so c starts on a word's
            // edge and steps a word at a time.
            for (std::uint32_t c = std::uint32_t(r0) << 16; c < std::uint32_t(r1) << 16; c += 64) {
                // Colours the lookup does not hold are no photo's here.
                const std::uint64_t known = held ? held[c >> 6] : ~std::uint64_t(0);
                // A word with no held colour keeps the marks it had, when unmarking too.
                if (!known)
                    continue;
                std::uint64_t word = 0;
                if (~known == 0) {
                    for (std::uint32_t b = 0; b < 64; ++b)
                        word |= std::uint64_t(chosen[lookup[c + b]]) << b;
                } else {
                    // left &= left - 1 drops the lowest set bit, so only held colours are looked
                    // up: with bits 1 and 3 known, b is 1 and then 3.
                    for (std::uint64_t left = known; left; left &= left - 1) {
                        const int b = std::countr_zero(left);
                        word |= std::uint64_t(chosen[lookup[c + std::uint32_t(b)]]) << b;
                    }
                }
                bits[c >> 6] = on ? bits[c >> 6] | word : bits[c >> 6] & ~word;
            }
        });
    }
    // Counted afresh, since the cells may cover colours that already had the wanted state.
    count_ = 0;
    for (const std::uint64_t w : bits_)
        count_ += std::uint64_t(std::popcount(w));
}

// Reads exactly Words words from bits. A set without colours still leaves a full-size array, with
// count_ 0, so Empty is true.
void ColourMarks::SetAll(const std::uint64_t* bits) {
    bits_.assign(bits, bits + Words);
    count_ = 0;
    for (const std::uint64_t word : bits_)
        count_ += std::uint64_t(std::popcount(word));
}

void ColourMarks::AddAll(const std::uint64_t* bits) {
    if (bits_.empty()) {
        SetAll(bits);
        return;
    }
    // The two sets may overlap, so the counts cannot simply be added; each word is counted after
    // it is joined.
    count_ = 0;
    for (std::size_t i = 0; i < Words; ++i) {
        bits_[i] |= bits[i];
        count_ += std::uint64_t(std::popcount(bits_[i]));
    }
}

void ColourMarks::SetColours(const std::vector<Argb>& colours, bool on) {
    if (colours.empty() || (bits_.empty() && !on))
        return;
    if (bits_.empty())
        bits_.assign(Words, 0);
    for (const Argb colour : colours) {
        const std::uint32_t c = colour & 0xFFFFFFu;
        std::uint64_t& word = bits_[c >> 6];
        const std::uint64_t bit = std::uint64_t(1) << (c & 63);
        // Only a bit that differs is flipped and counted, so a colour listed twice changes count_
        // once and no full recount is needed.
        if (bool(word & bit) != on) {
            word ^= bit;
            count_ = on ? count_ + 1 : count_ - 1;
        }
    }
}

MarkedCounts CountMarked(const PixelView& view, const ColourMarks& marks, std::int32_t n, const std::uint32_t* lookup) {
    MarkedCounts result;
    // Sized before the early return, so a result without marked pixels still has a zero for each
    // cell.
    result.perCell.assign(std::size_t(n) * n * n, 0);
    if (marks.Empty() || !view.hasPixels())
        return result;
    std::mutex merging;
    ForRowBands(view.height, PixelTotal(view.width, view.height), [&](std::int32_t y0, std::int32_t y1) {
        // A band a core, each with its own counts, added up at the end.
        std::vector<std::uint32_t> perCell(result.perCell.size(), 0);
        std::uint64_t total = 0;
        for (std::int32_t y = y0; y < y1; ++y) {
            const Argb* row = view.row(y);
            for (std::int32_t x = 0; x < view.width; ++x)
                if (marks.Has(row[x])) {
                    ++perCell[lookup ? lookup[row[x] & 0xFFFFFFu] : std::uint32_t(CellIndex(row[x], n))];
                    ++total;
                }
        }
        // The lock is taken once a band, not once a pixel. Sums do not depend on which band ends
        // first, so the result is the same for any split.
        const std::lock_guard<std::mutex> lock(merging);
        for (std::size_t c = 0; c < perCell.size(); ++c)
            result.perCell[c] += perCell[c];
        result.total += total;
    });
    return result;
}

void PaintMarkedView(const PixelView& photo, const PhotoRegion& source, const PhotoRegion* region,
                     const ColourMarks& marks, Argb dim, std::int32_t width, std::int32_t height, std::uint8_t* out,
                     std::ptrdiff_t outBytesPerLine, const PixelView* shown, const OutsideWarning* warning) {
    if (!photo.hasPixels() || !source.FitsIn(photo.width, photo.height))
        return;
    // Marks and the warning are tested on the photo's own pixels, while the colours painted come
    // from here. Both are read at the same row and column, so shown must cover the photo's size.
    const PixelView& colours = shown && shown->hasPixels() ? *shown : photo;
    const PhotoRegion inside = region ? *region : PhotoRegion{0, 0, photo.width, photo.height};
    const bool everyKept = warning && warning->everyKept;
    const std::uint64_t* outside = warning ? warning->outside : nullptr;
    // Does not test outside for null; the caller below does so first.
    auto isOutside = [outside](Argb c) {
        const std::uint32_t v = c & 0xFFFFFFu;
        return outside[v >> 6] >> (v & 63) & 1;
    };
    // Columns and rows of the source, in the photo.
    const std::int32_t x0 = std::max(inside.X, source.X), x1 = std::min(inside.X + inside.Width, source.X + source.Width);
    BoxScale(source.Width, source.Height, width, height, out, outBytesPerLine, [&](std::int32_t y, std::vector<Argb>& row) {
        const std::int32_t py = source.Y + y;
        const Argb* pixels = photo.row(py);
        const Argb* drawn = colours.row(py);
        // Beyond the region: dim, or as drawn where every pixel is kept.
        auto beyond = [&](std::int32_t from, std::int32_t to) {
            if (everyKept)
                std::copy(drawn + source.X + from, drawn + source.X + to, row.begin() + from);
            else
                std::fill(row.begin() + from, row.begin() + to, dim);
        };
        // x1 <= x0 means that the region and the source share no column, so the whole row lies
        // beyond.
        if (py < inside.Y || py >= inside.Y + inside.Height || x1 <= x0) {
            beyond(0, source.Width);
            return row.data();
        }
        Argb* to = row.data();
        // With a source of 50 columns from 100 and a region from 120 to past its end, x0 is 120
        // and x1 is 150: entries 0 to 19 are beyond, 20 to 49 are tested, and the last call fills
        // nothing.
        beyond(0, x0 - source.X);
        // Being unmarked is decided before the warning, so a dimmed pixel does not show the
        // warning's colour. With everyKept the marks are not asked at all.
        for (std::int32_t x = x0; x < x1; ++x)
            to[x - source.X] = !everyKept && !marks.Has(pixels[x])       ? dim
                               : outside && isOutside(pixels[x])        ? warning->colour
                                                                        : drawn[x];
        beyond(x1 - source.X, source.Width);
        return row.data();
    });
}
