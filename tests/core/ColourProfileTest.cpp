#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <QFile>
#include <QImage>

#include <lcms2.h>

#include "CellLookup.h"
#include "ChromaBeyond.h"
#include "ColorCount.h"
#include "ColourMarks.h"
#include "ColourProfile.h"
#include "Comparison.h"
#include "IccFiles.h"
#include "QtPrinters.h"

namespace {

QByteArray Profile(const char* name) {
    QFile f(QStringLiteral(KELVARO_TEST_DATA "/formats/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Saved(cmsHPROFILE p) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

}  // namespace

// What a profile is and how the windows name it.
TEST(ColourProfile, KindsAndNames) {
    using Kind = ColourProfile::Kind;
    const struct {
        const char* name;
        QByteArray icc;
        Kind kind;
        const char* text;
    } cases[] = {
        {"sRGB made from its primaries", Profile("srgb.icc"), Kind::Srgb, "sRGB"},
        {"LittleCMS's own sRGB", Saved(cmsCreate_sRGBProfile()), Kind::Srgb, "sRGB built-in"},
        {"Display P3", Profile("display-p3.icc"), Kind::Managed, "Display P3"},
        {"Adobe RGB", Profile("adobe-rgb.icc"), Kind::Managed, "Adobe RGB (1998)"},
        {"not a profile", QByteArray(300, 'x'), Kind::Unusable, "profile cannot be read: sRGB assumed"},
        {"a Lab profile", Saved(cmsCreateLab4Profile(nullptr)), Kind::Unusable, "not an RGB profile: sRGB assumed"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.icc.isEmpty()) << c.name;
        const auto profile = ColourProfile::FromIcc(c.icc);
        EXPECT_EQ(profile->kind(), c.kind) << c.name;
        EXPECT_EQ(profile->IsSrgb(), c.kind != Kind::Managed) << c.name;
        EXPECT_TRUE(profile->StatusText().endsWith(QString::fromLatin1(c.text))) << c.name << ": "
                                                                                << profile->StatusText().toStdString();
    }
    EXPECT_EQ(ColourProfile::Untagged()->StatusText(), QStringLiteral("no profile: sRGB assumed"));
    EXPECT_TRUE(ColourProfile::Untagged()->IsSrgb());
}

// The real colours of a profile's numbers, against the published XYZ (D65)
// of the primaries and white of Display P3 and Adobe RGB.
TEST(ColourProfile, RealColoursAreThePublishedOnes) {
    const struct {
        const char* file;
        std::array<double, 9> primaries;  // XYZ of red, green, blue
    } cases[] = {
        {"display-p3.icc", {0.4865709, 0.2289746, 0.0000000, 0.2656677, 0.6917385, 0.0451134, 0.1982173, 0.0792869,
                            1.0439444}},
        {"adobe-rgb.icc", {0.5766690, 0.2973450, 0.0270314, 0.1855582, 0.6273636, 0.0706889, 0.1882286, 0.0752915,
                           0.9913375}},
    };
    for (const auto& c : cases) {
        const auto profile = ColourProfile::FromIcc(Profile(c.file));
        double xyz[3 * 256];
        // (255, 0, b) for every b: red at b = 0, magenta at 255.
        profile->XyzRow(255, 0, xyz);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(xyz[k], c.primaries[k], 2e-3) << c.file << " red " << k;
            EXPECT_NEAR(xyz[3 * 255 + k], c.primaries[k] + c.primaries[6 + k], 2e-3) << c.file << " magenta " << k;
        }
        profile->XyzRow(0, 255, xyz);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(xyz[k], c.primaries[3 + k], 2e-3) << c.file << " green " << k;
        profile->XyzRow(255, 255, xyz);
        const double white[3] = {0.95047, 1.0, 1.08883};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(xyz[3 * 255 + k], white[k], 2e-3) << c.file << " white " << k;
    }
}

// Shown on an sRGB screen a colour inside sRGB keeps its look: a middle
// P3 orange becomes the sRGB numbers of the same colour, alpha kept.
TEST(ColourProfile, PhotosAreShownInSrgb) {
    const auto p3 = ColourProfile::FromIcc(Profile("display-p3.icc"));
    const Argb in[2] = {0x80C08040u, 0xFF808080u};
    Argb out[2] = {};
    p3->ToSrgb({reinterpret_cast<const std::uint8_t*>(in), 2, 1, 8}, reinterpret_cast<std::uint8_t*>(out), 8);
    // P3 (192, 128, 64) is sRGB (203, 124, 47) by the published matrices.
    EXPECT_EQ(out[0] >> 24, 0x80u);
    EXPECT_NEAR(int((out[0] >> 16) & 0xFF), 203, 2);
    EXPECT_NEAR(int((out[0] >> 8) & 0xFF), 124, 2);
    EXPECT_NEAR(int(out[0] & 0xFF), 47, 2);
    EXPECT_EQ(out[1], 0xFF808080u);  // a grey is the same grey
}

namespace {

// The 256 greys, one a pixel.
QImage GreyRamp() {
    QImage ramp(256, 1, QImage::Format_ARGB32);
    for (int v = 0; v < 256; ++v)
        ramp.setPixel(v, 0, qRgb(v, v, v));
    return ramp;
}

PixelView ViewOf(const QImage& image) {
    return {image.constBits(), image.width(), image.height(), image.bytesPerLine()};
}

}  // namespace

// A grey R = G = B of a profile whose white is the connection space's falls
// on the neutral axis, a = b = 0, at its own lightness: Display P3's greys
// (sRGB's white and curve) count exactly as untagged greys do in CIELAB and
// Oklab, Adobe RGB's (another curve) stay in the middle column; colours
// that are not grey keep the profile's numbers.
TEST(ColourProfile, NeutralGreysStayNeutral) {
    const QImage ramp = GreyRamp();
    const auto p3 = ColourProfile::FromIcc(Profile("display-p3.icc"));
    const auto adobe = ColourProfile::FromIcc(Profile("adobe-rgb.icc"));
    const auto table = ColourProfile::FromIcc(iccfiles::AsTable(Profile("adobe-rgb.icc"), QStringLiteral("table")));
    for (const ColorSpace space : {ColorSpace::Lab, ColorSpace::Oklab}) {
        const CellCounts untagged = CountCells(ViewOf(ramp), 50, 0, CellLookup::For(space, 50)->Table());
        const CellCounts tagged = CountCells(ViewOf(ramp), 50, 0, CellLookup::For(space, 50, p3)->Table());
        EXPECT_DOUBLE_EQ(Intersection(untagged, tagged), 100.0) << InfoOf(space).name;
        const auto lookup = CellLookup::For(space, 50, adobe);
        for (int v = 0; v < 256; ++v) {
            const std::uint32_t cell = lookup->CellOf(qRgb(v, v, v));
            EXPECT_EQ(cell / 50 % 50, 25u) << InfoOf(space).name << " " << v;
            EXPECT_EQ(cell % 50, 25u) << InfoOf(space).name << " " << v;
        }
    }
    // A profile kept as a table (a lookup for each colour: slow to fill a
    // lookup with) leaves its greys further off the axis; they too are put on it.
    double xyz[3 * 256];
    for (int v = 1; v < 256; ++v) {
        table->XyzRow(v, v, xyz);
        const double* c = xyz + 3 * v;
        EXPECT_NEAR(c[0] / c[1], 0.95047 / 1.0000001, 1e-12) << v;
        EXPECT_NEAR(c[2] / c[1], 1.08883 / 1.0000001, 1e-12) << v;
    }
    // (200, 100, 50) in Display P3 by its published matrix and sRGB's curve.
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double r = linear(200 / 255.0), g = linear(100 / 255.0), b = linear(50 / 255.0);
    const double expected[3] = {0.4865709 * r + 0.2656677 * g + 0.1982173 * b, 0.2289746 * r + 0.6917385 * g + 0.0792869 * b,
                                0.0000000 * r + 0.0451134 * g + 1.0439444 * b};
    p3->XyzRow(200, 100, xyz);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(xyz[3 * 50 + k], expected[k], 5e-4) << k;
    // Next to a grey, the profile's own numbers, a hair off the axis.
    p3->XyzRow(128, 128, xyz);
    EXPECT_NEAR(xyz[3 * 129 + 1], xyz[3 * 128 + 1], 0.01);
    EXPECT_NE(xyz[3 * 129 + 0] / xyz[3 * 129 + 1], xyz[3 * 128 + 0] / xyz[3 * 128 + 1]);
}

// A grey profile is used: a linear grey places 128 at L* 76.2 (its Y is
// 128 / 255), not at sRGB's 53.6, with a = b = 0, is shown as sRGB's 188
// and counts any other colour as the grey of its luma; a grey of sRGB's
// curve is sRGB.
TEST(ColourProfile, GreyProfilesAreUsed) {
    using Kind = ColourProfile::Kind;
    const auto linear = ColourProfile::FromIcc(iccfiles::Grey(1.0, QStringLiteral("Linear grey")));
    EXPECT_EQ(linear->kind(), Kind::Managed);
    EXPECT_EQ(linear->StatusText(), QStringLiteral("Linear grey"));
    double xyz[3 * 256];
    linear->XyzRow(128, 128, xyz);
    EXPECT_NEAR(xyz[3 * 128 + 1], 128 / 255.0, 1e-4);
    const std::uint32_t cell = CellLookup::For(ColorSpace::Lab, 100, linear)->CellOf(0xFF808080u);
    EXPECT_EQ(cell, (76u * 100 + 50) * 100 + 50) << "L " << cell / 10000;
    EXPECT_EQ(CellLookup::For(ColorSpace::Lab, 100)->CellOf(0xFF808080u) / 10000, 53u);
    // Red's luma is (54 * 255 + 128) / 256 = 54: the grey 54.
    linear->XyzRow(255, 0, xyz);
    double grey[3 * 256];
    linear->XyzRow(54, 54, grey);
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(xyz[k], grey[3 * 54 + k]) << k;
    const Argb in[2] = {0x80808080u, 0xFFFF0000u};
    Argb out[2] = {};
    linear->ToSrgb({reinterpret_cast<const std::uint8_t*>(in), 2, 1, 8}, reinterpret_cast<std::uint8_t*>(out), 8);
    EXPECT_EQ(out[0] >> 24, 0x80u);
    EXPECT_NEAR(int(out[0] & 0xFF), 188, 1);
    EXPECT_EQ(out[0] & 0xFF, (out[0] >> 8) & 0xFF);
    EXPECT_EQ(out[0] & 0xFF, (out[0] >> 16) & 0xFF);
    std::uint8_t shown[3 * 256];
    linear->SrgbRow(54, 54, shown);
    const Argb grey54 = 0xFF000000u | Argb(shown[3 * 54]) * 0x010101u;
    EXPECT_EQ(out[1], grey54) << "red shows as the grey 54 does: " << std::hex << out[1];

    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, std::array<double, 5>{2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}.data());
    cmsHPROFILE srgbGrey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    EXPECT_EQ(ColourProfile::FromIcc(Saved(srgbGrey))->kind(), Kind::Srgb);
}

// A lookup made for a photo holds its colours in the cells the whole lookup
// gives them, through every kind of profile; any other colour asked for is
// placed the same way; marking a cell marks the photo's colours in it and
// nothing the lookup does not hold.
TEST(ColourProfile, APhotosLookupPlacesItsColoursAsTheWholeOne) {
    const std::pair<const char*, std::shared_ptr<const RealColours>> kinds[] = {
        {"sRGB numbers", nullptr},
        {"Adobe RGB", ColourProfile::FromIcc(Profile("adobe-rgb.icc"))},
        {"Display P3", ColourProfile::FromIcc(Profile("display-p3.icc"))},
        {"grey", ColourProfile::FromIcc(iccfiles::Grey(1.8, QStringLiteral("Grey")))},
    };
    std::vector<Argb> pixels, others;
    for (std::uint32_t i = 0; i < 120 * 90; ++i)
        pixels.push_back(0xFF000000u | (i % 7 == 0 ? (i % 256) * 0x010101u : (i * 2654435761u) >> 8));
    for (std::uint32_t i = 0; i < 4000; ++i)
        others.push_back(0xFF000000u | (i * 40503u + 12345u) * 2246822519u >> 8);
    const PixelView view{reinterpret_cast<const std::uint8_t*>(pixels.data()), 120, 90, 120 * 4};
    constexpr int N = 23;
    for (const auto& [name, colours] : kinds)
        for (const ColorSpace space : {ColorSpace::Hsv, ColorSpace::Lab, ColorSpace::Oklab}) {
            const std::string what = std::string(name) + " " + InfoOf(space).name;
            const auto partial = CellLookup::For(space, N, colours, {view});
            ASSERT_TRUE(partial) << what;
            // HSV of sRGB's numbers is made whole at once; the rest hold the photo's colours.
            EXPECT_EQ(partial->Holds() == nullptr, space == ColorSpace::Hsv && !colours) << what;
            std::vector<std::uint32_t> held, asked;
            for (const Argb p : pixels)
                held.push_back(partial->Table()[p & 0xFFFFFFu]);
            for (const Argb c : others)
                asked.push_back(partial->CellOf(c));
            ColourMarks marks;
            const std::int32_t cell = std::int32_t(held.front());
            marks.SetCells({cell}, N, partial->Table(), true, partial->Holds());
            for (std::size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(marks.Has(pixels[i]), held[i] == std::uint32_t(cell)) << what << " pixel " << i;
            std::uint64_t inCell = 0;
            std::vector<bool> seen(std::size_t(1) << 24);
            for (std::size_t i = 0; i < pixels.size(); ++i)
                if (held[i] == std::uint32_t(cell) && !seen[pixels[i] & 0xFFFFFFu]) {
                    seen[pixels[i] & 0xFFFFFFu] = true;
                    ++inCell;
                }
            EXPECT_EQ(marks.Count(), inCell) << what;

            const auto whole = CellLookup::For(space, N, colours);
            ASSERT_FALSE(whole->Holds()) << what;
            for (std::size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(held[i], whole->CellOf(pixels[i])) << what << " " << std::hex << pixels[i];
            for (std::size_t i = 0; i < others.size(); ++i)
                ASSERT_EQ(asked[i], whole->CellOf(others[i])) << what << " " << std::hex << others[i];
        }
}

// A photo in a space wider than Rec. 2020 has colours beyond LCh's and
// Oklch's greatest chroma: counted in the outermost ring, and their pixels
// counted apart. The chroma of each colour worked out from LittleCMS's own
// XYZ, adapted to D65 with Bradford's matrix.
TEST(ColourProfile, ChromaBeyondTheOutermostRing) {
    const QByteArray icc = iccfiles::Wide(QStringLiteral("Wide"));
    const auto profile = ColourProfile::FromIcc(icc);
    const auto colours = RealColoursOf(profile);
    ASSERT_TRUE(colours);

    cmsHPROFILE wide = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
    cmsHTRANSFORM toXyz = cmsCreateTransform(wide, TYPE_RGB_8, xyzProfile, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    const std::uint32_t picked[] = {0x00FF00, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FFFF, 0x808080, 0xB4785A, 0x30C040, 0x20FF20};
    QImage photo(int(std::size(picked)), 12, QImage::Format_ARGB32);
    std::uint64_t expected[2] = {0, 0};
    for (int x = 0; x < photo.width(); ++x) {
        const std::uint32_t c = picked[x];
        const std::uint8_t rgb[3] = {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)};
        cmsCIEXYZ d;
        cmsDoTransform(toXyz, rgb, &d, 1);
        const double X = 0.9555766 * d.X - 0.0230393 * d.Y + 0.0631636 * d.Z;
        const double Y = -0.0282895 * d.X + 1.0099416 * d.Y + 0.0210077 * d.Z;
        const double Z = 0.0122982 * d.X - 0.0204830 * d.Y + 1.3299098 * d.Z;
        auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : t * 841.0 / 108 + 4.0 / 29; };
        const double lab = std::hypot(500 * (f(X / 0.95047) - f(Y)), 200 * (f(Y) - f(Z / 1.08883)));
        const double R = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z, G = -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z,
                     B = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z;
        const double l = std::cbrt(0.4122214708 * R + 0.5363325363 * G + 0.0514459929 * B),
                     m = std::cbrt(0.2119034982 * R + 0.6806995451 * G + 0.1073969566 * B),
                     s = std::cbrt(0.0883024619 * R + 0.2817188376 * G + 0.6299787005 * B);
        const double ok = std::hypot(1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                                     0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s);
        const double share[2] = {lab / 210, ok / 0.47};
        for (int y = 0; y < photo.height(); ++y)
            photo.setPixel(x, y, y <= x ? 0xFF000000u | c : 0xFF808080u);
        for (int k = 0; k < 2; ++k) {
            // Far from the edge, so that the white point's adaptation cannot move it.
            ASSERT_GT(std::abs(share[k] - 1), 0.03) << std::hex << c << " " << k;
            const ColorSpace space = k ? ColorSpace::Oklch : ColorSpace::Lch;
            if (share[k] > 1) {
                expected[k] += std::uint64_t(std::min(x + 1, photo.height()));
                EXPECT_EQ(RealCellOf(space, 0xFF000000u | c, 20, *colours) / 20 % 20, 19) << std::hex << c;
            }
        }
    }
    cmsDeleteTransform(toXyz);
    cmsCloseProfile(xyzProfile);
    cmsCloseProfile(wide);
    ASSERT_GT(expected[0], 0u);
    ASSERT_GT(expected[1], 0u);
    const PixelView view = ViewOf(photo);
    EXPECT_EQ(PixelsBeyondChroma(view, ColorSpace::Lch, colours.get()), expected[0]);
    EXPECT_EQ(PixelsBeyondChroma(view, ColorSpace::Oklch, colours.get()), expected[1]);
    // None in the other spaces, and none among sRGB's numbers.
    EXPECT_EQ(PixelsBeyondChroma(view, ColorSpace::Lab, colours.get()), 0u);
    EXPECT_EQ(PixelsBeyondChroma(view, ColorSpace::Lch, nullptr), 0u);
}
