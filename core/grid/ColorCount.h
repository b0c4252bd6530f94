#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "CellIndex.h"
#include "PixelView.h"
#include "Threads.h"

struct CellCounts {
    std::vector<std::uint32_t> perCell;  // raw pixel count, by cell number
    std::uint64_t total = 0;             // width * height, never overflows
    // When asked for: the mean colour of each occupied cell's pixels, each
    // channel's mean rounded half up, opaque; 0 for an empty cell.
    std::vector<Argb> meanColor;
    // With the means: the red, green and blue sums of all the pixels counted
    // (of the colours the means are of), for the whole picture's mean.
    std::uint64_t colourSum[3] = {0, 0, 0};
};

// Whether a count also finds each cell's mean colour.
enum class CellMeans { Skip, Compute };

// The cell number of each of count pixels at resolution n, as CellIndex gives it.
void CellIndices(const Argb* pixels, std::int32_t count, std::uint32_t n, std::uint32_t* out);
// The same in the colour space whose lookup (CellLookup::Table) is given; RGB without one.
void CellIndices(const Argb* pixels, std::int32_t count, std::uint32_t n, const std::uint32_t* lookup,
                 std::uint32_t* out);

// Counts every pixel of the view into its cell at the given resolution
// (10 to 100), in RGB or through a colour space's lookup. Uses both cores on
// large views; the result does not depend on it. Throws std::overflow_error
// for a view whose pixel total could overflow a cell count.
// With means, each cell's mean is of the colours of `colours` where given
// (the same size as view: the pixels as shown), else of view's.
CellCounts CountCells(const PixelView& view, std::int32_t resolution, int threads = 0,
                      const std::uint32_t* lookup = nullptr, CellMeans means = CellMeans::Skip,
                      const PixelView* colours = nullptr);

// Counts rows handed over a band at a time, on the thread that calls Add, so
// that a decoder can go on while another core counts what it decoded.
// Finish gives what CountCells gives for all the rows together.
class CellCounter {
public:
    explicit CellCounter(std::int32_t resolution, const std::uint32_t* lookup = nullptr);
    ~CellCounter();
    CellCounter(const CellCounter&) = delete;
    CellCounter& operator=(const CellCounter&) = delete;

    void Add(const PixelView& rows);
    // Adds up the counter's histograms, on both cores for the large grids.
    CellCounts Finish();

private:
    struct Lanes;
    std::int32_t resolution_;
    const std::uint32_t* lookup_;
    std::unique_ptr<Lanes> lanes_;
    CellCounts counts_;
};

// count * 10000 / total, truncated, exactly, without a 64-bit division per
// count: a double quotient is within a few ulps of the exact one, and integer
// checks set it right.
class ShareOfTotal {
public:
    explicit ShareOfTotal(std::uint64_t total) : total_(total), scale_(total ? 10000.0 / double(total) : 0) {}
    std::uint64_t operator()(std::uint64_t count) const {
        const std::uint64_t a = count * 10000;
        auto q = static_cast<std::uint64_t>(double(count) * scale_);
        while (q > 0 && q * total_ > a)
            --q;
        while ((q + 1) * total_ <= a)
            ++q;
        return q;
    }

private:
    std::uint64_t total_;
    double scale_;
};
