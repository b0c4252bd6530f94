#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include <QImage>

#include "ColorCount.h"
#include "CellLookup.h"
#include "ColorSpace.h"
#include "PresentColours.h"
#include "ImageView.h"
#include "PhotoMarks.h"

namespace {

Argb Rgb(int r, int g, int b) { return 0xFF000000u | Argb(r) << 16 | Argb(g) << 8 | Argb(b); }

// CIELAB and Oklab written down again from their definitions, with the
// library's pow and cbrt: the independent computation the program's is held to.
struct Reference {
    double L, a, b;
};

double Linear(int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Reference Lab(int r, int g, int bl) {
    const double R = Linear(r), G = Linear(g), B = Linear(bl);
    const double X = 0.4124564 * R + 0.3575761 * G + 0.1804375 * B;
    const double Y = 0.2126729 * R + 0.7151522 * G + 0.0721750 * B;
    const double Z = 0.0193339 * R + 0.1191920 * G + 0.9503041 * B;
    auto f = [](double t) {
        const double d = 6.0 / 29.0;
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
    };
    return {116 * f(Y / 1.0000001) - 16, 500 * (f(X / 0.95047) - f(Y / 1.0000001)),
            200 * (f(Y / 1.0000001) - f(Z / 1.08883))};
}

Reference Oklab(int r, int g, int bl) {
    const double R = Linear(r), G = Linear(g), B = Linear(bl);
    const double l = std::cbrt(0.4122214708 * R + 0.5363325363 * G + 0.0514459929 * B);
    const double m = std::cbrt(0.2119034982 * R + 0.6806995451 * G + 0.1073969566 * B);
    const double s = std::cbrt(0.0883024619 * R + 0.2817188376 * G + 0.6299787005 * B);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// The reference's places along the axes in units of cells.
void Units(ColorSpace space, int r, int g, int b, int n, double x[3]) {
    const bool lab = space == ColorSpace::Lab || space == ColorSpace::Lch;
    const Reference c = lab ? Lab(r, g, b) : Oklab(r, g, b);
    auto snap = [](double v) { return std::abs(v) < 1e-6 ? 0.0 : v; };
    if (space == ColorSpace::Lch || space == ColorSpace::Oklch) {
        // Chroma over 0..210 (Oklch 0..0.47), hue in degrees from +a.
        const double a = snap(c.a), b = snap(c.b), degrees = std::atan2(b, a) * 180 / M_PI;
        x[0] = lab ? c.L * n / 100 : c.L * n;
        x[1] = std::hypot(a, b) * n / (lab ? 210.0 : 0.47);
        x[2] = (degrees < 0 ? degrees + 360 : degrees) * n / 360;
        return;
    }
    x[0] = lab ? c.L * n / 100 : c.L * n;
    x[1] = lab ? (snap(c.a) + 128) * n / 256 : (snap(c.a) + 0.4) * n / 0.8;
    x[2] = lab ? (snap(c.b) + 128) * n / 256 : (snap(c.b) + 0.4) * n / 0.8;
}

}  // namespace

// sRGB's white, black, primaries and greys, as published for these matrices.
TEST(ColorSpace, PublishedValues) {
    struct Case {
        Argb color;
        double lab[3], oklab[3];
    } cases[] = {
        {Rgb(255, 255, 255), {100, 0, 0}, {1, 0, 0}},
        {Rgb(0, 0, 0), {0, 0, 0}, {0, 0, 0}},
        {Rgb(255, 0, 0), {53.2408, 80.0925, 67.2032}, {0.627955, 0.224863, 0.125846}},
        {Rgb(0, 255, 0), {87.7347, -86.1827, 83.1793}, {0.866440, -0.233888, 0.179498}},
        {Rgb(0, 0, 255), {32.2970, 79.1875, -107.8602}, {0.452014, -0.032457, -0.311528}},
        {Rgb(128, 128, 128), {53.5850, 0, 0}, {0.599871, 0, 0}},
    };
    for (const Case& c : cases) {
        const LabColor lab = CieLabOf(c.color), ok = OklabOf(c.color);
        EXPECT_NEAR(lab.L, c.lab[0], 1e-3) << std::hex << c.color;
        EXPECT_NEAR(lab.a, c.lab[1], 1e-3) << std::hex << c.color;
        EXPECT_NEAR(lab.b, c.lab[2], 1e-3) << std::hex << c.color;
        EXPECT_NEAR(ok.L, c.oklab[0], 1e-5) << std::hex << c.color;
        EXPECT_NEAR(ok.a, c.oklab[1], 1e-5) << std::hex << c.color;
        EXPECT_NEAR(ok.b, c.oklab[2], 1e-5) << std::hex << c.color;
    }
}

// The worked values of the definition, and every grey in the middle cells.
TEST(ColorSpace, IndicesOfKnownColours) {
    struct Case {
        ColorSpace space;
        Argb color;
        int n;
        SpaceIndices expected;
    } cases[] = {
        {ColorSpace::Lab, Rgb(255, 255, 255), 100, {99, 50, 50}},
        {ColorSpace::Oklab, Rgb(255, 255, 255), 100, {99, 50, 50}},
        {ColorSpace::Lab, Rgb(255, 0, 0), 100, {53, 81, 76}},
        {ColorSpace::Oklab, Rgb(255, 0, 0), 100, {62, 78, 65}},
        {ColorSpace::Lab, Rgb(0, 0, 255), 100, {32, 80, 7}},
        {ColorSpace::Lab, Rgb(0, 0, 0), 10, {0, 5, 5}},
        // HSV, exactly in integers: pure hues, greys, the wrap at 360 degrees.
        {ColorSpace::Hsv, Rgb(255, 0, 0), 10, {0, 9, 9}},
        {ColorSpace::Hsv, Rgb(255, 255, 0), 10, {1, 9, 9}},
        {ColorSpace::Hsv, Rgb(0, 255, 0), 10, {3, 9, 9}},
        {ColorSpace::Hsv, Rgb(0, 0, 255), 10, {6, 9, 9}},
        {ColorSpace::Hsv, Rgb(255, 0, 1), 10, {9, 9, 9}},
        {ColorSpace::Hsv, Rgb(128, 128, 128), 10, {0, 0, 4}},
        {ColorSpace::Hsv, Rgb(0, 0, 0), 10, {0, 0, 0}},
        {ColorSpace::Hsv, Rgb(255, 0, 0), 100, {0, 99, 99}},
        {ColorSpace::Hsv, Rgb(255, 255, 0), 100, {16, 99, 99}},
        {ColorSpace::Hsv, Rgb(0, 255, 255), 100, {50, 99, 99}},
        {ColorSpace::Hsv, Rgb(255, 0, 255), 100, {83, 99, 99}},
        {ColorSpace::Hsv, Rgb(255, 0, 1), 100, {99, 99, 99}},
        {ColorSpace::Hsv, Rgb(128, 128, 128), 100, {0, 0, 49}},
        {ColorSpace::Hsv, Rgb(255, 255, 255), 100, {0, 0, 99}},
        {ColorSpace::Hsv, Rgb(1, 0, 0), 100, {0, 99, 0}},
        {ColorSpace::Rgb, Rgb(254, 255, 0), 10, {8, 9, 0}},
        // LCh and Oklch, worked out apart: red's hue of 40.0 degrees in the
        // cell from 39.6, a grey on the axis at hue 0.
        {ColorSpace::Lch, Rgb(255, 0, 0), 100, {53, 49, 11}},
        {ColorSpace::Oklch, Rgb(255, 0, 0), 100, {62, 54, 8}},
        {ColorSpace::Lch, Rgb(0, 255, 0), 36, {31, 20, 13}},
        {ColorSpace::Oklch, Rgb(0, 0, 255), 36, {16, 23, 26}},
        {ColorSpace::Lch, Rgb(0, 0, 255), 10, {3, 6, 8}},
        {ColorSpace::Lch, Rgb(255, 0, 255), 100, {60, 55, 91}},
        {ColorSpace::Oklch, Rgb(255, 255, 0), 10, {9, 4, 3}},
        {ColorSpace::Lch, Rgb(200, 120, 60), 36, {20, 8, 5}},
        {ColorSpace::Lch, Rgb(128, 128, 128), 10, {5, 0, 0}},
        {ColorSpace::Oklch, Rgb(128, 128, 128), 10, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        const SpaceIndices x = IndicesOf(c.space, c.color, c.n);
        EXPECT_EQ(std::tie(x.i, x.j, x.k), std::tie(c.expected.i, c.expected.j, c.expected.k))
            << InfoOf(c.space).name << " " << std::hex << c.color << std::dec << " n " << c.n << ": " << x.i << ","
            << x.j << "," << x.k;
        EXPECT_EQ(SpaceCellOf(c.space, c.color, c.n), (x.i * c.n + x.j) * c.n + x.k);
    }
    for (const ColorSpace space : {ColorSpace::Lab, ColorSpace::Oklab})
        for (int n = 10; n <= 100; n += 2)
            for (int v = 0; v < 256; ++v) {
                const SpaceIndices x = IndicesOf(space, Rgb(v, v, v), n);
                ASSERT_EQ(x.j, n / 2) << InfoOf(space).name << " grey " << v << " n " << n;
                ASSERT_EQ(x.k, n / 2) << InfoOf(space).name << " grey " << v << " n " << n;
            }
    for (const ColorSpace space : {ColorSpace::Lch, ColorSpace::Oklch})
        for (int v = 0; v < 256; ++v) {
            const SpaceIndices x = IndicesOf(space, Rgb(v, v, v), 37);
            ASSERT_EQ(x.j + x.k, 0) << InfoOf(space).name << " grey " << v;
        }
}

// The lookup gives every colour the cell of the definition: exactly that of
// IndicesOf, and that of the independent computation except for colours
// that lie on a boundary between cells (to the last few bits).
TEST(ColorSpace, LookupAgreesWithTheDefinition) {
    for (const ColorSpace space : {ColorSpace::Hsv, ColorSpace::Lab, ColorSpace::Oklab, ColorSpace::Lch, ColorSpace::Oklch})
        for (const int n : {17, 50}) {
            const auto lookup = CellLookup::For(space, n);
            ASSERT_TRUE(lookup);
            int onBoundary = 0;
            for (std::uint32_t c = 0; c < (1u << 24); c += 7) {
                const Argb color = 0xFF000000u | c;
                const std::int32_t cell = SpaceCellOf(space, color, n);
                ASSERT_EQ(lookup->CellOf(color), std::uint32_t(cell)) << InfoOf(space).name << " " << std::hex << color;
                if (space == ColorSpace::Hsv)
                    continue;
                double x[3];
                Units(space, int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF), n, x);
                const SpaceIndices got = IndicesOf(space, color, n);
                const int indices[3] = {got.i, got.j, got.k};
                for (int k = 0; k < 3; ++k) {
                    const int expected = std::clamp(int(std::floor(x[k])), 0, n - 1);
                    if (indices[k] == expected)
                        continue;
                    ++onBoundary;
                    EXPECT_LT(std::abs(x[k] - std::round(x[k])), 1e-9)
                        << InfoOf(space).name << " " << std::hex << color << std::dec << " axis " << k << ": " << x[k];
                }
            }
            EXPECT_LT(onBoundary, 50) << InfoOf(space).name;
        }
    EXPECT_FALSE(CellLookup::For(ColorSpace::Rgb, 50));
}

// Counting through the lookup is counting each pixel's cell: the lookup of
// every colour, one made for the photo's colours alone, and one made after
// they were found ahead on another thread.
TEST(ColorSpace, CountingThroughTheLookup) {
    QImage photo(200, 200, QImage::Format_ARGB32);
    std::vector<Argb> pixels;
    for (int i = 0; i < 40000; ++i) {
        pixels.push_back(0xFF000000u | Argb(i * 2654435761u) >> 8);
        photo.setPixel(i % 200, i / 200, pixels.back());
    }
    // Each its own resolution and picture, so that none finds another's lookup or colours.
    enum Made { Whole = 30, ForThePhoto = 31, FoundAhead = 32 };
    for (const Made made : {Whole, ForThePhoto, FoundAhead})
        for (const ColorSpace space : AllColorSpaces) {
            if (space == ColorSpace::Rgb)
                continue;
            const QImage copy = photo.copy();
            const PixelView view = ViewOf(copy);
            if (made == FoundAhead)
                FindColoursAhead(view, std::make_shared<QImage>(copy));
            const std::int32_t n = made;
            const auto lookup = made == Whole ? CellLookup::For(space, n) : CellLookup::For(space, n, nullptr, {view});
            const CellCounts counts = CountCells(view, n, 0, lookup->Table());
            std::vector<std::uint32_t> expected(std::size_t(n * n * n), 0);
            for (const Argb p : pixels)
                ++expected[std::size_t(SpaceCellOf(space, p, n))];
            EXPECT_EQ(counts.perCell, expected) << InfoOf(space).name << " at " << n;
        }
}

// Counting with means finds each occupied cell's mean colour exactly (each
// channel rounded half up), in every space, on one core or two; long runs
// of one colour overflow the packed counters and must still add up.
TEST(ColorSpace, EachCellsMeanColour) {
    const int width = 1400, height = 900;
    std::vector<Argb> pixels(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Argb& p = pixels[std::size_t(y) * width + x];
            if (x < 600)  // a flat field: more than a thousand pixels a counter
                p = 0xFF7F8081u;
            else if (y < 300)  // noise
                p = 0xFF000000u | Argb((x * 7919u + y * 104729u) * 2654435761u) >> 8;
            else  // smooth gradients: runs of a few pixels a cell
                p = Rgb(x * 255 / width, y * 255 / height, (x + y) % 256);
        }
    const PixelView view{reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height, width * 4};
    for (const ColorSpace space : AllColorSpaces)
        for (const int n : {10, 50}) {
            const std::size_t cells = std::size_t(n) * n * n;
            std::vector<std::uint64_t> count(cells), r(cells), g(cells), b(cells);
            for (const Argb p : pixels) {
                const auto c = std::size_t(SpaceCellOf(space, p, n));
                ++count[c], r[c] += (p >> 16) & 0xFF, g[c] += (p >> 8) & 0xFF, b[c] += p & 0xFF;
            }
            std::vector<Argb> expected(cells, 0);
            auto mean = [](std::uint64_t sum, std::uint64_t k) { return Argb((2 * sum + k) / (2 * k)); };
            for (std::size_t c = 0; c < cells; ++c)
                if (count[c])
                    expected[c] = 0xFF000000u | mean(r[c], count[c]) << 16 | mean(g[c], count[c]) << 8 | mean(b[c], count[c]);
            const auto lookup = CellLookup::For(space, n);
            for (const int threads : {1, 2}) {
                const CellCounts counts = CountCells(view, n, threads, lookup ? lookup->Table() : nullptr, CellMeans::Compute);
                EXPECT_EQ(counts.meanColor, expected) << InfoOf(space).name << " " << n << " on " << threads;
                EXPECT_EQ(std::vector<std::uint64_t>(counts.perCell.begin(), counts.perCell.end()), count);
            }
        }
}

// A lookup made for a picture holds the picture's colours after it changes
// in the same memory, and those of a part of it without another pass.
TEST(ColorSpace, APhotosLookupFollowsItsPixels) {
    QImage photo(64, 32, QImage::Format_ARGB32);
    photo.fill(0xFF2080C0u);
    const PixelView before = ViewOf(photo);
    const auto lookup = CellLookup::For(ColorSpace::Lab, 37, nullptr, {before});
    ASSERT_TRUE(lookup->Holds());
    EXPECT_EQ(lookup->Table()[0x2080C0u], std::uint32_t(SpaceCellOf(ColorSpace::Lab, 0xFF2080C0u, 37)));
    photo.fill(0xFFC08020u);  // the same memory, other colours
    const PixelView after = ViewOf(photo);
    ASSERT_EQ(after.bits, before.bits);
    CellLookup::For(ColorSpace::Lab, 37, nullptr, {RegionView(after, PhotoRegion{3, 2, 10, 5})});
    EXPECT_TRUE(lookup->Holds()[0xC08020u >> 6] >> (0xC08020u & 63) & 1);
    EXPECT_EQ(lookup->Table()[0xC08020u], std::uint32_t(SpaceCellOf(ColorSpace::Lab, 0xFFC08020u, 37)));
}
