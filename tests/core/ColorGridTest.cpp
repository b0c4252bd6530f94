/*
 * Checks how pixels become counts per RGB cell, how the counts become shares in ten-thousandths,
 * and how both come out as CSV rows. Picture supplies padded images, Analyzed runs one through a
 * fresh ColorGrid, and Occupied reduces the grid to pairs that compare directly with literals.
 * Larger inputs are held against a plain loop over the pixels or a 64-bit division written out in
 * the test. The last test covers progress reports, whose listener stays installed after the call
 * and so has to be put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "ColorCount.h"
#include "ColorGrid.h"
#include "GridCsv.h"
#include "Progress.h"

namespace {

// A small picture held as rows of ARGB pixels, with padding at the end of
// each row so that bytesPerLine is honoured.
struct Picture {
    int width, height, stride;
    std::vector<Argb> pixels;
    // The padding takes the fill colour too: with the default black, a 2 x 1 picture holds five
    // pixels in memory, and a count that ran past the width would show up in cell 0. pixels is
    // sized from stride, so stride has to be declared before it.
    Picture(int w, int h, Argb fill = 0xFF000000u) : width(w), height(h), stride(w + 3), pixels(stride * h, fill) {}
    Argb& at(int x, int y) { return pixels[y * stride + x]; }
    // The view points into pixels and owns nothing, so the Picture has to outlive it.
    PixelView view() const {
        return PixelView{reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
                         static_cast<std::ptrdiff_t>(stride * sizeof(Argb))};
    }
};

ColorGrid Analyzed(const Picture& picture, int resolution) {
    ColorGrid grid;
    grid.Resolution = resolution;
    grid.CellCount = resolution * resolution * resolution;
    grid.InitSpheres();
    EXPECT_TRUE(AnalyzeImage(grid, picture.view()));
    return grid;
}

// Pairs of cell index and share, in ascending index order, so expected lists must be sorted the
// same way. A cell whose share truncated to 0 is left out even if it holds pixels.
std::vector<std::pair<int, int>> Occupied(const ColorGrid& grid) {
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < grid.CellCount; ++i)
        if (grid.Cells[i].Count != 0)
            cells.emplace_back(i, grid.Cells[i].Count);
    return cells;
}

using Cells = std::vector<std::pair<int, int>>;

}  // namespace

// The expected values follow value * (resolution - 1) / 255, truncated: at 10, 28 gives 252 / 255
// = 0 and 29 gives 261 / 255 = 1.
TEST(CellIndex, AxisIndexTruncatesAndOnly255ReachesTheLastIndex) {
    struct Case { int value, resolution, index; };
    for (const Case c : {Case{0, 10, 0}, Case{28, 10, 0}, Case{29, 10, 1}, Case{254, 10, 8}, Case{255, 10, 9},
                         Case{254, 100, 98}, Case{255, 100, 99}, Case{128, 50, 24}})
        EXPECT_EQ(ChannelIndex(c.value, c.resolution), c.index) << c.value << " at " << c.resolution;
}

// A cell's number is (r * n + g) * n + b, so indices 4, 0, 9 at resolution 10 make 409.
TEST(CellIndex, RedIsSlowestBlueFastestAndAlphaIgnored) {
    EXPECT_EQ(CellIndex(0xFFFFFFFFu, 50), 124999);
    EXPECT_EQ(CellIndex(0x00FFFFFFu, 50), 124999);
    EXPECT_EQ(CellIndex(0xFFFFFFFFu, 10), 999);
    EXPECT_EQ(CellIndex(0xFFFF0000u, 50), 49 * 2500);
    EXPECT_EQ(CellIndex(0xFF0000FFu, 10), 9);
    EXPECT_EQ(CellIndex(0xFFFF0000u, 10), 900);
    EXPECT_EQ(CellIndex(4, 0, 9, 10), 409);
}

// A share is count * 10000 / total, rounded down, so shares need not add up to 10000: 19999 of
// 20000 pixels give 9999, and the one left over gives 0.
TEST(AnalyzeImage, SharesInTenThousandths) {
    struct Case {
        const char* name;
        Picture picture;
        int resolution;
        Cells expected;
    };
    Picture white(7, 5, 0xFFFFFFFFu);
    Picture black(4, 4, 0xFF000000u);
    Picture redBlue(2, 1);
    redBlue.at(0, 0) = 0xFFFF0000u;
    redBlue.at(1, 0) = 0xFF0000FFu;
    Picture three(3, 1);
    three.at(0, 0) = 0xFFFF0000u;
    three.at(1, 0) = 0xFF00FF00u;
    three.at(2, 0) = 0xFF0000FFu;
    Picture oneOdd(200, 100, 0xFF000000u);
    oneOdd.at(17, 42) = 0xFFFFFFFFu;
    // The copy keeps the white pixel at 17, 42, so this picture has two.
    Picture twoOdd = oneOdd;
    twoOdd.at(18, 42) = 0xFFFFFFFFu;
    Picture transparent(2, 2, 0x00FFFFFFu);

    const std::vector<Case> cases = {
        {"all white", white, 50, {{124999, 10000}}},
        {"all black", black, 50, {{0, 10000}}},
        {"red and blue", redBlue, 10, {{9, 5000}, {900, 5000}}},
        {"three cells truncate to 9999", three, 10, {{9, 3333}, {90, 3333}, {900, 3333}}},
        {"one pixel in 20000 is below one share", oneOdd, 10, {{0, 9999}}},
        {"two pixels in 20000 make one share", twoOdd, 10, {{0, 9999}, {999, 1}}},
        {"transparent pixels count", transparent, 10, {{999, 10000}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Occupied(Analyzed(c.picture, c.resolution)), c.expected) << c.name;
}

TEST(AnalyzeImage, PictureWithoutPixelsCountsNothing) {
    ColorGrid grid;
    grid.Resolution = 10;
    grid.CellCount = 1000;
    grid.InitSpheres();
    EXPECT_FALSE(AnalyzeImage(grid, PixelView{}));
    EXPECT_TRUE(Occupied(grid).empty());
}

TEST(CountCells, MatchesOnePixelAtATimeWhateverTheThreads) {
    std::mt19937 random(7);
    // Odd width exercises the row tails; scattered colours and long runs of
    // one colour take the two ways of counting.
    for (const bool runs : {false, true})
        for (int resolution : {10, 37, 100}) {
            Picture picture(1021, 1033);
            // In the runs picture blue changes every 50 pixels; red stays within 10 and green
            // within 147, so neither spills into the next channel.
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    picture.at(x, y) = runs ? 0xFF000000u | ((x / 100) << 16) | ((y / 7) << 8) | ((x / 50) % 2 ? 9 : 200)
                                            : (y % 3 == 0 ? 0xFF204060u : Argb(random()));
            std::vector<std::uint32_t> reference(resolution * resolution * resolution, 0);
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    ++reference[CellIndex(picture.at(x, y), resolution)];
            // 1033 rows divide evenly by neither 2 nor 3, and the counts must still equal the
            // reference.
            for (int threads : {1, 2, 3}) {
                const CellCounts counts = CountCells(picture.view(), resolution, threads);
                EXPECT_EQ(counts.total, 1021u * 1033u);
                EXPECT_EQ(counts.perCell, reference)
                    << (runs ? "runs" : "scattered") << ", resolution " << resolution << ", threads " << threads;
            }
        }
}

// Both products exceed 2147483647, so multiplying in int would overflow.
TEST(CountCells, PixelTotalIsSixtyFourBit) {
    EXPECT_EQ(PixelTotal(60000, 60000), 3600000000ull);
    EXPECT_EQ(PixelTotal(2147483647, 2), 4294967294ull);
}

TEST(StoreShares, ExactForEveryCountAndTotal) {
    std::mt19937_64 random(11);
    std::vector<std::uint64_t> totals = {1, 3, 7, 9999, 10000, 10001, 20000, 24000000, 200000000,
                                         2147483647ull, 536870912ull};
    for (int i = 0; i < 200; ++i)
        totals.push_back(1 + random() % 2147483647ull);
    for (const std::uint64_t total : totals) {
        CellCounts counts;
        counts.total = total;
        // Counts around each multiple of total / 10000, where truncation bites.
        for (std::uint64_t k : {0ull, 1ull, 2ull, 5000ull, 9999ull, 10000ull}) {
            // Rounded down, so the first count to reach share k is this one or the next: of 10001,
            // k = 1 gives base 1, whose share is still 0, while 2 reaches 1. Two steps either side
            // cover both.
            const std::uint64_t base = k * total / 10000;
            for (std::int64_t d = -2; d <= 2; ++d) {
                // Signed, so that stepping below a base of 0 gives a negative number to skip
                // instead of wrapping round.
                const std::int64_t c = std::int64_t(base) + d;
                if (c >= 0 && std::uint64_t(c) <= total)
                    counts.perCell.push_back(std::uint32_t(c));
            }
        }
        counts.perCell.push_back(std::uint32_t(random() % (total + 1)));
        std::vector<ColorCell> cells(counts.perCell.size());
        StoreShares(counts, cells.data(), std::int32_t(cells.size()));
        for (std::size_t i = 0; i < cells.size(); ++i)
            ASSERT_EQ(cells[i].Count, std::int32_t(std::uint64_t(counts.perCell[i]) * 10000 / total))
                << counts.perCell[i] << " of " << total;
    }
}

TEST(ColorGrid, PlaceholderAndFreshGridHoldNothing) {
    ColorGrid grid;
    grid.SetPlaceholder();
    EXPECT_EQ(grid.CellCount, 1);
    EXPECT_EQ(grid.Resolution, 0);
    EXPECT_EQ(grid.Cells[0].Count, 0);
    EXPECT_EQ(grid.Cells[0].Sphere, NoHandle);
    grid.ReleaseCells();
    grid.Resolution = 100;
    grid.CellCount = 1000000;
    grid.InitSpheres();
    for (int i : {0, 500000, 999999}) {
        EXPECT_EQ(grid.Cells[i].Count, 0);
        EXPECT_EQ(grid.Cells[i].Cube, NoHandle);
        EXPECT_EQ(grid.Cells[i].Material, NoHandle);
    }
}

// Rows depend on pixels, not on the share, which is why the lone white pixel is listed. 0x7F falls
// in index 4 (127 * 9 / 255), and 19899 of 20000 truncates to 9949.
TEST(GridCsv, OneRowPerCellWithPixelsInCellOrder) {
    Picture picture(200, 100, 0xFF000000u);
    picture.at(0, 0) = 0xFFFFFFFFu;  // one pixel: a row, with share 0
    for (int x = 0; x < 100; ++x)
        picture.at(x, 50) = 0xFF7F00FFu;
    std::ostringstream out;
    WriteGridCsv(CountCells(picture.view(), 10), 10, out);
    EXPECT_EQ(out.str(),
              "cell,r,g,b,pixels,share\n"
              "0,0,0,0,19899,9949\n"
              "409,4,0,9,100,50\n"
              "999,9,9,9,1,0\n");
}

// Work on both cores tells its progress from the waiting thread only, in
// parts that end at the whole; a listener put back after a nested one hears again.
TEST(Progress, ToldFromTheWaitingThreadInParts) {
    std::vector<double> heard;
    // The listener captures a local by reference, so the previous one is kept here and put back at
    // the end.
    const ProgressSink before = ListenToProgress([&](double f) { heard.push_back(f); });
    ForRowBands(1000, std::uint64_t(1) << 24, [](std::int32_t, std::int32_t) {});
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_DOUBLE_EQ(heard.back(), 1.0);
    const std::size_t first = heard.size();
    // Joined before the size is read, so a report that did get through would already be in heard.
    std::thread([] { ReportProgress(0.5); }).join();  // another thread: nobody hears
    EXPECT_EQ(heard.size(), first);
    int inner = 0;
    // Installing a listener hands back the one it replaces: 0.25 reaches only inner, and 0.75 goes
    // to heard again.
    const ProgressSink outer = ListenToProgress([&](double) { ++inner; });
    ReportProgress(0.25);
    ListenToProgress(outer);
    ReportProgress(0.75);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(heard.back(), 0.75);
    ListenToProgress(before);
}
