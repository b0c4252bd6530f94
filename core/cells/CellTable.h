#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include <QString>

#include "ColorSpace.h"
#include "PixelView.h"

struct CellCounts;

// The columns of the table of cells, in their order.
enum class CellColumn { Drawn, Mean, Cell, Axis1, Axis2, Axis3, Pixels, Share, Running };
inline constexpr int CellColumnCount = 9;

// One occupied cell: its number, raw pixels, the colour its shape is drawn
// in, its pixels' mean colour (0: not known) and the running total of
// shares, in percent, of it and every cell before it by share.
struct CellRow {
    std::int32_t cell = 0;
    std::uint32_t pixels = 0;
    Argb drawn = 0;
    Argb mean = 0;
    double running = 0;
};

// The occupied cells of one grid, largest share first (the lower cell
// number first among equal shares): the rows of the table of cells and of
// the command line's list of them.
class CellTable {
public:
    CellTable() = default;
    CellTable(const CellCounts& counts, ColorSpace space, std::int32_t resolution);

    const std::vector<CellRow>& Rows() const { return rows_; }
    ColorSpace Space() const { return space_; }
    std::int32_t Resolution() const { return n_; }
    std::uint64_t Total() const { return total_; }
    // The share of a row's pixels in all, in percent.
    double Share(const CellRow& row) const { return total_ ? 100.0 * double(row.pixels) / double(total_) : 0.0; }
    // The rows' positions in the order of a column, ascending or descending;
    // rows that tie keep their order by share.
    std::vector<std::uint32_t> Sorted(CellColumn column, bool descending) const;

    // The column's name, and a row's value in it as the table shows it.
    QString Header(CellColumn column) const;
    QString Text(const CellRow& row, CellColumn column) const;
    // A share as the table shows it: with as many decimals as tell rows one
    // pixel apart (two at the least: 25.00%; a photo of 24 megapixels, six).
    QString PercentText(double percent) const;
    int ShareDecimals() const;
    // The rows at these positions as CSV with a header: colours as #RRGGBB,
    // shares in percent with four decimals.
    void WriteCsv(const std::vector<std::uint32_t>& rows, std::ostream& out) const;

private:
    ColorSpace space_ = ColorSpace::Rgb;
    std::int32_t n_ = 0;
    std::uint64_t total_ = 0;
    std::vector<CellRow> rows_;
};

// The name of a colour space's axis (0, 1, 2) and the values of that axis
// that cell of a grid of resolution n holds: "R", "0-5"; "H", "0-7°";
// "L", "0.0 to 2.0".
QString AxisName(ColorSpace space, int axis);
QString AxisRange(ColorSpace space, std::int32_t cell, std::int32_t n, int axis);
