#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

#include "CliRun.h"
#include "ColorSpace.h"
#include "ColourProfile.h"
#include "CompareScene.h"
#include "Comparison.h"
#include "DeltaE.h"
#include "PhotoFiles.h"
#include "PhotoLoader.h"

namespace {

using photofiles::Blocks;

struct CompareRow {
    int cell;
    quint64 pixelsA, shareA, pixelsB, shareB;
};

struct CompareCsv {
    QString header, last;
    std::vector<CompareRow> rows;
};

CompareCsv ParseCompare(const QString& csv) {
    CompareCsv parsed;
    QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return parsed;
    parsed.header = lines.takeFirst();
    parsed.last = lines.takeLast();
    for (const QString& line : lines) {
        const QStringList f = line.split(',');
        EXPECT_EQ(f.size(), 8) << line.toStdString();
        if (f.size() == 8)
            parsed.rows.push_back({f[0].toInt(), f[4].toULongLong(), f[5].toULongLong(), f[6].toULongLong(),
                                   f[7].toULongLong()});
    }
    return parsed;
}

QString LastLine(double intersection, double deltaE) {
    return QString::asprintf("# intersection=%.2f%% deltaE00=%.2f", intersection, deltaE);
}

}  // namespace

// The published CIEDE2000 test pairs, every one, both ways round.
TEST(Compare, DeltaE2000MatchesThePublishedPairs) {
    QFile file(QStringLiteral(KELVARO_TEST_DATA "/ciede2000-pairs.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int pairs = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> f = line.split(',');
        ASSERT_EQ(f.size(), 7) << line.toStdString();
        const LabColor x{f[0].toDouble(), f[1].toDouble(), f[2].toDouble()};
        const LabColor y{f[3].toDouble(), f[4].toDouble(), f[5].toDouble()};
        EXPECT_NEAR(DeltaE2000(x, y), f[6].toDouble(), 1e-4) << line.toStdString();
        EXPECT_NEAR(DeltaE2000(y, x), f[6].toDouble(), 1e-4) << line.toStdString();
        ++pairs;
    }
    EXPECT_EQ(pairs, 34);
    EXPECT_EQ(DeltaE2000({50, 10, -20}, {50, 10, -20}), 0.0);
}

// A photo against itself and against its colour-inverted copy.
TEST(Compare, ItselfIsAllAlikeItsInverseNothingAlike) {
    QTemporaryDir dir;
    // Every channel below 100: each colour's inverse lies above 155, in other cells at any resolution.
    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 99 / 63, y * 99 / 47, (x * 7 + y * 3) % 100));
    QImage inverse = photo;
    inverse.invertPixels();
    const QString a = dir.filePath("a.png"), b = dir.filePath("inverse.png");
    ASSERT_TRUE(photo.save(a));
    ASSERT_TRUE(inverse.save(b));
    for (const char* space : {"rgb", "lab", "hsv"}) {
        const CliRun same = Cli({"compare", a, a, "--resolution", "30", "--space", space});
        ASSERT_EQ(same.exitCode, 0) << same.err.toStdString();
        const CompareCsv s = ParseCompare(same.out);
        EXPECT_EQ(s.last, LastLine(100, 0)) << space;
        quint64 total = 0;
        for (const CompareRow& row : s.rows) {
            EXPECT_EQ(row.pixelsA, row.pixelsB);
            EXPECT_EQ(row.shareA, row.shareB);
            total += row.pixelsA;
        }
        EXPECT_EQ(total, 64u * 48u);
    }
    const CliRun other = Cli({"compare", a, b, "--resolution", "100"});
    ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
    const CompareCsv o = ParseCompare(other.out);
    EXPECT_TRUE(o.last.startsWith("# intersection=0.00% deltaE00=")) << o.last.toStdString();
    EXPECT_GT(o.last.section('=', 2).toDouble(), 30);
    for (const CompareRow& row : o.rows)
        EXPECT_TRUE(row.pixelsA == 0 || row.pixelsB == 0) << row.cell;
}

// Known blocks: the counts, shares and intersection worked out by hand.
TEST(Compare, KnownBlocks) {
    QTemporaryDir dir;
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
    ASSERT_TRUE(Blocks({{red, 6}, {blue, 4}}).save(a));    // 60 red, 40 blue
    ASSERT_TRUE(Blocks({{green, 7}, {red, 3}}).save(b));   // 70 green, 30 red
    const CliRun run = Cli({"compare", a, b, "--resolution", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const CompareCsv csv = ParseCompare(run.out);
    EXPECT_EQ(csv.header, "cell,r,g,b,pixels_a,share_a,pixels_b,share_b");
    // Cells (r * 10 + g) * 10 + b: blue 9, green 90, red 900; in cell order.
    ASSERT_EQ(csv.rows.size(), 3u);
    const CompareRow expected[] = {{9, 40, 4000, 0, 0}, {90, 0, 0, 70, 7000}, {900, 60, 6000, 30, 3000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(csv.rows[i].cell, expected[i].cell);
        EXPECT_EQ(csv.rows[i].pixelsA, expected[i].pixelsA);
        EXPECT_EQ(csv.rows[i].shareA, expected[i].shareA);
        EXPECT_EQ(csv.rows[i].pixelsB, expected[i].pixelsB);
        EXPECT_EQ(csv.rows[i].shareB, expected[i].shareB);
    }
    EXPECT_TRUE(run.out.contains("\n9,0,0,9,40,4000,0,0\n"));
    // min(0.6, 0.3) + min(0.4, 0) + min(0, 0.7); means (153, 0, 102) and (76.5, 178.5, 0).
    const double deltaE = DeltaE2000(CieLabOfSrgb(153, 0, 102), CieLabOfSrgb(76.5, 178.5, 0));
    EXPECT_EQ(csv.last, LastLine(30, deltaE));

    // A region applies to its own photo: A's red alone against the same B.
    const CliRun region = Cli({"compare", a, b, "--resolution", "10", "--region-a", "0,0,6,10"});
    ASSERT_EQ(region.exitCode, 0) << region.err.toStdString();
    EXPECT_EQ(ParseCompare(region.out).last, LastLine(30, DeltaE2000(CieLabOfSrgb(255, 0, 0),
                                                                     CieLabOfSrgb(76.5, 178.5, 0))));
    const CliRun both = Cli({"compare", a, b, "--resolution", "10", "--region-a", "0,0,6,10", "--region-b", "7,0,3,10"});
    ASSERT_EQ(both.exitCode, 0) << both.err.toStdString();
    EXPECT_EQ(ParseCompare(both.out).last, LastLine(100, 0));

    const CliRun outside = Cli({"compare", a, b, "--region-b", "5,0,20,10"});
    EXPECT_EQ(outside.exitCode, 2);
    EXPECT_TRUE(outside.err.contains("B: ")) << outside.err.toStdString();
    EXPECT_EQ(Cli({"compare", a}).exitCode, 2);
    const CliRun missing = Cli({"compare", a, dir.filePath("none.png")});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains("none.png")) << missing.err.toStdString();
}

// The comparison drawn: B's colours only as outlines, the difference only
// where the shares differ.
TEST(Compare, RenderDrawsTheComparison) {
    QTemporaryDir dir;
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
    ASSERT_TRUE(Blocks({{red, 5}, {blue, 5}}).save(a));
    ASSERT_TRUE(Blocks({{red, 5}, {green, 5}}).save(b));
    auto render = [&](const QStringList& options) {
        const QString out = dir.filePath("view.png");
        QFile::remove(out);
        const CliRun run = Cli(QStringList{"render", a, "-o", out, "--size", "240x180", "--resolution", "10"} + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QImage(out);
    };
    auto count = [](const QImage& image, auto near) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += near(QColor(image.pixel(x, y)));
        return n;
    };
    auto greenish = [](const QColor& c) { return c.green() > 150 && c.red() < 100 && c.blue() < 100; };
    auto bluish = [](const QColor& c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; };
    const QImage alone = render({}), both = render({"--compare", b}), difference = render({"--compare", b, "--difference"});
    ASSERT_FALSE(both.isNull());
    ASSERT_FALSE(difference.isNull());
    // B's green is an outline (beside the green axis): some pixels, far fewer than A's solid blue.
    const int axis = count(alone, greenish), outline = count(both, greenish) - axis, solid = count(both, bluish);
    EXPECT_GT(outline, 100);
    EXPECT_GT(solid, 4 * outline);
    // Red is alike in both and drops out of the difference.
    auto reddish = [](const QColor& c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
    EXPECT_GT(count(both, reddish), 0);
    EXPECT_EQ(count(difference, reddish), 0);
    EXPECT_GT(count(difference, greenish) - axis, 100);
    EXPECT_EQ(Cli({"render", a, "-o", dir.filePath("x.png"), "--difference"}).exitCode, 2);
}

namespace {

std::shared_ptr<const ColourProfile> DisplayP3() {
    QFile icc(QStringLiteral(KELVARO_TEST_DATA "/formats/display-p3.icc"));
    return icc.open(QIODevice::ReadOnly) ? ColourProfile::FromIcc(icc.readAll()) : nullptr;
}

}  // namespace

// A photo with a profile is compared by its real colours: placed through
// its profile, its mean taken of the colours as shown. Against the same
// numbers untagged it differs; against what it shows, in sRGB, its mean is
// the same to the last bit.
TEST(Compare, APhotoWithAProfileComparesByItsRealColours) {
    const std::shared_ptr<const ColourProfile> p3 = DisplayP3();
    ASSERT_TRUE(p3 && !p3->IsSrgb());
    const QImage file = Blocks({{qRgb(230, 40, 30), 6}, {qRgb(40, 200, 60), 3}, {qRgb(128, 128, 128), 1}});
    QImage shown(file.size(), QImage::Format_ARGB32);
    p3->ToSrgb(ViewOf(file), shown.bits(), shown.bytesPerLine());
    const ComparedPicture tagged{ViewOf(file), ViewOf(shown), p3};
    const ComparedPicture sameNumbers{ViewOf(file), ViewOf(file), nullptr};
    const ComparedPicture asShown{ViewOf(shown), ViewOf(shown), nullptr};
    for (const ColorSpace space : {ColorSpace::Lab, ColorSpace::Oklab}) {
        const CellCounts a = CountCompared(tagged, space, 20);
        EXPECT_DOUBLE_EQ(Intersection(a, CountCompared(tagged, space, 20)), 100.0);
        EXPECT_LT(Intersection(a, CountCompared(sameNumbers, space, 20)), 95.0) << InfoOf(space).name;
        EXPECT_EQ(MeanDifference(MeanOf(a), MeanOf(CountCompared(asShown, space, 20))), 0.0) << InfoOf(space).name;
        EXPECT_GT(MeanDifference(MeanOf(a), MeanOf(CountCompared(sameNumbers, space, 20))), 1.0) << InfoOf(space).name;
    }
    // In RGB the file's own numbers count, with or without a profile.
    EXPECT_DOUBLE_EQ(Intersection(CountCompared(tagged, ColorSpace::Rgb, 20), CountCompared(sameNumbers, ColorSpace::Rgb, 20)),
                     100.0);
}

// Cells whose two shares differ by less than one ten-thousandth are left
// out of the difference, as the grid leaves out cells of less; a pixel's
// worth short of it and they are gone.
TEST(Compare, TheDifferenceLeavesOutCellsWithinATenThousandth) {
    auto counts = [](std::initializer_list<std::pair<int, std::uint32_t>> cells, std::uint64_t total) {
        CellCounts c;
        c.perCell.assign(1000, 0);
        for (const auto& [cell, pixels] : cells)
            c.perCell[std::size_t(cell)] = pixels;
        c.total = total;
        return c;
    };
    // Of 100,000 pixels: cell 1 differs by 10 (exactly a ten-thousandth),
    // cell 2 by 11, cell 3 by 9, cell 4 only in B.
    const CellCounts a = counts({{1, 5010}, {2, 5011}, {3, 5009}, {0, 84970}}, 100000);
    const CellCounts b = counts({{1, 5000}, {2, 5000}, {3, 5000}, {4, 20}, {0, 84980}}, 100000);
    std::vector<ColorCell> cells(1000);
    StoreComparisonShares(a, b, ComparisonView::Difference, cells.data(), 1000);
    EXPECT_EQ(cells[1].Count, 1);
    EXPECT_EQ(cells[2].Count, 1);
    EXPECT_EQ(cells[3].Count, 0);
    EXPECT_EQ(cells[4].Count, 2);
    EXPECT_EQ(cells[0].Count, 1);
    StoreComparisonShares(a, b, ComparisonView::Both, cells.data(), 1000);
    EXPECT_EQ(cells[1].Count, 501);
    EXPECT_EQ(cells[4].Count, 2);
}
