#pragma once
#include <cstdint>
#include <vector>

#include "PixelView.h"


struct PhotoRegion;

// The colours a user marked: the colours of the cells picked in the 3D
// view, the table of cells or the photo. A mark is a set of colours, not of
// cells, so it stays what it is through changes of resolution, space and
// shapes, and a cell is marked where it holds pixels of a marked colour.
class ColourMarks {
public:
    bool Empty() const { return count_ == 0; }
    // How many of the 2^24 colours are marked.
    std::uint64_t Count() const { return count_; }
    bool Has(Argb colour) const {
        const std::uint32_t c = colour & 0xFFFFFFu;
        return !bits_.empty() && (bits_[c >> 6] >> (c & 63)) & 1;
    }
    void Clear();
    // Marks, or unmarks, every colour that a grid of resolution n puts in
    // cell: through the space's lookup (CellLookup::Table), or RGB's ranges
    // without one.
    void SetCell(std::int32_t cell, std::int32_t n, const std::uint32_t* lookup, bool on) {
        SetCells({cell}, n, lookup, on);
    }
    // The same for several cells at once (a pass over the lookup for all);
    // where the lookup holds only some colours (held, a bit each), those.
    void SetCells(const std::vector<std::int32_t>& cells, std::int32_t n, const std::uint32_t* lookup, bool on,
                  const std::uint64_t* held = nullptr);
    // Marks, or unmarks, these colours themselves (a palette's swatch).
    void SetColours(const std::vector<Argb>& colours, bool on);
    // The colours of a set of 2^24 bits (colour >> 6, bit colour & 63), in place of the marks.
    void SetAll(const std::uint64_t* bits);
    // The same beside the marks already made.
    void AddAll(const std::uint64_t* bits);
    bool operator==(const ColourMarks& other) const { return count_ == other.count_ && bits_ == other.bits_; }

private:
    std::vector<std::uint64_t> bits_;  // a bit a colour, once anything was marked
    std::uint64_t count_ = 0;
};

// How many pixels of the view have a marked colour, in each cell of a grid
// of resolution n (through lookup, or RGB without one) and in all.
struct MarkedCounts {
    std::vector<std::uint32_t> perCell;
    std::uint64_t total = 0;
    bool Holds(std::int32_t cell) const { return std::size_t(cell) < perCell.size() && perCell[cell] > 0; }
};
MarkedCounts CountMarked(const PixelView& view, const ColourMarks& marks, std::int32_t n, const std::uint32_t* lookup);

// The part source of the photo, with its marked pixels, scaled to width x
// height and painted into out (32-bit ARGB rows): a pixel inside the region
// (anywhere without one) whose colour is marked keeps its colour (as shown,
// where shown gives the photo's pixels as drawn), every other pixel becomes
// dim; each pixel of out is the mean of the pixels it covers (or the one
// under it, where out is larger), so nothing of the full-size picture is made.
// With a warning, a pixel inside the region that keeps its colour and whose
// colour is in the set outside (a bit a colour, as a gamut's verdict gives
// them) is painted in the warning's colour; where the warning keeps every
// pixel (no marks shown) nothing is dim, and the pixels beyond the region
// keep their colours.
struct OutsideWarning {
    const std::uint64_t* outside = nullptr;
    Argb colour = 0xFF808080u;
    bool everyKept = false;
};
void PaintMarkedView(const PixelView& photo, const PhotoRegion& source, const PhotoRegion* region,
                     const ColourMarks& marks, Argb dim, std::int32_t width, std::int32_t height, std::uint8_t* out,
                     std::ptrdiff_t outBytesPerLine, const PixelView* shown = nullptr,
                     const OutsideWarning* warning = nullptr);
