/*
 * Checks that three ways of looking at a photo agree: the grid's pixel counts per colour cell, the
 * mask drawn for marked cells, and the grid of a region. Noise photos give many occupied cells,
 * and CellIndex and a real crop serve as independent references for the mask and the region.
 * Further tests fix how two corners become a region, which channel values belong to an index, and
 * the exact wording of the describing texts.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ColorCount.h"
#include "PhotoFiles.h"
#include "PhotoLoader.h"
#include "PhotoMarks.h"
#include "QtPrinters.h"
#include "StatusTexts.h"

namespace {

// One flag per cell of the cubic grid, all zero but the listed ones. The cast comes first so that
// the whole product is computed as size_t. The cells must lie below resolution cubed, since
// nothing here checks them.
CellMarks Marking(std::int32_t resolution, std::initializer_list<std::int32_t> cells) {
    CellMarks marks(std::size_t(resolution) * resolution * resolution, 0);
    for (const std::int32_t c : cells)
        marks[c] = 1;
    return marks;
}

}  // namespace

// The marked pixels are exactly the pixels the grid counts in those cells.
TEST(PhotoMarks, MaskCountsWhatTheGridCounts) {
    const QImage photo = photofiles::Noise(611, 397).convertToFormat(QImage::Format_ARGB32);
    const PixelView view = ViewOf(photo);
    for (const std::int32_t n : {10, 37, 100}) {
        const CellCounts counts = CountCells(view, n);
        // The fullest cell, an emptier one and a cell of one pixel, if any.
        std::int32_t full = 0, single = -1, other = -1;
        // The fullest cell is updated before the test for another one, so a cell that takes over
        // as fullest is not also picked as other, and a later fullest cell has a higher index.
        // With no cell of one pixel, single stays -1 and is skipped below.
        for (std::int32_t c = 0; c < std::int32_t(counts.perCell.size()); ++c) {
            if (counts.perCell[c] > counts.perCell[full])
                full = c;
            if (counts.perCell[c] == 1 && single < 0)
                single = c;
            if (counts.perCell[c] > 1 && c != full && other < 0)
                other = c;
        }
        for (const std::int32_t c : {full, single, other}) {
            if (c < 0)
                continue;
            // The mask starts uninitialised, so MarkMask has to write unmarked pixels too. Its
            // rows are padded to a multiple of four bytes, 612 for 611 pixels, which is why the
            // stride is passed.
            QImage mask(photo.size(), QImage::Format_Grayscale8);
            const std::uint64_t marked = MarkMask(view, Marking(n, {c}), n, mask.bits(), mask.bytesPerLine());
            EXPECT_EQ(marked, counts.perCell[c]) << "n " << n << " cell " << c;
            std::uint64_t white = 0;
            for (int y = 0; y < photo.height(); ++y)
                for (int x = 0; x < photo.width(); ++x) {
                    const bool on = qGray(mask.pixel(x, y)) == 255;
                    white += on;
                    EXPECT_EQ(on, CellIndex(photo.pixel(x, y), n) == c) << x << "," << y;
                }
            EXPECT_EQ(white, marked);
        }
    }
}

// A region's grid is the grid of the photo cropped to it.
TEST(PhotoRegion, GridEqualsTheCroppedPhotosGrid) {
    const QImage photo = photofiles::Noise(203, 151).convertToFormat(QImage::Format_ARGB32);
    // The whole photo, its first and last pixel, a full row, a full column, a block ending in the
    // far corner (190 + 13 = 203, 140 + 11 = 151) and one inside.
    const PhotoRegion regions[] = {{0, 0, 203, 151}, {0, 0, 1, 1},     {202, 150, 1, 1}, {0, 75, 203, 1},
                                   {101, 0, 1, 151}, {190, 140, 13, 11}, {17, 23, 99, 64}};
    for (const PhotoRegion& r : regions) {
        ASSERT_TRUE(r.FitsIn(photo.width(), photo.height()));
        const QImage cropped = photo.copy(r.X, r.Y, r.Width, r.Height);
        // The region is read in place with the photo's stride, while the crop has shorter rows of
        // its own: 812 bytes against 396 for the region 99 wide. A mix-up of width and stride
        // would make the grids differ.
        const CellCounts inRegion = CountCells(RegionView(ViewOf(photo), r), 50);
        const CellCounts ofCrop = CountCells(ViewOf(cropped), 50);
        EXPECT_EQ(inRegion.total, PixelTotal(r.Width, r.Height));
        EXPECT_EQ(inRegion.perCell, ofCrop.perCell) << RegionText(r).toStdString();
    }
}

// The second corner is exclusive: from x 10 to 50 is 40 pixels wide, and 199 to 200 is the one
// last column.
TEST(PhotoRegion, BetweenTwoCornersClampedToThePhoto) {
    struct Case {
        std::int32_t x0, y0, x1, y1;
        PhotoRegion expected;
    } cases[] = {
        {10, 20, 50, 60, {10, 20, 40, 40}},   {50, 60, 10, 20, {10, 20, 40, 40}},  // either corner first
        {-30, -5, 250, 400, {0, 0, 200, 100}},                                    // clamped to the photo
        {10, 20, 10, 60, {10, 20, 0, 40}},                                        // no width: no region
        {199, 99, 200, 100, {199, 99, 1, 1}},                                     // the last pixel
    };
    for (const Case& c : cases) {
        const PhotoRegion r = RegionBetween(c.x0, c.y0, c.x1, c.y1, 200, 100);
        EXPECT_EQ(r, c.expected) << RegionText(r).toStdString();
    }
    EXPECT_TRUE(PhotoRegion({0, 0, 0, 40}).IsEmpty());
    // 150 + 51 = 201 passes the photo's width of 200; ending exactly at 200, as in the last check,
    // still fits.
    EXPECT_FALSE(PhotoRegion({150, 0, 51, 10}).FitsIn(200, 100));
    EXPECT_FALSE(PhotoRegion({-1, 0, 5, 5}).FitsIn(200, 100));
    EXPECT_TRUE(PhotoRegion({150, 0, 50, 100}).FitsIn(200, 100));
}

// Each channel range holds exactly the values whose index it is.
TEST(CellInfo, RangesAndText) {
    for (std::int32_t n = 10; n <= 100; ++n)
        for (std::int32_t v = 0; v <= 255; ++v) {
            const std::int32_t i = ChannelIndex(v, n);
            ASSERT_LE(ChannelLow(i, n), v);
            ASSERT_GE(ChannelHigh(i, n), v);
            // Bounding v alone would also accept a range that is too wide. At each end the
            // neighbouring value must fall in the neighbouring index, which makes the range tight
            // and leaves no index without a value; 0 and 255 have no neighbour to test.
            if (v == ChannelLow(i, n) && v > 0) {
                ASSERT_EQ(ChannelIndex(v - 1, n), i - 1);
            }
            if (v == ChannelHigh(i, n) && v < 255) {
                ASSERT_EQ(ChannelIndex(v + 1, n), i + 1);
            }
        }
    // At resolution 10: 0 to 28 give index 0, 227 to 254 index 8, only 255 index 9.
    EXPECT_EQ(CellInfoText(ColorSpace::Rgb, CellIndex(0, 8, 9, 10), 10, 1234, 98765, 0xFF00E2FFu, 0xFF00E2FFu),
              QStringLiteral("Cell 89: R 0-28, G 227-254, B 255-255   #00E2FF   1234 pixels   1.25%"));
    // The described colour lies below the cell's own range; the pixels' mean is named beside it.
    EXPECT_EQ(CellInfoText(ColorSpace::Rgb, CellIndex(4, 0, 0, 10), 10, 7, 100, CellColor(4, 0, 0, 10), 0xFF800E0Eu),
              QStringLiteral("Cell 400: R 114-141, G 0-28, B 0-28   drawn #710000, pixels' mean #800E0E   7 pixels   7.00%"));
    EXPECT_EQ(MarkedText(1, 3), QStringLiteral("Marked: 1 pixels (33.33%)"));
    EXPECT_EQ(RegionText({5, 6, 70, 80}), QStringLiteral("Region 70 x 80 at 5,6"));
}
