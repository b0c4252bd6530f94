#include <gtest/gtest.h>

#include <QImage>

#include "ColorCount.h"
#include "PhotoFiles.h"
#include "PhotoLoader.h"
#include "PhotoMarks.h"
#include "QtPrinters.h"
#include "StatusTexts.h"

namespace {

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

// Marked pixels keep their colour inside the region; everything else is dim.
TEST(PhotoMarks, PaintedViewKeepsOnlyTheMarkedPixelsOfTheRegion) {
    const QImage photo = photofiles::Noise(120, 80).convertToFormat(QImage::Format_ARGB32);
    const std::int32_t n = 10;
    const std::int32_t cell = CellIndex(photo.pixel(60, 40), n);
    const PhotoRegion region{30, 20, 50, 35};
    const CellMarks marks = Marking(n, {cell});
    for (const PhotoRegion* r : {static_cast<const PhotoRegion*>(nullptr), &region}) {
        QImage out(photo.size(), QImage::Format_ARGB32);
        PaintMarkedView(ViewOf(photo), r, marks, n, 0xFF202020u, 120, 80, out.bits(), out.bytesPerLine());
        std::uint64_t kept = 0;
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) {
                const bool inside = !r || (x >= r->X && x < r->X + r->Width && y >= r->Y && y < r->Y + r->Height);
                const bool on = inside && CellIndex(photo.pixel(x, y), n) == cell;
                kept += on;
                ASSERT_EQ(out.pixel(x, y), on ? photo.pixel(x, y) : 0xFF202020u) << x << "," << y;
            }
        EXPECT_GT(kept, 0u);
        if (!r) {
            EXPECT_EQ(kept, MarkedPixels(marks, CountCells(ViewOf(photo), n).perCell));
        }
    }
}

// Shown smaller, a pixel is the mean of those it covers; shown larger, the one under it.
TEST(PhotoMarks, PaintedViewAtTheSizeShown) {
    QImage photo(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            photo.setPixel(x, y, x < 3 ? 0xFFFF0000u : 0xFF0000FFu);
    photo.setPixel(0, 0, 0xFF00FF00u);  // one pixel of another cell in the first 3 x 2 block
    const std::int32_t n = 10;
    const CellMarks marks = Marking(n, {CellIndex(0xFFFF0000u, n)});
    QImage small(2, 2, QImage::Format_ARGB32);
    PaintMarkedView(ViewOf(photo), nullptr, marks, n, 0xFF000000u, 2, 2, small.bits(), small.bytesPerLine());
    EXPECT_EQ(small.pixel(0, 0), 0xFFD50000u);  // five red, one dimmed: 5 * 255 / 6, rounded
    EXPECT_EQ(small.pixel(0, 1), 0xFFFF0000u);
    EXPECT_EQ(small.pixel(1, 0), 0xFF000000u);
    QImage large(12, 8, QImage::Format_ARGB32);
    PaintMarkedView(ViewOf(photo), nullptr, marks, n, 0xFF000000u, 12, 8, large.bits(), large.bytesPerLine());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(large.pixel(x, y), photo.pixel(x / 2, y / 2) == 0xFFFF0000u ? 0xFFFF0000u : 0xFF000000u);
}

// A region's grid is the grid of the photo cropped to it.
TEST(PhotoRegion, GridEqualsTheCroppedPhotosGrid) {
    const QImage photo = photofiles::Noise(203, 151).convertToFormat(QImage::Format_ARGB32);
    const PhotoRegion regions[] = {{0, 0, 203, 151}, {0, 0, 1, 1},     {202, 150, 1, 1}, {0, 75, 203, 1},
                                   {101, 0, 1, 151}, {190, 140, 13, 11}, {17, 23, 99, 64}};
    for (const PhotoRegion& r : regions) {
        ASSERT_TRUE(r.FitsIn(photo.width(), photo.height()));
        const QImage cropped = photo.copy(r.X, r.Y, r.Width, r.Height);
        const CellCounts inRegion = CountCells(RegionView(ViewOf(photo), r), 50);
        const CellCounts ofCrop = CountCells(ViewOf(cropped), 50);
        EXPECT_EQ(inRegion.total, PixelTotal(r.Width, r.Height));
        EXPECT_EQ(inRegion.perCell, ofCrop.perCell) << RegionText(r).toStdString();
    }
}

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
