/*
 * Turns a grid's cell counts into CSV text and hands it to a write callback. The header goes out
 * first, then one line for each cell with pixels, in rising cell order. Small grids are formatted
 * piece by piece through one reused buffer; large ones are formatted by two threads into separate
 * memory and written only when both halves are complete. A false from the callback stops the
 * writing and becomes the result.
 */
#include "GridCsv.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "ColorGrid.h"
#include "HugePageBuffer.h"

namespace {

// Room for one whole line, newline included; the buffers below are sized by it, so a new or wider
// column must still fit.
constexpr std::size_t LongestLine = 64;

// The lines of the occupied cells from first to last - 1 at p; returns
// where they end. flush, when given, takes the text whenever a piece is full.
template <class Flush>
char* FormatCells(const CellCounts& counts, std::int32_t n, std::int32_t first, std::int32_t last, char* start,
                  char* p, std::size_t piece, Flush&& flush) {
    const ShareOfTotal share(counts.total);
    const std::uint32_t* perCell = counts.perCell.data();
    for (std::int32_t cell = first; cell < last; ++cell) {
        const std::uint32_t c = perCell[cell];
        if (c == 0)
            continue;
        auto field = [&p](std::uint64_t v, char after) {
            p = std::to_chars(p, p + 20, v).ptr;
            *p++ = after;
        };
        field(std::uint64_t(cell), ',');
        // Undoes (i * n + j) * n + k: with n = 16, cell 1000 gives 3, 14 and 8.
        field(std::uint64_t(cell / (n * n)), ',');
        field(std::uint64_t(cell / n % n), ',');
        field(std::uint64_t(cell % n), ',');
        field(c, ',');
        field(share(c), '\n');
        // Tested after a whole line, so the text can run past piece by less than LongestLine, and
        // a flush never splits a line.
        if (std::size_t(p - start) >= piece) {
            if (!flush(start, p))
                return nullptr;
            p = start;
        }
    }
    return p;
}

}  // namespace

bool WriteGridCsv(const CellCounts& counts, std::int32_t resolution,
                  const std::function<bool(const char* text, std::size_t size)>& write, ColorSpace space) {
    const auto cells = static_cast<std::int32_t>(counts.perCell.size());
    const ColorSpaceInfo& info = InfoOf(space);
    const std::string header = std::string("cell,") + info.columns[0] + ',' + info.columns[1] + ',' + info.columns[2] +
                               ",pixels,share\n";
    if (!write(header.data(), header.size()))
        return false;
    // 1 << 18 is 64 cubed, so resolutions up to 63 take this path.
    if (cells < (1 << 18)) {
        constexpr std::size_t Piece = 256 << 10;
        // Reused after each flush, so write must be done with the text before it returns.
        static thread_local char buffer[Piece + LongestLine];
        char* end = FormatCells(counts, resolution, 0, cells, buffer, buffer, Piece,
                                [&](char* from, char* to) { return write(from, std::size_t(to - from)); });
        // A null end means write refused a piece; end == buffer means nothing is left over.
        return end && (end == buffer || write(buffer, std::size_t(end - buffer)));
    }
    // A large grid: each core writes the lines of half the cells, into
    // memory that takes no page fault a line.
    const std::int32_t halves[3] = {0, cells / 2, cells};
    std::unique_ptr<HugePageBuffer> text[2];
    char* ends[2] = {};
    for (int h = 0; h < 2; ++h) {
        std::size_t occupied = 0;
        for (std::int32_t c = halves[h]; c < halves[h + 1]; ++c)
            occupied += counts.perCell[c] != 0;
        // The extra line keeps the size above zero when a half has no occupied cell.
        text[h] = std::make_unique<HugePageBuffer>((occupied + 1) * LongestLine);
    }
    std::vector<std::exception_ptr> failures(2);
    RunOnThreads(
        2,
        [&](int h) {
            char* start = reinterpret_cast<char*>(text[h]->data);
            // A piece of SIZE_MAX is never reached, so the half stays in one run and the result is
            // not null.
            ends[h] = FormatCells(counts, resolution, halves[h], halves[h + 1], start, start, SIZE_MAX,
                                  [](char*, char*) { return true; });
        },
        failures);
    for (int h = 0; h < 2; ++h) {
        const char* start = reinterpret_cast<const char*>(text[h]->data);
        if (!write(start, std::size_t(ends[h] - start)))
            return false;
    }
    return true;
}

// The result is dropped here: a caller learns of a failed write from the state of out.
void WriteGridCsv(const CellCounts& counts, std::int32_t resolution, std::ostream& out, ColorSpace space) {
    WriteGridCsv(
        counts, resolution,
        [&out](const char* text, std::size_t size) {
            out.write(text, std::streamsize(size));
            return bool(out);
        },
        space);
}
