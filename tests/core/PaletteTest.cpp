/*
 * Checks how a photo is reduced to a few main colours, from two sides. Some tests save a generated
 * picture to a temporary folder, run the palette command on it and parse the text and exit code it
 * returns. Others call CountDistinct and then MainColours directly, because they need the clusters
 * themselves: which swatch a distinct colour went to, the total cost, or the effect of a colour
 * profile. Expected values come from pictures of known blocks, or are recomputed here from the
 * clusters, so a wrong result cannot confirm itself.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

#include "CliRun.h"
#include "ColourProfile.h"
#include "Palette.h"
#include "PaletteFiles.h"
#include "PhotoFiles.h"
#include "PhotoLoader.h"

namespace {

using photofiles::Blocks;

// A photo of smooth colours and grain: many distinct colours in a few masses.
QImage Grainy(int width, int height) {
    // The small picture is an eighth of the size each way, so smooth scaling spreads each of its
    // pixels into a broad patch: these are the masses. Sides under 8 would give an empty one.
    QImage image = photofiles::Noise(width / 8, height / 8, 7).scaled(width, height, Qt::IgnoreAspectRatio,
                                                                      Qt::SmoothTransformation);
    const QImage grain = photofiles::Noise(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb p = image.pixel(x, y), g = grain.pixel(x, y);
            // The low four bits of the grain shift a channel by -8 to +7, and the clamp keeps it a
            // valid byte: 250 with grain bits 15 makes 257, stored as 255; 3 with bits 0 makes -5,
            // stored as 0.
            auto jitter = [](int v, int n) { return std::clamp(v + (n & 15) - 8, 0, 255); };
            image.setPixel(x, y, qRgb(jitter(qRed(p), qRed(g)), jitter(qGreen(p), qGreen(g)), jitter(qBlue(p), qBlue(g))));
        }
    return image;
}

struct Mean {
    double L, a, b;
};
// Turns the polar form back into Oklab's a and b, since distances between colours need rectangular
// axes. The hue is in degrees: C 0.1 at h 90 gives a close to 0 and b 0.1.
Mean MeanOf(const Swatch& s) { return {s.L, s.C * std::cos(s.h * M_PI / 180), s.C * std::sin(s.h * M_PI / 180)}; }

}  // namespace

// Photos of K known blocks give exactly those colours and shares, largest
// first; fewer distinct colours than K give one swatch each.
TEST(Palette, KnownBlocksGiveTheirColours) {
    QTemporaryDir dir;
    // Column counts must stay different from each other: the swatches are compared in order of
    // size, and a tie would leave that order open. Together they make 49 columns, 490 pixels at 10
    // rows.
    const std::vector<std::pair<QRgb, int>> blocks = {{qRgb(200, 30, 40), 9},   {qRgb(20, 160, 60), 14},
                                                      {qRgb(30, 40, 190), 5},   {qRgb(250, 250, 245), 7},
                                                      {qRgb(10, 10, 10), 3},    {qRgb(230, 200, 20), 11}};
    const QString path = dir.filePath("blocks.png");
    ASSERT_TRUE(Blocks(blocks).save(path));
    std::vector<std::pair<int, QString>> expected;  // pixels, hex
    // The mask drops the opaque alpha that qRgb sets, which would otherwise print as two more
    // digits; the zero padding keeps 10,10,10 as #0A0A0A.
    for (const auto& [colour, columns] : blocks)
        expected.push_back({columns * 10, QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper()});
    std::sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    // 6 is the exact number of colours; 7 and 16 ask for more than there are and must still print
    // six rows without empty or split swatches.
    for (const int k : {6, 7, 16}) {
        const CliRun run = Cli({"palette", path, "-k", QString::number(k)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 7) << run.out.toStdString();
        EXPECT_EQ(lines[0], "swatch,hex,r,g,b,pixels,share,L,C,h");
        for (int i = 0; i < 6; ++i) {
            const QStringList f = lines[i + 1].split(',');
            ASSERT_EQ(f.size(), 10);
            EXPECT_EQ(f[0].toInt(), i + 1);
            EXPECT_EQ(f[1], expected[i].second) << "k " << k << " swatch " << i;
            EXPECT_EQ(f[5].toInt(), expected[i].first);
            // The share is of the whole picture, to six decimals: the largest block has 140 of 490
            // pixels, printed as 0.285714.
            EXPECT_EQ(f[6], QString::number(expected[i].first / 490.0, 'f', 6));
        }
    }
    // Three blocks in three colours: those three, whatever the grain of the others.
    const CliRun three = Cli({"palette", path, "-k", "3", "--region", "0,0,28,10"});
    ASSERT_EQ(three.exitCode, 0) << three.err.toStdString();
    const QStringList lines = three.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("1,#14A03C,20,160,60,140,0.500000,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("2,#C81E28,200,30,40,90,0.321429,")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("3,#1E28BE,30,40,190,50,0.178571,")) << lines[3].toStdString();
}

// Greys have no hue: 0 in every form, however the clusters' means round.
TEST(Palette, GreysHaveHueZero) {
    QTemporaryDir dir;
    // 256 different greys, four pixels each, are far more than 16 clusters, so swatches must
    // average several greys instead of repeating one from the file.
    QImage greys(256, 4, QImage::Format_RGB32);
    for (int y = 0; y < greys.height(); ++y)
        for (int x = 0; x < greys.width(); ++x)
            greys.setPixel(x, y, qRgb(x, x, x));
    const QString path = dir.filePath("greys.png");
    ASSERT_TRUE(greys.save(path));
    const CliRun csv = Cli({"palette", path, "-k", "16"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QStringList lines = csv.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 17);
    for (const QString& line : lines.mid(1)) {
        const QStringList f = line.split(',');
        ASSERT_EQ(f.size(), 10);
        EXPECT_EQ(f[9].toDouble(), 0.0) << line.toStdString();
    }
    const QJsonDocument json = QJsonDocument::fromJson(Cli({"palette", path, "-k", "16", "--format", "json"}).out.toUtf8());
    const QJsonArray colours = json.object()["colours"].toArray();
    ASSERT_EQ(colours.size(), 16);
    // The default of -1 makes a missing or non-numeric hue fail here, where a default of 0 would
    // pass as a correct one.
    for (const QJsonValue& c : colours)
        EXPECT_EQ(c.toObject()["oklch"].toObject()["h"].toDouble(-1), 0.0) << c.toObject()["hex"].toString().toStdString();
}

// The same photo gives the same bytes, in every form; bad options are refused.
TEST(Palette, RepeatableFormsAndErrors) {
    QTemporaryDir dir;
    const QString path = dir.filePath("grainy.png");
    ASSERT_TRUE(Grainy(200, 150).save(path));
    for (const char* format : {"csv", "gpl", "css", "json"}) {
        const CliRun first = Cli({"palette", path, "-k", "8", "--format", format});
        // The options come in the other order on purpose: the output must depend on their values,
        // not on how they were typed.
        const CliRun again = Cli({"palette", path, "--format", format, "-k", "8"});
        ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
        EXPECT_EQ(first.out, again.out) << format;
        EXPECT_FALSE(first.out.isEmpty());
    }
    // GIMP's palette: its header, name and columns, then "R G B name" lines.
    const QStringList gpl = Cli({"palette", path, "-k", "5", "--format", "gpl"}).out.split('\n', Qt::SkipEmptyParts);
    // Four lines come before the colours (the magic line, the name, the columns and a # line), so
    // swatch i stands at index 4 + i, which the comparisons below rely on.
    ASSERT_EQ(gpl.size(), 4 + 5);
    EXPECT_EQ(gpl[0], "GIMP Palette");
    EXPECT_EQ(gpl[1], "Name: grainy.png");
    EXPECT_EQ(gpl[2], "Columns: 5");
    EXPECT_TRUE(gpl[3].startsWith('#'));
    const QRegularExpression entry(QStringLiteral("^ *(\\d{1,3}) +(\\d{1,3}) +(\\d{1,3})\\t(#[0-9A-F]{6}) \\d+\\.\\d\\d%$"));
    for (int i = 4; i < gpl.size(); ++i) {
        const auto m = entry.match(gpl[i]);
        ASSERT_TRUE(m.hasMatch()) << gpl[i].toStdString();
        const int r = m.captured(1).toInt(), g = m.captured(2).toInt(), b = m.captured(3).toInt();
        // The hex name must agree with the decimal numbers on its own line: 20, 160, 60 pack into
        // 14A03C.
        EXPECT_EQ(m.captured(4), QStringLiteral("#%1").arg(r << 16 | g << 8 | b, 6, 16, QLatin1Char('0')).toUpper());
    }
    // JSON and CSS name the same colours.
    const QJsonDocument json = QJsonDocument::fromJson(Cli({"palette", path, "-k", "5", "--format", "json"}).out.toUtf8());
    const QJsonArray colours = json.object()["colours"].toArray();
    ASSERT_EQ(colours.size(), 5);
    EXPECT_EQ(json.object()["photo"].toString(), "grainy.png");
    const QString css = Cli({"palette", path, "-k", "5", "--format", "css"}).out;
    EXPECT_TRUE(css.contains(":root {"));
    for (int i = 0; i < 5; ++i) {
        // Compared index by index, so the forms must agree on the order of the swatches too; the
        // CSS names count from 1.
        EXPECT_TRUE(gpl[4 + i].contains(colours[i].toObject()["hex"].toString()));
        EXPECT_TRUE(css.contains(QStringLiteral("--colour-%1: %2;").arg(i + 1).arg(colours[i].toObject()["hex"].toString())));
    }
    // A name cannot break a form's lines or comments.
    const std::string named = PaletteText(Palette{}, PaletteFormat::Gpl, QStringLiteral("a\nb.png"));
    EXPECT_EQ(QString::fromStdString(named).split('\n')[1], "Name: a b.png");
    EXPECT_EQ(PaletteText(Palette{}, PaletteFormat::Css, QStringLiteral("x*/y")).find("x*/y"), std::string::npos);

    // The first two values of k lie just outside the range, on either side; 16 is accepted by the
    // tests above.
    for (const QStringList& bad : {QStringList{"-k", "1"}, QStringList{"-k", "17"}, QStringList{"-k", "six"},
                                   QStringList{"--format", "xml"}, QStringList{"--region", "150,0,100,10"}}) {
        const CliRun run = Cli(QStringList{"palette", path} + bad);
        EXPECT_EQ(run.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    // A file that cannot be opened ends with 1, apart from the 2 for bad options, so a calling
    // script can tell the two apart.
    EXPECT_EQ(Cli({"palette", dir.filePath("none.png")}).exitCode, 1);
}

// The clustering: refined to the end (every colour nearest its own mean),
// and from the fixed seeds never more than 1% dearer than from ten others.
TEST(Palette, ClusteringIsRefinedAndNearTheBest) {
    // Few colours, clustered as they are; many, first on a summary of them.
    for (const QSize size : {QSize(60, 45), QSize(240, 180)}) {
        // The picture is a temporary that ends with this statement, so nothing below may go back
        // to its pixels; only the counted colours are used.
        const DistinctColours colours = CountDistinct(ViewOf(Grainy(size.width(), size.height())));
        EXPECT_EQ(colours.total, std::uint64_t(size.width() * size.height()));
        // Makes sure that the two sizes really fall on either side of the threshold. If it or the
        // grain changes, this fails rather than letting both sizes take the same path unnoticed.
        EXPECT_EQ(colours.size() > SummaryAbove, size.width() > 100) << colours.size();
        for (const int k : {2, 6, 16}) {
            const Palette palette = MainColours(colours, k);
            ASSERT_EQ(int(palette.swatches.size()), k);
            std::uint64_t pixels = 0;
            for (std::size_t s = 0; s < palette.swatches.size(); ++s) {
                pixels += palette.swatches[s].pixels;
                if (s > 0) {
                    EXPECT_GE(palette.swatches[s - 1].pixels, palette.swatches[s].pixels);
                }
            }
            // Swatch sizes must add up to the picture, so no pixel is lost or counted in two
            // clusters.
            EXPECT_EQ(pixels, colours.total);
            // Kept in the order of the swatches, because swatchOf holds indexes into that order.
            std::vector<Mean> means;
            for (const Swatch& s : palette.swatches)
                means.push_back(MeanOf(s));
            double cost = 0;
            for (std::size_t i = 0; i < colours.size(); ++i) {
                // Three floats per distinct colour, L, a and b in turn: colour 5 starts at index
                // 15.
                const float* p = &colours.oklab[3 * i];
                auto distance = [&](const Mean& m) {
                    return (p[0] - m.L) * (p[0] - m.L) + (p[1] - m.a) * (p[1] - m.a) + (p[2] - m.b) * (p[2] - m.b);
                };
                const double own = distance(means[palette.swatchOf[i]]);
                // The small slack absorbs the rounding of means rebuilt through cosine and sine,
                // and lets a colour halfway between two means belong to either.
                for (const Mean& m : means)
                    ASSERT_LE(own, distance(m) + 1e-9) << "colour " << i << " k " << k;
                // Each squared distance is weighted by the pixels of its colour, so one that fills
                // 30 pixels costs 30 times as much as a single pixel at the same distance.
                cost += colours.pixels[i] * own;
            }
            EXPECT_NEAR(cost, palette.cost, 1e-6 * palette.cost);
            // The limit is one-sided: against a rival cost of 10, up to 10.1 passes, and being
            // cheaper is always fine.
            for (std::uint64_t seed = 100; seed < 110; ++seed)
                EXPECT_LE(palette.cost, 1.01 * MainColours(colours, k, seed).cost) << "k " << k << " seed " << seed;
            // Again: the same palette.
            const Palette again = MainColours(colours, k);
            EXPECT_EQ(again.swatchOf, palette.swatchOf);
            // Compared exactly, without a tolerance: a repeated run must take the same steps, not
            // merely end close by.
            EXPECT_EQ(again.cost, palette.cost);
        }
    }
}

// A photo with a profile gives the colours it shows: each swatch is its
// cluster's real colour in sRGB, as the photo is drawn, not the file's numbers.
TEST(Palette, APhotoWithAProfileGivesTheColoursItShows) {
    QFile icc(QStringLiteral(KELVARO_TEST_DATA "/formats/display-p3.icc"));
    ASSERT_TRUE(icc.open(QIODevice::ReadOnly));
    const std::shared_ptr<const ColourProfile> p3 = ColourProfile::FromIcc(icc.readAll());
    // With an sRGB profile the shown colours would equal the file's numbers, and the comparison
    // could not tell managed from plain.
    ASSERT_FALSE(p3->IsSrgb());
    const QRgb colours[] = {qRgb(200, 60, 40), qRgb(40, 160, 90), qRgb(70, 80, 200)};
    // Widths fall from 5 to 2, so swatch i is colour i in both palettes and can be compared by
    // index.
    const QImage file = Blocks({{colours[0], 5}, {colours[1], 3}, {colours[2], 2}});
    QImage shown(file.size(), QImage::Format_ARGB32);
    p3->ToSrgb(ViewOf(file), shown.bits(), shown.bytesPerLine());
    const Palette managed = MainColours(CountDistinct(ViewOf(file), p3.get()), 3);
    const Palette plain = MainColours(CountDistinct(ViewOf(file)), 3);
    ASSERT_EQ(managed.swatches.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The first column of each block: 0, then 5, then 5 + 3 = 8.
        const QRgb drawn = shown.pixel(QPoint(i == 0 ? 0 : i == 1 ? 5 : 8, 0));
        const Argb got = managed.swatches[std::size_t(i)].colour;
        // One step per channel is allowed for rounding; the alpha byte is left out.
        EXPECT_LE(std::abs(int((got >> 16) & 255) - qRed(drawn)), 1) << i;
        EXPECT_LE(std::abs(int((got >> 8) & 255) - qGreen(drawn)), 1) << i;
        EXPECT_LE(std::abs(int(got & 255) - qBlue(drawn)), 1) << i;
        EXPECT_EQ(plain.swatches[std::size_t(i)].colour & 0xFFFFFFu, colours[i] & 0xFFFFFFu) << i;
        EXPECT_NE(got & 0xFFFFFFu, colours[i] & 0xFFFFFFu) << i;
        // The profile changes the colours but not how many pixels have them: the shares stay 0.5,
        // 0.3 and 0.2.
        EXPECT_DOUBLE_EQ(managed.swatches[std::size_t(i)].share, plain.swatches[std::size_t(i)].share);
    }
}
