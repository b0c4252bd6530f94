/*
 * Runs the command line's cells, grid and mask commands on noise photos saved to a temporary
 * folder and compares their output. The table of cells is read back from CSV and held against the
 * grid command, and for RGB also against ranges, means and drawn colours worked out here from the
 * photo's pixels. Masks are compared with each other and with the grid's counts. Bad arguments
 * must end with exit code 2.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <map>

#include "CliRun.h"
#include "PhotoFiles.h"

namespace {

// One line of the CSV; ranges holds its three axis columns, which stay text because their form
// depends on the colour space.
struct Row {
    QString drawn, mean;
    int cell;
    QStringList ranges;
    quint64 pixels;
    double share, running;
};

// Skips the header line and hands it out if asked. A line without exactly nine fields fails the
// test and is dropped, so the caller's comparison of row counts fails as well.
std::vector<Row> RowsOf(const QString& csv, QString* header = nullptr) {
    std::vector<Row> rows;
    const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    if (header && !lines.isEmpty())
        *header = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(',');
        EXPECT_EQ(f.size(), 9) << lines[i].toStdString();
        if (f.size() == 9)
            rows.push_back({f[0], f[1], f[2].toInt(), f.mid(3, 3), f[6].toULongLong(), f[7].toDouble(), f[8].toDouble()});
    }
    return rows;
}

// The lowest and highest 8-bit value whose axis index at resolution n is i, by trying them all.
QString ChannelRange(int i, int n) {
    // The limits start outside 0 to 255 so that the first match sets both. At n = 20 index 0 gives
    // "0-13", as 13 * 19 / 255 is still 0 and 14 * 19 / 255 is 1. Up to n = 256 every index from 0
    // to n - 1 is reached by some value.
    int lo = 256, hi = -1;
    for (int v = 0; v < 256; ++v)
        if (v * (n - 1) / 255 == i)
            lo = std::min(lo, v), hi = std::max(hi, v);
    return QStringLiteral("%1-%2").arg(lo).arg(hi);
}

}  // namespace

// The table of cells: the grid's cells and counts, largest first, with their
// shares, running totals, ranges and mean colours.
TEST(CliCells, TheTableIsTheGridLargestFirst) {
    QTemporaryDir dir;
    const QImage noise = photofiles::Noise(90, 60).convertToFormat(QImage::Format_ARGB32);
    // Few colours, so that cells hold several pixels and shares tie.
    QImage photo = noise.scaled(30, 20).scaled(90, 60);
    const QString path = dir.filePath("photo.png");
    ASSERT_TRUE(photo.save(path));
    const int n = 20;
    for (const char* space : {"rgb", "lab"}) {
        const CliRun run = Cli({"cells", path, "--resolution", QString::number(n), "--space", space});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QString header;
        const std::vector<Row> rows = RowsOf(run.out, &header);
        EXPECT_EQ(header, QString(space) == "rgb" ? "drawn,mean,cell,R,G,B,pixels,share,running"
                                                  : "drawn,mean,cell,L,a,b,pixels,share,running");
        const std::map<int, quint64> grid = GridOf(Cli({"grid", path, "--resolution", QString::number(n), "--space", space}).out);
        // Equal sizes, the lookup of each cell in the grid and the strict order below, which rules
        // out a cell listed twice, together show that both commands report the same cells.
        ASSERT_EQ(rows.size(), grid.size());
        quint64 sum = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            // at() throws for a cell that the grid does not have, which also fails the test.
            EXPECT_EQ(grid.at(r.cell), r.pixels);
            if (i > 0) {
                const Row& before = rows[i - 1];
                EXPECT_TRUE(before.pixels > r.pixels || (before.pixels == r.pixels && before.cell < r.cell)) << i;
            }
            sum += r.pixels;
            // The photo has 90 * 60 = 5400 pixels. Shares are printed with four decimals, so
            // rounding may move them by up to half of 0.0001.
            EXPECT_NEAR(r.share, 100.0 * r.pixels / 5400, 5e-5);
            EXPECT_NEAR(r.running, 100.0 * sum / 5400, 5e-5);
        }
        EXPECT_EQ(rows.back().running, 100.0);
        if (QString(space) != "rgb")
            continue;
        // RGB: each row's ranges and the rounded mean of its pixels.
        for (const Row& r : rows) {
            const int i = r.cell / (n * n), j = r.cell / n % n, k = r.cell % n;
            EXPECT_EQ(r.ranges, QStringList({ChannelRange(i, n), ChannelRange(j, n), ChannelRange(k, n)}));
            quint64 sums[3] = {}, count = 0;
            for (int y = 0; y < photo.height(); ++y)
                for (int x = 0; x < photo.width(); ++x) {
                    const QRgb c = photo.pixel(x, y);
                    // The division by 255 has to come before the multiplication by n, because it
                    // cuts the channel down to its index: red 200 at n = 20 is 3800 / 255 = 14,
                    // and only then is it multiplied by 20.
                    if ((qRed(c) * (n - 1) / 255 * n + qGreen(c) * (n - 1) / 255) * n + qBlue(c) * (n - 1) / 255 != r.cell)
                        continue;
                    sums[0] += qRed(c), sums[1] += qGreen(c), sums[2] += qBlue(c), ++count;
                }
            ASSERT_EQ(count, r.pixels);
            // Adding half the count rounds to the nearest whole value: a sum of 7 over 2 pixels
            // gives (7 + 1) / 2 = 4.
            auto mean = [count](quint64 s) { return int((s + count / 2) / count); };
            EXPECT_EQ(r.mean, QColor(mean(sums[0]), mean(sums[1]), mean(sums[2])).name().toUpper());
            // The drawn colour comes from the cell's indices alone, whatever pixels it holds:
            // index 10 at n = 20 is 10 * 255 / 19 = 134.
            EXPECT_EQ(r.drawn, QColor(i * 255 / (n - 1), j * 255 / (n - 1), k * 255 / (n - 1)).name().toUpper());
        }
    }
    // --top keeps the first rows; a region is the table of the photo cropped to it.
    const CliRun all = Cli({"cells", path});
    const CliRun top = Cli({"cells", path, "--top", "3"});
    // Sections 0 to 3 are the header and three rows; section() leaves out the line break after the
    // last one, so it is added back.
    EXPECT_EQ(top.out, all.out.section('\n', 0, 3) + "\n");
    const QString cropped = dir.filePath("cropped.png");
    // The same rectangle as in --region: left, top, width and height.
    ASSERT_TRUE(photo.copy(12, 7, 50, 31).save(cropped));
    EXPECT_EQ(Cli({"cells", path, "--region", "12,7,50,31", "--space", "oklab"}).out,
              Cli({"cells", cropped, "--space", "oklab"}).out);
    // The region is refused because it reaches past the photo: 80 + 20 is more than its width of
    // 90, and 50 + 20 more than its height of 60.
    for (const QStringList& bad : {QStringList{"cells", path, "--top", "0"}, QStringList{"cells", path, "--top", "x"},
                                   QStringList{"cells", path, "--region", "80,50,20,20"},
                                   QStringList{"cells", path, "--space", "cmyk"}})
        EXPECT_EQ(Cli(bad).exitCode, 2) << bad.join(' ').toStdString();
}

// The mask of a colour is the mask of the cell that holds it, as a click on
// a pixel of that colour marks it.
TEST(CliCells, MaskOfAColourIsTheMaskOfItsCell) {
    QTemporaryDir dir;
    const QImage photo = photofiles::Noise(70, 50).convertToFormat(QImage::Format_ARGB32);
    const QString path = dir.filePath("photo.png");
    ASSERT_TRUE(photo.save(path));
    const QRgb colour = photo.pixel(33, 21);
    const int n = 10;
    // Works out the RGB cell by the grid's own formula, so that --cell and --colour name the same
    // cell by different ways.
    const int cell = (qRed(colour) * (n - 1) / 255 * n + qGreen(colour) * (n - 1) / 255) * n + qBlue(colour) * (n - 1) / 255;
    const QString byColour = dir.filePath("colour.png"), byCell = dir.filePath("cell.png");
    const QString code = QColor(colour).name();
    ASSERT_EQ(Cli({"mask", path, "--colour", code, "--resolution", "10", "-o", byColour}).exitCode, 0);
    ASSERT_EQ(Cli({"mask", path, "--cell", QString::number(cell), "--resolution", "10", "-o", byCell}).exitCode, 0);
    const QImage a(byColour), b(byCell);
    // Two images that failed to load would compare equal, so one of them must be known to hold a
    // picture.
    EXPECT_FALSE(a.isNull());
    EXPECT_EQ(a, b);
    // In Oklab: the pixel itself is white, and the white ones are a cell's count.
    const QString oklab = dir.filePath("oklab.png");
    // Passing the code without its # shows that the sign may be left out.
    ASSERT_EQ(Cli({"mask", path, "--colour", code.mid(1), "--resolution", "10", "--space", "oklab", "-o", oklab}).exitCode, 0);
    const QImage mask(oklab);
    quint64 white = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            white += qGray(mask.pixel(x, y)) == 255;
    // The pixel that gave the colour must itself be marked, whatever the rest of the mask holds.
    EXPECT_EQ(qGray(mask.pixel(33, 21)), 255);
    bool aCell = false;
    // The Oklab cell number is not worked out here; the number of white pixels only has to match
    // the count of one of the grid's cells.
    for (const auto& [c, pixels] : GridOf(Cli({"grid", path, "--resolution", "10", "--space", "oklab"}).out))
        aCell = aCell || pixels == white;
    EXPECT_TRUE(aCell) << white;
    // Five digits, letters beyond F and seven digits are refused with exit code 2, the same as
    // other bad arguments.
    for (const char* bad : {"#12345", "#GGGGGG", "1234567", ""})
        EXPECT_EQ(Cli({"mask", path, "--colour", bad, "-o", oklab}).exitCode, 2) << bad;
}
