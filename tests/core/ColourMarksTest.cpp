#include <gtest/gtest.h>

#include <QImage>

#include "ColorCount.h"
#include "ColorGrid.h"
#include "ColourMarks.h"
#include "PhotoFiles.h"
#include "PhotoLoader.h"
#include "PhotoMarks.h"

namespace {

// The cell of a colour in a grid: through the lookup, or RGB's own numbering.
std::int32_t CellOf(Argb colour, std::int32_t n, const CellLookup* lookup) {
    return lookup ? std::int32_t(lookup->CellOf(colour)) : CellIndex(colour, n);
}

}  // namespace

// Marking cells marks exactly the colours the grid puts in them, in RGB and
// through a space's lookup; unmarking takes exactly those away again.
TEST(ColourMarks, ACellsColoursAreExactlyThoseTheGridPutsThere) {
    struct Case {
        ColorSpace space;
        std::int32_t n;
    } cases[] = {{ColorSpace::Rgb, 10}, {ColorSpace::Rgb, 37}, {ColorSpace::Oklab, 23}, {ColorSpace::Hsv, 10}};
    for (const Case& c : cases) {
        const auto lookup = CellLookup::For(c.space, c.n);
        const std::uint32_t* table = lookup ? lookup->Table() : nullptr;
        const std::int32_t first = CellOf(0xFF406080u, c.n, lookup.get());
        const std::int32_t second = CellOf(0xFFF0E010u, c.n, lookup.get());
        ASSERT_NE(first, second);
        ColourMarks marks;
        marks.SetCells({first, second}, c.n, table, true);
        std::uint64_t expected = 0, wrong = 0;
        for (std::uint32_t colour = 0; colour < (1u << 24); ++colour) {
            const std::int32_t cell = CellOf(colour, c.n, lookup.get());
            const bool inside = cell == first || cell == second;
            expected += inside;
            wrong += marks.Has(0xFF000000u | colour) != inside;
        }
        EXPECT_EQ(wrong, 0u) << InfoOf(c.space).name << " " << c.n;
        EXPECT_EQ(marks.Count(), expected);
        // Taking one away leaves the other whole.
        ColourMarks one;
        one.SetCell(second, c.n, table, true);
        marks.SetCell(first, c.n, table, false);
        EXPECT_EQ(marks, one);
        marks.SetCell(second, c.n, table, false);
        EXPECT_TRUE(marks.Empty());
    }
}

// A mark made at one resolution counts, at another, the same pixels, each
// in the cell the new grid puts it in.
TEST(ColourMarks, CountedInAnotherGridTheSamePixels) {
    const QImage photo = photofiles::Noise(301, 199).convertToFormat(QImage::Format_ARGB32);
    const PixelView view = ViewOf(photo);
    const std::int32_t cell = CellIndex(photo.pixel(150, 100), 10);
    ColourMarks marks;
    marks.SetCell(cell, 10, nullptr, true);
    for (const std::int32_t n : {10, 37, 100}) {
        const MarkedCounts counted = CountMarked(view, marks, n, nullptr);
        std::vector<std::uint32_t> expected(std::size_t(n) * n * n, 0);
        std::uint64_t total = 0;
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                if (CellIndex(photo.pixel(x, y), 10) == cell) {
                    ++expected[std::size_t(CellIndex(photo.pixel(x, y), n))];
                    ++total;
                }
        EXPECT_EQ(counted.perCell, expected) << n;
        EXPECT_EQ(counted.total, total);
        EXPECT_GT(total, 0u);
    }
    EXPECT_EQ(CountMarked(view, ColourMarks(), 10, nullptr).total, 0u);
}

// Marked pixels keep their colour inside the region; everything else is
// dim, in the whole photo and in a part of it drawn pixel for pixel.
TEST(ColourMarks, PaintedViewKeepsOnlyTheMarkedPixelsOfTheRegion) {
    const QImage photo = photofiles::Noise(120, 80).convertToFormat(QImage::Format_ARGB32);
    const std::int32_t n = 10;
    const std::int32_t cell = CellIndex(photo.pixel(60, 40), n);
    const PhotoRegion region{30, 20, 50, 35};
    ColourMarks marks;
    marks.SetCell(cell, n, nullptr, true);
    const PhotoRegion sources[] = {{0, 0, 120, 80}, {25, 15, 40, 30}};
    for (const PhotoRegion& source : sources)
        for (const PhotoRegion* r : {static_cast<const PhotoRegion*>(nullptr), &region}) {
            QImage out(source.Width, source.Height, QImage::Format_ARGB32);
            PaintMarkedView(ViewOf(photo), source, r, marks, 0xFF202020u, source.Width, source.Height, out.bits(),
                            out.bytesPerLine());
            std::uint64_t kept = 0;
            for (int y = 0; y < source.Height; ++y)
                for (int x = 0; x < source.Width; ++x) {
                    const int px = source.X + x, py = source.Y + y;
                    const bool inside =
                        !r || (px >= r->X && px < r->X + r->Width && py >= r->Y && py < r->Y + r->Height);
                    const bool on = inside && CellIndex(photo.pixel(px, py), n) == cell;
                    kept += on;
                    ASSERT_EQ(out.pixel(x, y), on ? photo.pixel(px, py) : 0xFF202020u) << px << "," << py;
                }
            EXPECT_GT(kept, 0u);
        }
}

// Shown smaller, a pixel is the mean of those it covers; shown larger, the one under it.
TEST(ColourMarks, PaintedViewAtTheSizeShown) {
    QImage photo(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            photo.setPixel(x, y, x < 3 ? 0xFFFF0000u : 0xFF0000FFu);
    photo.setPixel(0, 0, 0xFF00FF00u);  // one pixel of another cell in the first 3 x 2 block
    const std::int32_t n = 10;
    ColourMarks marks;
    marks.SetCell(CellIndex(0xFFFF0000u, n), n, nullptr, true);
    const PhotoRegion whole{0, 0, 6, 4};
    QImage small(2, 2, QImage::Format_ARGB32);
    PaintMarkedView(ViewOf(photo), whole, nullptr, marks, 0xFF000000u, 2, 2, small.bits(), small.bytesPerLine());
    EXPECT_EQ(small.pixel(0, 0), 0xFFD50000u);  // five red, one dimmed: 5 * 255 / 6, rounded
    EXPECT_EQ(small.pixel(0, 1), 0xFFFF0000u);
    EXPECT_EQ(small.pixel(1, 0), 0xFF000000u);
    QImage large(12, 8, QImage::Format_ARGB32);
    PaintMarkedView(ViewOf(photo), whole, nullptr, marks, 0xFF000000u, 12, 8, large.bits(), large.bytesPerLine());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(large.pixel(x, y), photo.pixel(x / 2, y / 2) == 0xFFFF0000u ? 0xFFFF0000u : 0xFF000000u);
}
