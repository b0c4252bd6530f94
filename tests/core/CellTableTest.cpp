/*
 * Checks the table that ranks a grid's cells by their pixel counts. Most tests fill the counts by
 * hand, so that shares and running totals can be worked out on paper; the sorting test counts a
 * noise photo to get many rows and real mean colours. Rows keep their order by share, and sorting
 * gives back row numbers instead of moving them. The last test needs no table and checks only how
 * a cell number is turned into axis ranges.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CellTable.h"
#include "ColorCount.h"
#include "ColorGrid.h"
#include "PhotoFiles.h"
#include "PhotoLoader.h"
#include "QtPrinters.h"

namespace {

// Makes counts for a grid of n * n * n cells, empty except for those listed. A cell must be listed
// once only: a second entry would replace its count but still add to the total.
CellCounts Counts(std::int32_t n, const std::vector<std::pair<std::int32_t, std::uint32_t>>& cells) {
    CellCounts counts;
    // The cast comes first so that the product is worked out as size_t and not as a 32-bit
    // integer.
    counts.perCell.assign(std::size_t(n) * n * n, 0);
    for (const auto& [cell, pixels] : cells) {
        counts.perCell[std::size_t(cell)] = pixels;
        counts.total += pixels;
    }
    return counts;
}

}  // namespace

// Largest share first, equal shares by cell number, the running total ending at exactly 100.
TEST(CellTable, RowsBySharesWithRunningTotals) {
    // The counts add up to 100 pixels, so each count is also its share in percent.
    const CellTable table(Counts(10, {{5, 10}, {900, 40}, {7, 10}, {3, 40}}), ColorSpace::Rgb, 10);
    std::vector<std::int32_t> cells;
    for (const CellRow& row : table.Rows())
        cells.push_back(row.cell);
    EXPECT_EQ(cells, (std::vector<std::int32_t>{3, 900, 5, 7}));
    EXPECT_DOUBLE_EQ(table.Rows()[1].running, 80.0);
    EXPECT_DOUBLE_EQ(table.Rows()[3].running, 100.0);
    EXPECT_DOUBLE_EQ(table.Share(table.Rows()[2]), 10.0);
    std::ostringstream csv;
    table.WriteCsv({0, 2}, csv);
    // Rows 0 and 2 are cells 3 and 5. Cell 5 keeps its running total of 90 although row 1 is not
    // written: 40 + 40 + 10. The mean is empty because these counts carry none. The drawn blue of
    // cell 3 is 3 * 255 / 9 = 85, or 55 in hexadecimal.
    EXPECT_EQ(csv.str(),
              "drawn,mean,cell,R,G,B,pixels,share,running\n"
              "#000055,,3,0-28,0-28,85-113,40,40.0000,40.0000\n"
              "#00008D,,5,0-28,0-28,142-169,10,10.0000,90.0000\n");
}

// Shares have as many decimals as tell rows a pixel apart: two for a small
// photo, six for 24 megapixels, where a cell of one pixel is not 0.00%.
TEST(CellTable, SharesTellRowsApart) {
    // One pixel of 4800 is 0.0208%, which two decimals can show; one of 24000000 is 0.00000417%,
    // which takes six.
    const struct {
        std::uint64_t total;
        int decimals;
        std::vector<std::pair<std::int32_t, std::uint32_t>> cells;
        const char* first;
        const char* last;
    } cases[] = {
        {4800, 2, {{0, 4799}, {1, 1}}, "99.98%", "0.02%"},
        {10000, 2, {{0, 9999}, {1, 1}}, "99.99%", "0.01%"},
        {24000000, 6, {{0, 23999997}, {1, 2}, {2, 1}}, "99.999988%", "0.000004%"},
    };
    for (const auto& c : cases) {
        CellCounts counts = Counts(10, c.cells);
        counts.total = c.total;
        const CellTable table(counts, ColorSpace::Rgb, 10);
        EXPECT_EQ(table.ShareDecimals(), c.decimals) << c.total;
        EXPECT_EQ(table.Text(table.Rows().front(), CellColumn::Share), QString(c.first)) << c.total;
        EXPECT_EQ(table.Text(table.Rows().back(), CellColumn::Share), QString(c.last)) << c.total;
        QStringList shares;
        for (const CellRow& row : table.Rows())
            shares << table.Text(row, CellColumn::Share);
        // removeDuplicates returns how many entries it took out, so 0 means that no two rows show
        // the same text.
        EXPECT_EQ(shares.removeDuplicates(), 0) << c.total;
    }
}

// Every column sorts both ways by its value, ties in the order by share.
TEST(CellTable, SortedByEveryColumn) {
    const QImage photo = photofiles::Noise(90, 70).convertToFormat(QImage::Format_ARGB32);
    // The means must be asked for here, or the Mean column would have no colours to sort by.
    const CellCounts counts = CountCells(ViewOf(photo), 10, 0, nullptr, CellMeans::Compute);
    const CellTable table(counts, ColorSpace::Rgb, 10);
    ASSERT_GT(table.Rows().size(), 100u);
    auto value = [&](std::uint32_t r, CellColumn column) -> double {
        const CellRow& row = table.Rows()[r];
        const int n = 10;
        // The weights are whole numbers and the sum stays below 2.6 million, so doubles hold it
        // exactly and the test for ties below can use ==.
        auto light = [](Argb c) { return 2126.0 * ((c >> 16) & 255) + 7152.0 * ((c >> 8) & 255) + 722.0 * (c & 255); };
        switch (column) {
        case CellColumn::Drawn: return light(row.drawn);
        case CellColumn::Mean: return light(row.mean);
        case CellColumn::Cell: return row.cell;
        // Undoes cell = (i * n + j) * n + k: cell 357 at n = 10 gives 3, 5 and 7.
        case CellColumn::Axis1: return row.cell / (n * n);
        case CellColumn::Axis2: return row.cell / n % n;
        case CellColumn::Axis3: return row.cell % n;
        case CellColumn::Pixels:
        case CellColumn::Share: return row.pixels;
        case CellColumn::Running: return row.running;
        }
        return 0;
    };
    for (int c = 0; c < CellColumnCount; ++c)
        for (const bool descending : {false, true}) {
            const auto column = CellColumn(c);
            const std::vector<std::uint32_t> order = table.Sorted(column, descending);
            ASSERT_EQ(order.size(), table.Rows().size());
            for (std::size_t i = 1; i < order.size(); ++i) {
                const double a = value(order[i - 1], column), b = value(order[i], column);
                ASSERT_TRUE(descending ? a >= b : a <= b) << c << " at " << i;
                // Ties must rise by row number in both directions, so a descending order is not
                // simply the ascending one reversed.
                if (a == b) {
                    ASSERT_LT(order[i - 1], order[i]) << c << " at " << i;
                }
            }
        }
    // Falling shares and rising running totals both give the rows in their stored order.
    EXPECT_EQ(table.Sorted(CellColumn::Share, true), table.Sorted(CellColumn::Running, false));
}

TEST(CellTable, AxisRangesOfEverySpace) {
    // Cell numbers are written as axis 1 * n * n + axis 2 * n + axis 3. RGB indices are value * (n
    // - 1) / 255 rounded down, so at 10 the index 9 holds 255 alone and 8 holds 227 to 254. Lab
    // instead cuts its range evenly: -128 to 128 in steps of 25.6.
    struct Case {
        ColorSpace space;
        std::int32_t n, cell;
        const char* names;
        const char* ranges;
    } cases[] = {
        {ColorSpace::Rgb, 10, CellIndex(0, 8, 9, 10), "R G B", "0-28|227-254|255-255"},
        {ColorSpace::Hsv, 10, 0 * 100 + 9 * 10 + 1, "H S V", "0-36\u00B0|100-100%|29-56"},
        {ColorSpace::Lab, 10, 9 * 100 + 0 * 10 + 5, "L a b", "90.0 to 100.0|-128.0 to -102.4|0.0 to 25.6"},
        {ColorSpace::Oklab, 20, 0, "L a b", "0.000 to 0.050|-0.400 to -0.360|-0.400 to -0.360"},
        // The outermost ring holds every chroma beyond.
        {ColorSpace::Lch, 10, 5 * 100 + 9 * 10 + 1, "L C h", "50.0 to 60.0|189.0 and more|36-72\u00B0"},
        {ColorSpace::Oklch, 20, 0 * 400 + 3 * 20 + 19, "L C h", "0.000 to 0.050|0.070 to 0.094|342-360\u00B0"},
    };
    for (const Case& c : cases) {
        QStringList names, ranges;
        for (int axis = 0; axis < 3; ++axis) {
            names << AxisName(c.space, axis);
            ranges << AxisRange(c.space, c.cell, c.n, axis);
        }
        EXPECT_EQ(names.join(' '), QString::fromUtf8(c.names));
        EXPECT_EQ(ranges.join('|'), QString::fromUtf8(c.ranges));
    }
}
