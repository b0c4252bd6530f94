/*
 * Lists the occupied cells of a colour grid and gives their values as text, CSV or sorted
 * positions. The constructor filters and orders the rows once, by pixels, and fills in their
 * running totals; after that the methods here only read them. Sorted leaves the rows in place and
 * returns positions into them, the form WriteCsv takes. A cell's number packs its three axis
 * indices, which AxisIndex unpacks for both sorting and the printed ranges.
 */
#include "CellTable.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "ColorCount.h"
#include "ColorGrid.h"
#include "PixelReadout.h"
#include "SceneBuild.h"

namespace {

// A cell's number is i0 * n * n + i1 * n + i2, with each index from 0 to n - 1. With n = 16, cell
// 1234 is 4, 13, 2: 4 * 256 + 13 * 16 + 2.
std::int32_t AxisIndex(std::int32_t cell, std::int32_t n, int axis) {
    return axis == 0 ? cell / (n * n) : axis == 1 ? cell / n % n : cell % n;
}

// How light a colour looks, for ordering swatches: Rec. 709 weights.
std::uint32_t Lightness(Argb c) {
    // The weights add up to 10000, so white gives 2,550,000, well inside 32 bits. They are applied
    // to the encoded bytes, which is enough for an order.
    return 2126u * ((c >> 16) & 0xFF) + 7152u * ((c >> 8) & 0xFF) + 722u * (c & 0xFF);
}

}  // namespace

QString AxisName(ColorSpace space, int axis) {
    static const char* const names[][3] = {{"R", "G", "B"}, {"H", "S", "V"}, {"L", "a", "b"}, {"L", "C", "h"}};
    // The rows of names must stay in step with these numbers. Lab and Oklab share one, and any
    // space not named here gets L, C, h.
    const int row = space == ColorSpace::Rgb         ? 0
                    : space == ColorSpace::Hsv       ? 1
                    : space == ColorSpace::Lab || space == ColorSpace::Oklab ? 2
                                                     : 3;
    return QLatin1String(names[row][axis]);
}

QString AxisRange(ColorSpace space, std::int32_t cell, std::int32_t n, int axis) {
    const std::int32_t i = AxisIndex(cell, n, axis);
    auto number = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    switch (space) {
    case ColorSpace::Rgb:
        return QStringLiteral("%1-%2").arg(ChannelLow(i, n)).arg(ChannelHigh(i, n));
    case ColorSpace::Hsv:
        // Hue in N steps of the circle; saturation and value, as RGB's channels, on N - 1.
        if (axis == 0)
            return QStringLiteral("%1-%2\u00B0").arg(number(360.0 * i / n, 0), number(360.0 * (i + 1) / n, 0));
        // Needs n above 1. With n = 16 the first step reads 0-7% and the last starts at 100, where
        // min keeps its upper end from reading 107.
        if (axis == 1)
            return QStringLiteral("%1-%2%").arg(number(100.0 * i / (n - 1), 0),
                                                number(std::min(100.0, 100.0 * (i + 1) / (n - 1)), 0));
        return QStringLiteral("%1-%2").arg(ChannelLow(i, n)).arg(ChannelHigh(i, n));
    case ColorSpace::Lab:
    case ColorSpace::Oklab: {
        // L over 0..100 (Oklab 0..1), a and b over -128..128 (Oklab -0.4..0.4).
        const bool ok = space == ColorSpace::Oklab;
        // For Lab's a with n = 64 a step is 256 / 64 = 4 wide, so index 32 reads "0.0 to 4.0".
        const double span = axis == 0 ? (ok ? 1.0 : 100.0) : (ok ? 0.8 : 256.0);
        const double from = axis == 0 ? 0.0 : (ok ? -0.4 : -128.0);
        const int decimals = ok ? 3 : 1;
        return QStringLiteral("%1 to %2").arg(number(from + span * i / n, decimals),
                                              number(from + span * (i + 1) / n, decimals));
    }
    case ColorSpace::Lch:
    case ColorSpace::Oklch: {
        const bool ok = space == ColorSpace::Oklch;
        if (axis == 2)
            return QStringLiteral("%1-%2\u00B0").arg(number(360.0 * i / n, 0), number(360.0 * (i + 1) / n, 0));
        // The outermost ring holds every chroma beyond too.
        const double span = axis == 0 ? (ok ? 1.0 : 100.0) : (ok ? OklchChromaMax : LchChromaMax);
        const int decimals = ok ? 3 : 1;
        if (axis == 1 && i == n - 1)
            return QStringLiteral("%1 and more").arg(number(span * i / n, decimals));
        return QStringLiteral("%1 to %2").arg(number(span * i / n, decimals), number(span * (i + 1) / n, decimals));
    }
    }
    return QString();
}

CellTable::CellTable(const CellCounts& counts, ColorSpace space, std::int32_t resolution)
    : space_(space), n_(resolution), total_(counts.total) {
    const std::size_t cells = counts.perCell.size();
    // Cells are visited in rising number, which the stable sort below relies on to put the lower
    // number first among equal counts. meanColor may be shorter than perCell; a cell past its end
    // gets 0, not known.
    for (std::size_t c = 0; c < cells; ++c)
        if (counts.perCell[c] > 0)
            rows_.push_back({std::int32_t(c), counts.perCell[c], DrawnColor(space, std::int32_t(c), resolution, counts),
                             c < counts.meanColor.size() ? counts.meanColor[c] : 0u, 0.0});
    std::stable_sort(rows_.begin(), rows_.end(), [](const CellRow& a, const CellRow& b) { return a.pixels > b.pixels; });
    // Summed in whole pixels, so that the last row says exactly 100.
    std::uint64_t sum = 0;
    // Needs the rows in their final order. Counts of 50, 30 and 20 out of 100 give 50, 80 and 100;
    // the last row reaches 100 only if counts.total is the sum of perCell.
    for (CellRow& row : rows_) {
        sum += row.pixels;
        row.running = total_ ? 100.0 * double(sum) / double(total_) : 0.0;
    }
}

std::vector<std::uint32_t> CellTable::Sorted(CellColumn column, bool descending) const {
    struct Keyed {
        std::uint32_t key, row;
    };
    std::vector<Keyed> keyed(rows_.size()), spare(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const CellRow& row = rows_[r];
        std::uint32_t key = 0;
        switch (column) {
        case CellColumn::Drawn: key = Lightness(row.drawn); break;
        // A mean that is not known is 0 and so sorts together with black.
        case CellColumn::Mean: key = Lightness(row.mean); break;
        case CellColumn::Cell: key = std::uint32_t(row.cell); break;
        case CellColumn::Axis1: key = std::uint32_t(AxisIndex(row.cell, n_, 0)); break;
        case CellColumn::Axis2: key = std::uint32_t(AxisIndex(row.cell, n_, 1)); break;
        case CellColumn::Axis3: key = std::uint32_t(AxisIndex(row.cell, n_, 2)); break;
        // Shares and running totals go with the pixels.
        case CellColumn::Pixels:
        case CellColumn::Share: key = row.pixels; break;
        // Running totals rise down the rows, so a row's position serves as its key and no doubles
        // need sorting.
        case CellColumn::Running: key = std::uint32_t(r); break;
        }
        // Inverting the bits reverses the order of the keys but leaves equal keys equal. Reversing
        // the finished list instead would also turn round the rows that tie.
        keyed[r] = {descending ? ~key : key, std::uint32_t(r)};
    }
    // A stable sort of the keys a byte at a time, from the lowest: rows that
    // tie keep their order by share either way, and a million rows take a
    // few passes over memory instead of a comparison sort.
    std::size_t counts[4][256] = {};
    // One pass counts all four bytes, since moving the entries about later does not change how
    // often a byte value occurs.
    for (const Keyed& k : keyed)
        for (int b = 0; b < 4; ++b)
            ++counts[b][(k.key >> (8 * b)) & 0xFF];
    // Axis indices below 256 differ in the lowest byte alone and take one pass at most. In an
    // empty table every count equals the size, 0, so all four passes are skipped.
    for (int b = 0; b < 4; ++b) {
        // A byte that every key shares orders nothing.
        if (std::find(std::begin(counts[b]), std::end(counts[b]), keyed.size()) != std::end(counts[b]))
            continue;
        // Turns the counts into the position where each byte value starts: 2, 0, 3 become 0, 2, 2.
        std::size_t at = 0;
        for (std::size_t& c : counts[b]) {
            const std::size_t here = c;
            c = at;
            at += here;
        }
        // Walking forward and advancing the start position keeps entries with equal bytes in their
        // order, which preserves the work of the lower bytes.
        for (const Keyed& k : keyed)
            spare[counts[b][(k.key >> (8 * b)) & 0xFF]++] = k;
        // keyed holds the latest order after each pass, however many passes were skipped.
        keyed.swap(spare);
    }
    std::vector<std::uint32_t> order(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].row;
    return order;
}

int CellTable::ShareDecimals() const {
    // One pixel's share in percent is 100 / total: as many decimals as tell it.
    int decimals = 2;
    // A total up to 10,000 keeps two decimals; 24,000,000 passes the steps 10^4 to 10^7 and gets
    // six. The limit of 12 also stops step at 10^14, far from overflowing.
    for (std::uint64_t step = 10000; step < total_ && decimals < 12; step *= 10)
        ++decimals;
    return decimals;
}

QString CellTable::PercentText(double percent) const {
    return QString::number(percent, 'f', ShareDecimals()) + QLatin1Char('%');
}

QString CellTable::Header(CellColumn column) const {
    switch (column) {
    case CellColumn::Drawn: return QStringLiteral("Drawn");
    case CellColumn::Mean: return QStringLiteral("Mean");
    case CellColumn::Cell: return QStringLiteral("Cell");
    case CellColumn::Axis1: return AxisName(space_, 0);
    case CellColumn::Axis2: return AxisName(space_, 1);
    case CellColumn::Axis3: return AxisName(space_, 2);
    case CellColumn::Pixels: return QStringLiteral("Pixels");
    case CellColumn::Share: return QStringLiteral("Share");
    case CellColumn::Running: return QStringLiteral("Running total");
    }
    return QString();
}

QString CellTable::Text(const CellRow& row, CellColumn column) const {
    switch (column) {
    case CellColumn::Drawn: return HexColor(row.drawn);
    case CellColumn::Mean: return row.mean ? HexColor(row.mean) : QString();
    case CellColumn::Cell: return QString::number(row.cell);
    case CellColumn::Axis1: return AxisRange(space_, row.cell, n_, 0);
    case CellColumn::Axis2: return AxisRange(space_, row.cell, n_, 1);
    case CellColumn::Axis3: return AxisRange(space_, row.cell, n_, 2);
    case CellColumn::Pixels: return QString::number(row.pixels);
    case CellColumn::Share: return PercentText(Share(row));
    case CellColumn::Running: return PercentText(row.running);
    }
    return QString();
}

// Rows are written in the order given, but running is still the total by share, so it need not
// rise down the file. The ranges hold no commas and need no quoting; their degree signs come out
// as UTF-8.
void CellTable::WriteCsv(const std::vector<std::uint32_t>& rows, std::ostream& out) const {
    out << "drawn,mean,cell," << AxisName(space_, 0).toStdString() << ',' << AxisName(space_, 1).toStdString() << ','
        << AxisName(space_, 2).toStdString() << ",pixels,share,running\n";
    char numbers[64];
    for (const std::uint32_t r : rows) {
        // A position past the last row is skipped without an error.
        if (r >= rows_.size())
            continue;
        const CellRow& row = rows_[r];
        out << HexColor(row.drawn).toStdString() << ',' << (row.mean ? HexColor(row.mean).toStdString() : "") << ','
            << row.cell;
        for (int axis = 0; axis < 3; ++axis)
            out << ',' << AxisRange(space_, row.cell, n_, axis).toStdString();
        // Ten digits of pixels and two percentages up to 100.0000 take about 30 characters, so the
        // buffer has room to spare.
        std::snprintf(numbers, sizeof numbers, ",%u,%.4f,%.4f\n", row.pixels, Share(row), row.running);
        out << numbers;
    }
}
