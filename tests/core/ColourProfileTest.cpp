#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <QFile>

#include <lcms2.h>

#include "ColourProfile.h"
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
