#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <QTemporaryDir>

#include "CliRun.h"
#include "ColourProfile.h"
#include "IccFiles.h"
#include "ImageView.h"
#include "ScopeBins.h"
#include "ScopeGuides.h"
#include "ScopeHistogram.h"
#include "ScopePicture.h"

namespace {

// Red, green, blue, white over black, grey, an orange and a dark blue-grey.
QImage Blocks() {
    QImage photo(4, 2, QImage::Format_ARGB32);
    const QRgb pixels[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                           0xFF000000u, 0xFF808080u, 0xFFC86432u, 0xFF0A141Eu};
    for (int i = 0; i < 8; ++i)
        photo.setPixel(i % 4, i / 4, pixels[i]);
    return photo;
}

std::string Csv(ScopeKind kind, const QImage& photo, const RealColours* colours = nullptr, int size = 256,
                bool oklab = false) {
    std::ostringstream out;
    WriteScopeCsv(kind, ScopeBinsOf(kind, ViewOf(photo), colours, size, oklab), out, oklab);
    return out.str();
}

// The colours a rectangle about one bin of a scope takes in.
std::vector<QRgb> Taken(ScopeKind kind, int panel, int x, int y, int columns) {
    const QRectF bin = FrameOf(kind, columns).BinRect(panel, x, y);
    const QImage photo = Blocks();
    const std::vector<std::uint64_t> bits = ColoursWithin(kind, bin.adjusted(1e-3, 1e-3, -1e-3, -1e-3),
                                                          ViewOf(photo), nullptr, columns, false);
    std::vector<QRgb> colours;
    for (std::uint32_t c = 0; c < (1u << 24); ++c)
        if (bits[c >> 6] >> (c & 63) & 1)
            colours.push_back(0xFF000000u | c);
    return colours;
}

}  // namespace

// The bins of known colours, worked out apart from the program: Rec. 709's
// luma and colour differences of the values, CIELAB and xy of sRGB's
// published matrix (red's Cr of 255.5 and blue's Cb clipped to 255).
TEST(Scope, BinsOfKnownColours) {
    const QImage photo = Blocks();
    EXPECT_EQ(Csv(ScopeKind::YCbCr, photo),
              "cb,cr,pixels\n30,12,1\n92,180,1\n99,255,1\n128,128,3\n134,123,1\n255,116,1\n");
    EXPECT_EQ(Csv(ScopeKind::Waveform, photo, nullptr, 2),
              "column,luma,pixels\n0,0,1\n0,54,1\n0,128,1\n0,182,1\n1,18,1\n1,19,1\n1,118,1\n1,255,1\n");
    EXPECT_EQ(Csv(ScopeKind::Histogram, photo),
              "channel,value,pixels\nR,0,3\nR,10,1\nR,128,1\nR,200,1\nR,255,2\n"
              "G,0,3\nG,20,1\nG,100,1\nG,128,1\nG,255,2\n"
              "B,0,3\nB,30,1\nB,50,1\nB,128,1\nB,255,2\n"
              "L,0,1\nL,6,1\nL,32,1\nL,53,1\nL,54,2\nL,88,1\nL,100,1\n");
    EXPECT_EQ(Csv(ScopeKind::Vectorscope, photo),
              "a,b,pixels\n-87,83,1\n-1,-9,1\n0,0,3\n36,45,1\n79,-108,1\n80,67,1\n");
    EXPECT_EQ(Csv(ScopeKind::Parade, photo.copy(0, 0, 2, 1), nullptr, 2),
              "channel,column,value,pixels\nR,0,255,1\nR,1,0,1\nG,0,0,1\nG,1,255,1\nB,0,0,1\nB,1,0,1\n");
    // Black, which has no chromaticity, with the greys at D65's white.
    QImage whiteAndBlack(2, 1, QImage::Format_ARGB32);
    whiteAndBlack.setPixel(0, 0, 0xFFFFFFFFu);
    whiteAndBlack.setPixel(1, 0, 0xFF000000u);
    EXPECT_EQ(Csv(ScopeKind::Chromaticity, whiteAndBlack), "x,y,pixels\n0.310,0.325,2\n");
    EXPECT_EQ(Csv(ScopeKind::Chromaticity, photo.copy(2, 1, 2, 1)), "x,y,pixels\n0.235,0.250,1\n0.510,0.380,1\n");
    // Oklab's plane in bins of 0.004 (Oklab's published matrices), and L* by column.
    EXPECT_EQ(Csv(ScopeKind::Vectorscope, photo, nullptr, 256, true),
              "a,b,pixels\n-0.236,0.176,1\n-0.036,-0.312,1\n-0.012,-0.024,1\n0.000,0.000,3\n0.100,0.100,1\n"
              "0.224,0.124,1\n");
    EXPECT_EQ(Csv(ScopeKind::Lightness, photo, nullptr, 2),
              "column,lightness,pixels\n0,0,1\n0,53,1\n0,54,1\n0,88,1\n1,6,1\n1,32,1\n1,54,1\n1,100,1\n");
    // The ends of each channel, most first; a photo without any says so.
    EXPECT_EQ(ClippedText(ScopeSetOf(ViewOf(photo), nullptr)).toStdString(),
              "Clipped: 37.5% at 0 in R, 37.5% at 0 in G, 37.5% at 0 in B, 25.0% at 255 in R, 25.0% at 255 in G, "
              "25.0% at 255 in B");
    QImage greys(3, 1, QImage::Format_ARGB32);
    greys.fill(0xFF808080u);
    EXPECT_EQ(ClippedText(ScopeSetOf(ViewOf(greys), nullptr)).toStdString(), "Clipped: none");
}

// A rectangle takes the colours of the pixels whose point lies in it: on
// the waveforms, a colour's point depends on its column too.
TEST(Scope, ARectangleTakesThePixelsOfItsBins) {
    // Red's bin on CIELAB's plane; the greys' (black, grey, white).
    EXPECT_EQ(Taken(ScopeKind::Vectorscope, 0, 80, 67, 256), std::vector<QRgb>{0xFFFF0000u});
    EXPECT_EQ(Taken(ScopeKind::Vectorscope, 0, 0, 0, 256), (std::vector<QRgb>{0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}));
    // Two columns: red's luma 54 in the first; grey and orange both have L* 54, in the first and the second.
    EXPECT_EQ(Taken(ScopeKind::Waveform, 0, 0, 54, 2), std::vector<QRgb>{0xFFFF0000u});
    EXPECT_EQ(Taken(ScopeKind::Lightness, 0, 1, 54, 2), std::vector<QRgb>{0xFFC86432u});
    EXPECT_EQ(Taken(ScopeKind::Lightness, 0, 0, 54, 2), std::vector<QRgb>{0xFF808080u});
    // The parade's green panel, second column, 255: white alone (green is in the first).
    EXPECT_EQ(Taken(ScopeKind::Parade, 1, 1, 255, 2), std::vector<QRgb>{0xFFFFFFFFu});
    // Overlaid, 255 in any channel of the second column: blue and white.
    EXPECT_EQ(Taken(ScopeKind::Overlay, 0, 1, 255, 2), (std::vector<QRgb>{0xFF0000FFu, 0xFFFFFFFFu}));
}

// The guides stand where the colorimetry puts them.
TEST(Scope, GuidesStandWhereTheyBelong) {
    using namespace scopeguides;
    // Rec. 2020's primaries are spectral colours: on the locus.
    auto offLocus = [](Point p) {
        double best = 1;
        const auto& locus = SpectralLocus();
        for (std::size_t i = 0; i + 1 < locus.size(); ++i) {
            const double ex = locus[i + 1].x - locus[i].x, ey = locus[i + 1].y - locus[i].y;
            const double t = std::clamp(((p.x - locus[i].x) * ex + (p.y - locus[i].y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
            best = std::min(best, std::hypot(p.x - locus[i].x - t * ex, p.y - locus[i].y - t * ey));
        }
        return best;
    };
    const Triangle& rec2020 = KnownTriangles()[2];
    for (const Point p : {rec2020.red, rec2020.green, rec2020.blue})
        EXPECT_LT(offLocus(p), 0.003) << p.x << " " << p.y;
    // D65 lies a little above the black body at 6504 K; illuminant A is the black body at 2856 K.
    EXPECT_NEAR(PlanckianXy(6504).x, 0.3135, 0.001);
    EXPECT_NEAR(PlanckianXy(6504).y, 0.3237, 0.001);
    EXPECT_NEAR(PlanckianXy(2856).x, 0.4476, 0.001);
    EXPECT_NEAR(PlanckianXy(2856).y, 0.4074, 0.001);
    // A profile's triangle is its primaries.
    const auto p3 = RealColoursOf(ColourProfile::FromIcc(IccFromPrimaries(
        {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}, Transfer::Srgb, 0, QStringLiteral("P3"))));
    const Triangle own = TriangleOf(*p3);
    EXPECT_NEAR(own.red.x, 0.680, 0.002);
    EXPECT_NEAR(own.green.y, 0.690, 0.002);
    EXPECT_NEAR(own.blue.x, 0.150, 0.002);
    // The skin patches' mean hues, worked out apart: 50.1 degrees in CIELAB, 44.8 in Oklab, 122.8 in Y'CbCr.
    EXPECT_NEAR(SkinHue(false, false), 50.1, 0.1);
    EXPECT_NEAR(SkinHue(false, true), 44.8, 0.1);
    EXPECT_NEAR(SkinHue(true, false), 122.8, 0.1);
}

// Display P3's reds and greens in a photo tagged with it lie inside its own
// triangle and outside sRGB's; the same numbers untagged lie in sRGB's.
TEST(Scope, AProfilesColoursOnTheChromaticityDiagram) {
    QImage photo(3, 1, QImage::Format_ARGB32);
    photo.setPixel(0, 0, 0xFFFF0000u);
    photo.setPixel(1, 0, 0xFFFF3C00u);
    photo.setPixel(2, 0, 0xFF00FF00u);
    struct Triangle {
        double x[3], y[3];
    };
    const Triangle p3{{0.680, 0.265, 0.150}, {0.320, 0.690, 0.060}}, srgb{{0.640, 0.300, 0.150}, {0.330, 0.600, 0.060}};
    // How far a point lies outside a triangle (negative inside), by its edges.
    auto outside = [](const Triangle& t, double x, double y) {
        double worst = -1;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const double ex = t.x[j] - t.x[i], ey = t.y[j] - t.y[i], length = std::hypot(ex, ey);
            // The triangles run counter-clockwise: outside lies to the right of an edge.
            worst = std::max(worst, ((x - t.x[i]) * ey - (y - t.y[i]) * ex) / length);
        }
        return worst;
    };
    QString why;
    const auto profile = ColourProfile::FromIcc(
        IccFromPrimaries({0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}, Transfer::Srgb, 0,
                         QStringLiteral("Display P3")));
    const auto colours = RealColoursOf(profile);
    ASSERT_TRUE(colours);
    for (const bool tagged : {true, false}) {
        const auto bins = ScopeBinsOf(ScopeKind::Chromaticity, ViewOf(photo), tagged ? colours.get() : nullptr);
        ASSERT_EQ(bins.size(), 3u);
        for (const ScopeBin& b : bins) {
            const double x = (b.key[0] + 0.5) * 0.005, y = (b.key[1] + 0.5) * 0.005;
            // Within half a bin's diagonal of the triangle it belongs to, and beyond sRGB's when tagged.
            EXPECT_LT(outside(tagged ? p3 : srgb, x, y), 0.0036) << tagged << " " << x << " " << y;
            if (tagged) {
                EXPECT_GT(outside(srgb, x, y), 0.01) << x << " " << y;
            }
        }
    }
}

// The tool prints the same bins, of a region too, and refuses what it cannot do.
TEST(Scope, TheToolPrintsTheBins) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blocks.png"));
    ASSERT_TRUE(Blocks().save(path));
    for (const char* kind : {"vectorscope", "ycbcr", "waveform", "parade", "histogram", "chromaticity"}) {
        const CliRun run = Cli({"scope", path, "--kind", kind, "--csv", "--size", "3"});
        ASSERT_EQ(run.exitCode, 0) << kind << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), Csv(*ScopeKindFromId(kind), Blocks(), nullptr, 3)) << kind;
    }
    EXPECT_EQ(Cli({"scope", path, "--kind", "histogram", "--csv", "--region", "2,1,2,1"}).out.toStdString(),
              Csv(ScopeKind::Histogram, Blocks().copy(2, 1, 2, 1)));
    for (const QStringList& bad : {QStringList{"scope", path, "--kind", "sideways", "--csv"},
                                   QStringList{"scope", path, "--kind", "waveform"},
                                   QStringList{"scope", path, "--kind", "waveform", "--csv", "--size", "0"},
                                   QStringList{"scope", path, "--kind", "waveform", "--csv", "--region", "3,1,5,5"},
                                   QStringList{"scope", path, "--kind", "waveform", "--csv", "-o", dir.filePath("w.png")},
                                   QStringList{"scope", path, "--kind", "waveform", "--csv", "--double"},
                                   QStringList{"mask", path, "--kind", "sideways", "--within", "0,0,9,9", "-o", dir.filePath("m.png")},
                                   QStringList{"mask", path, "--kind", "vectorscope", "-o", dir.filePath("m.png")},
                                   QStringList{"mask", path, "--kind", "vectorscope", "--within", "0,0,0,9", "-o", dir.filePath("m.png")},
                                   QStringList{"mask", path, "--cell", "0", "--region", "0,0,1,1", "-o", dir.filePath("m.png")}})
        EXPECT_EQ(Cli(bad).exitCode, 2) << bad.join(' ').toStdString();
}
