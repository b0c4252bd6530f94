/*
 * Counts a picture's pixels per colour cell and turns the counts into ten-thousandths of the
 * whole. CountCells builds the index tables, gives each thread a band of rows and a private set of
 * histograms, and sums these after the threads are joined, so the counters need no locks.
 * StoreShares runs afterwards on the finished counts and writes rounded-down shares into the
 * grid's cells.
 */
#include "ColorCount.h"

#include <algorithm>
#include <array>
#include <limits>
#include <thread>

#include "Error.h"

namespace {

// Cell number = red part + green-blue part; the green-blue table is indexed by
// the low 16 bits of the pixel, so a pixel costs two table reads.
struct IndexTables {
    std::array<std::uint32_t, 256> red;
    std::vector<std::uint32_t> greenBlue;

    explicit IndexTables(std::int32_t n) : greenBlue(65536) {
        std::array<std::uint32_t, 256> axis;
        for (int v = 0; v < 256; ++v)
            axis[v] = static_cast<std::uint32_t>(ChannelIndex(v, n));
        // Red weighs n * n and green n: at n = 10 the axis indices 2, 3, 4 add up to 200 + 34 =
        // cell 234.
        for (int v = 0; v < 256; ++v)
            red[v] = axis[v] * static_cast<std::uint32_t>(n * n);
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
                greenBlue[(g << 8) | b] = axis[g] * static_cast<std::uint32_t>(n) + axis[b];
    }
};

// Long runs of one colour make consecutive increments hit one counter and wait
// on each other; four interleaved histograms break that chain.
constexpr int Lanes = 4;

// Adds rows y0 up to but not including y1 to four histograms that lie back to back in hist, each
// of cells counters. The caller zeroes them first. The masks drop the alpha byte.
void CountRows(const PixelView& view, std::int32_t y0, std::int32_t y1, const IndexTables& t,
               std::uint32_t* hist, std::size_t cells) {
    std::uint32_t* h0 = hist;
    std::uint32_t* h1 = hist + cells;
    std::uint32_t* h2 = hist + 2 * cells;
    std::uint32_t* h3 = hist + 3 * cells;
    const std::uint32_t* red = t.red.data();
    const std::uint32_t* gb = t.greenBlue.data();
    const std::int32_t w = view.width;
    for (std::int32_t y = y0; y < y1; ++y) {
        const Argb* p = view.row(y);
        std::int32_t x = 0;
        for (; x + 4 <= w; x += 4) {
            const Argb a = p[x], b = p[x + 1], c = p[x + 2], d = p[x + 3];
            ++h0[red[(a >> 16) & 0xFF] + gb[a & 0xFFFF]];
            ++h1[red[(b >> 16) & 0xFF] + gb[b & 0xFFFF]];
            ++h2[red[(c >> 16) & 0xFF] + gb[c & 0xFFFF]];
            ++h3[red[(d >> 16) & 0xFF] + gb[d & 0xFFFF]];
        }
        // The last one to three pixels of a row go to the first lane; the choice is free because
        // the lanes are summed in the end.
        for (; x < w; ++x)
            ++h0[red[(p[x] >> 16) & 0xFF] + gb[p[x] & 0xFFFF]];
    }
}

}  // namespace

CellCounts CountCells(const PixelView& view, std::int32_t resolution, int threads) {
    CellCounts result;
    const std::size_t cells = static_cast<std::size_t>(resolution) * resolution * resolution;
    result.perCell.assign(cells, 0);
    if (!view.hasPixels())
        return result;
    result.total = PixelTotal(view.width, view.height);
    // Below this limit even a picture of a single colour fits its one cell, both in the 32-bit
    // counters and in a signed Count.
    if (result.total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw KelvaroError(QStringLiteral("The picture has too many pixels to count (%1 x %2).")
                               .arg(view.width)
                               .arg(view.height));

    const IndexTables tables(resolution);
    // hardware_concurrency may return 0 when it cannot tell, hence the lower bound of 1. Pictures
    // under 2^20 pixels stay on the calling thread.
    if (threads <= 0)
        threads = result.total >= (1u << 20) ? int(std::max(1u, std::min(2u, std::thread::hardware_concurrency()))) : 1;
    // With no more threads than rows, no band is empty.
    threads = std::min(threads, view.height);

    std::vector<std::vector<std::uint32_t>> partial(threads);
    auto work = [&](int i) {
        // Neighbouring bands share their bound, so no row is missed or counted twice: 10 rows on 3
        // threads split into 0-3, 3-6 and 6-10.
        const std::int32_t y0 = static_cast<std::int32_t>(std::int64_t(view.height) * i / threads);
        const std::int32_t y1 = static_cast<std::int32_t>(std::int64_t(view.height) * (i + 1) / threads);
        partial[i].assign(cells * Lanes, 0);
        CountRows(view, y0, y1, tables, partial[i].data(), cells);
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(work, i);
    // The calling thread takes band 0 itself, so only threads - 1 helpers are started.
    work(0);
    for (auto& h : helpers)
        h.join();

    std::uint32_t* out = result.perCell.data();
    for (const auto& part : partial)
        for (int lane = 0; lane < Lanes; ++lane) {
            const std::uint32_t* in = part.data() + lane * cells;
            for (std::size_t i = 0; i < cells; ++i)
                out[i] += in[i];
        }
    return result;
}

void StoreShares(const CellCounts& counts, ColorCell* cells, std::int32_t cellCount) {
    const std::uint64_t total = counts.total;
    // With nothing counted the cells keep whatever Count they had.
    if (total == 0)
        return;
    // A double quotient is within a few ulps of the exact one; the integer
    // check below makes the truncated result exact without a 64-bit division
    // per cell.
    const double scale = 10000.0 / static_cast<double>(total);
    const std::int32_t n = std::min<std::int32_t>(cellCount, static_cast<std::int32_t>(counts.perCell.size()));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint64_t c = counts.perCell[i];
        if (c == 0) {
            cells[i].Count = 0;
            continue;
        }
        const std::uint64_t a = c * 10000;
        std::uint64_t q = static_cast<std::uint64_t>(static_cast<double>(c) * scale);
        // The loops settle on the q with q * total <= a < (q + 1) * total. For 1 pixel of 3, a is
        // 10000 and q is 3333, as 9999 fits and 10002 does not.
        while (q > 0 && q * total > a)
            --q;
        while ((q + 1) * total <= a)
            ++q;
        cells[i].Count = static_cast<std::int32_t>(q);
    }
}
