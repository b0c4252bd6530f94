/*
 * Checks which colours of a photo lie outside a gamut target, the outline drawn for that target,
 * and what the command-line tool makes of both, mostly against results reached another way:
 * published matrices, LittleCMS's proofing transforms or fixed figures. The verdict tests mark
 * colours in a ColourSet, get a GamutTarget by name or from ICC bytes, build a GamutVerdict from
 * set, photo profile and target, and then ask about colours of that same set. The outline tests
 * take the line ends of GamutMesh from the view's coordinates back to colour. The tool tests write
 * small PNG files to a temporary folder, call Cli and judge exit codes, printed text or the
 * picture written.
 */
#include <gtest/gtest.h>

#include <bit>
#include <algorithm>
#include <cmath>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <lcms2.h>

#include "CliRun.h"
#include "ColourProfile.h"
#include "GamutMesh.h"
#include "GamutVerdict.h"
#include "IccFiles.h"
#include "ImageView.h"
#include "PhotoFiles.h"

namespace {

// EXPECT is used because ASSERT returns nothing and so cannot stand in a function with a result. A
// file that cannot be opened therefore marks the test as failed and the caller goes on with empty
// bytes.
QByteArray TestIcc(const char* name) {
    QFile file(QStringLiteral(KELVARO_TEST_DATA "/formats/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A colour set of every value 0, step, 2 step, ... 255 of each channel.
ColourSet Cube(int step, std::vector<std::uint32_t>* colours = nullptr) {
    // The set holds one bit per 24-bit colour, 64 to a word: the upper bits of the colour pick the
    // word, the lowest six the bit. Colour 0x000047 is 71, so it is bit 7 of word 1.
    ColourSet set(ColourWords, 0);
    // A channel reaches 255 only if the step divides 255. Step 5 gives 52 levels a channel and
    // 140608 colours, step 17 gives 16 levels and 4096 colours.
    for (int r = 0; r < 256; r += step)
        for (int g = 0; g < 256; g += step)
            for (int b = 0; b < 256; b += step) {
                const std::uint32_t c = std::uint32_t(r << 16 | g << 8 | b);
                set[c >> 6] |= std::uint64_t(1) << (c & 63);
                if (colours)
                    colours->push_back(c);
            }
    return set;
}

// The id is tried as a built-in name first and as a file of the test data after that, so "srgb"
// and "srgb.icc" reach a target by two routes. A refused profile gives a null pointer with the
// reason in the failure, which is why the caller asserts before it dereferences.
std::shared_ptr<const GamutTarget> Target(const char* id) {
    if (auto builtIn = GamutTarget::Named(id))
        return builtIn;
    QString why;
    auto target = GamutTarget::FromIcc(TestIcc(id), QString(), why);
    EXPECT_TRUE(target) << id << ": " << why.toStdString();
    return target;
}

}  // namespace

// A target that holds the photo's gamut finds nothing outside, the colours on
// its edges (every corner of the cube) included.
TEST(Gamut, WhatATargetHoldsIsNeverOutside) {
    const auto p3 = ColourProfile::FromIcc(TestIcc("display-p3.icc"));
    const ColourSet cube = Cube(5);
    // Each target in a row must hold the whole gamut of that row's photo profile. Display P3 is
    // put against itself alone, once by name and once from its file, which makes its outermost
    // colours lie exactly on the target's edge.
    const struct {
        const char* photo;
        std::shared_ptr<const ColourProfile> profile;
        std::vector<const char*> targets;
    } cases[] = {
        {"sRGB numbers", ColourProfile::Untagged(), {"srgb", "display-p3", "adobe-rgb", "rec2020", "srgb.icc", "display-p3.icc"}},
        {"Display P3", p3, {"display-p3", "display-p3.icc"}},
    };
    for (const auto& c : cases)
        for (const char* id : c.targets) {
            const auto target = Target(id);
            ASSERT_TRUE(target);
            const GamutVerdict verdict(cube, c.profile, *target);
            // The count is compared once per target, so a wrong verdict gives one failure with a
            // number instead of thousands of lines.
            int outside = 0;
            // Each set bit is visited once: countr_zero gives the position of the lowest one and
            // word &= word - 1 clears it. With bits 0 and 7 set in word 1, the colours asked about
            // are 64 and 71.
            for (std::size_t w = 0; w < ColourWords; ++w)
                for (std::uint64_t word = cube[w]; word; word &= word - 1)
                    outside += verdict.Outside(Argb(w << 6) + Argb(std::countr_zero(word)));
            EXPECT_EQ(outside, 0) << c.photo << " against " << id;
        }
}

// Display P3's primaries and secondaries lie outside sRGB, each as far as the
// published matrices of both spaces put it (CIEDE2000 of the colour and its
// clipped sRGB, worked out apart from this program), in the tool's figures too.
TEST(Gamut, DisplayP3sCornersAgainstSrgb) {
    // The bytes are kept because they serve twice, for the profile given to the verdict and for
    // the chunk put into the PNG.
    const QByteArray icc = TestIcc("display-p3.icc");
    const struct {
        QRgb colour;
        double deltaE;
    } corners[] = {{0xFFFF0000, 6.8238}, {0xFF00FF00, 5.3255}, {0xFF0000FF, 1.3670},
                   {0xFF00FFFF, 4.7755}, {0xFFFF00FF, 2.9130}, {0xFFFFFF00, 5.3753}};
    ColourSet present(ColourWords, 0);
    std::vector<std::pair<QRgb, int>> bands;
    for (const auto& c : corners) {
        // Alpha is cut off before the colour becomes an index. Without that, 0xFF in the top byte
        // would point far beyond the last word a 24-bit colour can need, 262143.
        const std::uint32_t v = c.colour & 0xFFFFFFu;
        present[v >> 6] |= std::uint64_t(1) << (v & 63);
        bands.push_back({c.colour, 3});
    }
    const auto p3 = ColourProfile::FromIcc(icc);
    const auto srgb = GamutTarget::Named("srgb");
    const GamutVerdict verdict(present, p3, *srgb);
    // The tool's text is compared with figures from the verdict itself, not with the table above:
    // the table is held to 0.01 only, and that could change the second decimal printed. The plain
    // mean of six is also the mean over pixels because the bands are equally large.
    double sum = 0, max = 0;
    for (const auto& c : corners) {
        EXPECT_TRUE(verdict.Outside(c.colour)) << std::hex << c.colour;
        EXPECT_NEAR(verdict.DeltaE(c.colour), c.deltaE, 0.01) << std::hex << c.colour;
        sum += verdict.DeltaE(c.colour);
        max = std::max(max, verdict.DeltaE(c.colour));
    }
    // A PNG of the six in bands (3 x 10 pixels each), P3 by its iCCP chunk.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p3.png"));
    // An iCCP chunk is a name, a NUL that ends it, one byte for the compression method and the
    // deflated profile. "Display P3" has 10 characters, so a length of 11 takes in its NUL, and
    // the '\0' added after it is the method.
    const QByteArray iccp = QByteArray("Display P3", 11) + '\0' + photofiles::Deflated(icc);
    ASSERT_TRUE(photofiles::Write(
        path, photofiles::WithPngChunks(photofiles::Encode(photofiles::Blocks(bands), "png"),
                                        photofiles::PngChunk("iCCP", iccp))));
    const CliRun run = Cli({QStringLiteral("gamut"), path, QStringLiteral("--target"), QStringLiteral("srgb")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Six bands of 3 x 10 pixels make 180, and with all six corners outside the share is 100.00.
    EXPECT_EQ(run.out.toStdString(), QStringLiteral("target,pixels,outside,share_outside,mean_deltaE00,max_deltaE00\n"
                                      "sRGB,180,180,100.00,%1,%2\n")
                           .arg(sum / 6, 0, 'f', 2)
                           .arg(max, 0, 'f', 2)
                           .toStdString());
    // The first band alone, and a region that misses the photo.
    const CliRun red = Cli({QStringLiteral("gamut"), path, QStringLiteral("--target"), QStringLiteral("display-p3"),
                            QStringLiteral("--region"), QStringLiteral("0,0,3,10")});
    EXPECT_EQ(red.out.split('\n').value(1), QStringLiteral("Display P3,30,0,0.00,0.00,0.00"));
    EXPECT_EQ(Cli({QStringLiteral("gamut"), path, QStringLiteral("--target"), QStringLiteral("srgb"),
                   QStringLiteral("--region"), QStringLiteral("10,0,9,10")})
                  .exitCode,
              2);
}

// Adobe RGB's greens and cyans lie outside sRGB: the same colours as the
// published matrices of the two spaces find outside.
TEST(Gamut, AdobeRgbAgainstSrgbAsThePublishedMatricesHaveIt) {
    std::vector<std::uint32_t> colours;
    const ColourSet cube = Cube(5, &colours);
    const auto adobe = ColourProfile::FromIcc(TestIcc("adobe-rgb.icc"));
    const GamutVerdict verdict(cube, adobe, *GamutTarget::Named("srgb"));
    // Linear Adobe RGB to XYZ, then XYZ to linear sRGB. Both matrices are relative to D65, so no
    // chromatic adaptation is needed between them.
    const double toXyz[3][3] = {{0.5767309, 0.1855540, 0.1881852},
                                {0.2973769, 0.6273491, 0.0752741},
                                {0.0270343, 0.0706872, 0.9911085}};
    const double toSrgb[3][3] = {{3.2404542, -1.5371385, -0.4985314},
                                 {-0.9692660, 1.8760108, 0.0415560},
                                 {0.0556434, -0.2040259, 1.0572252}};
    int outside = 0, agree = 0, near = 0;
    for (const std::uint32_t c : colours) {
        double lin[3], xyz[3] = {}, rgb[3] = {};
        // The shift is 16, 8 and 0 for red, green and blue. Adobe RGB's transfer curve is a plain
        // power of 563/256, about 2.2, with no straight part near black.
        for (int k = 0; k < 3; ++k)
            lin[k] = std::pow(double(c >> (16 - 8 * k) & 0xFF) / 255, 563.0 / 256);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                xyz[i] += toXyz[i][k] * lin[k];
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                rgb[i] += toSrgb[i][k] * xyz[k];
        // Where the two sets of matrices' last digits could disagree, either verdict stands.
        double margin = 1;
        // A colour counts as outside if a linear sRGB channel passes 0 or 1 by more than 1/2048,
        // about 0.00049. The margin is the smallest distance of any channel from either of those
        // limits: -0.01 is outside with 0.0095 to spare, while -0.0005 is only 0.00001 past the
        // limit and is skipped below.
        bool out = false;
        for (const double v : rgb) {
            margin = std::min({margin, std::abs(v + 1.0 / 2048), std::abs(v - 1 - 1.0 / 2048)});
            out = out || v < -1.0 / 2048 || v > 1 + 1.0 / 2048;
        }
        if (margin < 1e-4) {
            ++near;
            continue;
        }
        outside += out;
        // Agreement counts both ways, for colours found outside and for those found inside.
        agree += verdict.Outside(c) == out;
    }
    EXPECT_EQ(agree, int(colours.size()) - near);
    // These two bounds keep the comparison from passing with nothing to compare: more than a tenth
    // of the 140608 colours must lie outside, and fewer than a tenth may be skipped as too near
    // the limit.
    EXPECT_GT(outside, int(colours.size()) / 10);
    EXPECT_LT(near, int(colours.size()) / 10);
}

// A printer's CMYK profile: LittleCMS's gamut check decides, as its own
// proofing transform with the check gives it.
TEST(Gamut, APrintersProfileIsJudgedByLittleCmsGamutCheck) {
    // The profile is built in memory, and the text given here is the name the target must report
    // below.
    const QByteArray cmyk = iccfiles::PrinterCmyk(QStringLiteral("Test press"));
    QString why;
    const auto target = GamutTarget::FromIcc(cmyk, QString(), why);
    ASSERT_TRUE(target) << why.toStdString();
    EXPECT_EQ(target->Name(), QStringLiteral("Test press"));
    std::vector<std::uint32_t> colours;
    const ColourSet cube = Cube(17, &colours);
    const GamutVerdict verdict(cube, ColourProfile::Untagged(), *target);
    // The sRGB numbers through LittleCMS's own proofing transform, the alarm
    // a CIELAB no colour has.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // A null white point stands for D50, the white of the ICC connection space.
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE press = cmsOpenProfileFromMem(cmyk.constData(), cmsUInt32Number(cmyk.size()));
    // In 16-bit CIELAB three zeros mean L* 0 with a* and b* at -128, whereas a neutral black has
    // a* and b* at 0x8080. A result of all zeros is therefore the alarm and not a converted
    // colour.
    const cmsUInt16Number alarm[cmsMAXCHANNELS] = {0, 0, 0};
    cmsSetAlarmCodes(alarm);
    // The press is the proofing profile, the one the gamut check is made against, and CIELAB is
    // merely where the result is written. cmsFLAGS_NOOPTIMIZE makes LittleCMS run the steps as
    // they are, so no precalculated table blurs the edge of the gamut.
    cmsHTRANSFORM check = cmsCreateProofingTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_16, press,
                                                     INTENT_RELATIVE_COLORIMETRIC, INTENT_RELATIVE_COLORIMETRIC,
                                                     cmsFLAGS_GAMUTCHECK | cmsFLAGS_NOOPTIMIZE);
    ASSERT_TRUE(check);
    int outside = 0, differ = 0;
    for (const std::uint32_t c : colours) {
        const std::uint8_t rgb[3] = {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)};
        cmsUInt16Number out[3];
        cmsDoTransform(check, rgb, out, 1);
        const bool out_ = out[0] == 0 && out[1] == 0 && out[2] == 0;
        outside += out_;
        differ += verdict.Outside(c) != out_;

    }
    cmsDeleteTransform(check);
    for (cmsHPROFILE p : {srgb, lab, press})
        cmsCloseProfile(p);
    EXPECT_EQ(differ, 0) << outside << " of " << colours.size() << " outside";
    // Of 4096 colours more than 409 and fewer than 3686 must be outside. A check that gave the
    // same answer for nearly all colours would not show that the two agree.
    EXPECT_GT(outside, int(colours.size()) / 10);
    EXPECT_LT(outside, int(colours.size()) * 9 / 10);
}

// What cannot be a target is refused with why, and the tool says so.
TEST(Gamut, WhatCannotBeATargetIsRefused) {
    QString why;
    EXPECT_FALSE(GamutTarget::FromIcc(QByteArray("not a profile"), QString(), why));
    EXPECT_FALSE(why.isEmpty());
    // This one is a well-formed profile, so here it is the kind of profile that is refused and not
    // bytes that cannot be read.
    EXPECT_FALSE(GamutTarget::FromIcc(iccfiles::Grey(2.2, QStringLiteral("Grey")), QString(), why));
    // A name has to match whole: beginning with "srgb" is not enough.
    EXPECT_FALSE(GamutTarget::Named("srgb2"));
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("a.png"));
    // The photo is a good one, which leaves the target as the reason for exit code 2 in the runs
    // below.
    ASSERT_TRUE(photofiles::Write(photo, photofiles::Encode(photofiles::Blocks({{0xFF102030, 4}}), "png")));
    // An unusable target is a bad argument, named with the targets there are.
    const QString grey = dir.filePath(QStringLiteral("grey.icc"));
    const QString notAProfile = dir.filePath(QStringLiteral("notes.icc"));
    ASSERT_TRUE(photofiles::Write(grey, iccfiles::Grey(2.2, QStringLiteral("Grey"))));
    ASSERT_TRUE(photofiles::Write(notAProfile, QByteArray("not a profile")));
    // Four unusable targets, a missing file, a grey profile, a file that is no profile and a word
    // that is no known name, each go through three commands, which makes 12 runs.
    for (const QString& target : {dir.filePath("none.icc"), grey, notAProfile, QStringLiteral("no-such")})
        for (const char* command : {"gamut", "render", "mask"}) {
            // The three commands take the target under different options. render and mask also get
            // an output file below, while gamut prints its result.
            const QString option = QLatin1String(command) == QLatin1String("gamut")   ? QStringLiteral("--target")
                                   : QLatin1String(command) == QLatin1String("render") ? QStringLiteral("--gamut")
                                                                                       : QStringLiteral("--outside");
            QStringList args = {QLatin1String(command), photo, option, target};
            if (QLatin1String(command) == QLatin1String("render") || QLatin1String(command) == QLatin1String("mask"))
                args << QStringLiteral("-o") << dir.filePath(QStringLiteral("out.png"));
            const CliRun run = Cli(args);
            EXPECT_EQ(run.exitCode, 2) << command << " " << target.toStdString() << ": " << run.err.toStdString();
            // The message has to repeat the target as it was given, and "display-p3" stands here
            // for the list of names that would have worked.
            EXPECT_TRUE(run.err.contains(target) && run.err.contains(QStringLiteral("display-p3")))
                << run.err.toStdString();
        }
    EXPECT_EQ(Cli({QStringLiteral("gamut"), photo}).exitCode, 2);
}

// mask --outside: white where the pixel lies outside the target, black elsewhere.
TEST(Gamut, TheMaskOfWhatLiesOutside) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p3.png"));
    const QByteArray icc = TestIcc("display-p3.icc");
    const QByteArray iccp = QByteArray("Display P3", 11) + '\0' + photofiles::Deflated(icc);
    // P3's red (outside sRGB), then a mid grey (inside).
    ASSERT_TRUE(photofiles::Write(
        path, photofiles::WithPngChunks(
                  photofiles::Encode(photofiles::Blocks({{0xFFFF0000, 2}, {0xFF808080, 3}}), "png"),
                  photofiles::PngChunk("iCCP", iccp))));
    const QString mask = dir.filePath(QStringLiteral("mask.png"));
    const CliRun run = Cli({QStringLiteral("mask"), path, QStringLiteral("--outside"), QStringLiteral("srgb"),
                            QStringLiteral("-o"), mask});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage out(mask);
    // The size must hold before pixels are read, since asking a QImage for a pixel outside it is
    // an error. Bands of 2 and 3 columns give 5 x 10.
    ASSERT_EQ(out.size(), QSize(5, 10));
    // One row is enough, as the bands run the full height: columns 0 and 1 are the red, 2 to 4 the
    // grey.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(qGray(out.pixel(x, 4)), x < 2 ? 255 : 0) << x;
}

// The outline lies on the surface of the target's cube: each end, taken back
// from the view's place to CIELAB and through sRGB's published matrix, is an
// sRGB colour with a channel at 0 or 1; it reaches the corners; RGB and HSV
// draw none.
TEST(Gamut, TheOutlineLiesOnTheTargetsSurface) {
    const auto srgb = GamutTarget::Named("srgb");
    const std::vector<LineSet> mesh = GamutMesh(*srgb, ColorSpace::Lab);
    ASSERT_EQ(mesh.size(), 1u);
    // The checks in the loop would pass on an empty mesh, so a good number of ends is required
    // first.
    ASSERT_GT(mesh[0].Ends.size(), 1000u);
    double lowest = 1e9, highest = -1e9;
    for (const Vec3f& end : mesh[0].Ends) {
        // x = a*, y = 128 - 2.56 L*, z = b*
        const double L = (128 - end.Y) / 2.56, a = end.X, b = end.Z;
        // The inverse of CIELAB's curve, a cube above 6/29 and a straight line below. For L* = 0,
        // fy is 16/116 = 4/29, which the line turns into exactly 0.
        auto f = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
        const double fy = (L + 16) / 116;
        const double X = 0.95047 * f(fy + a / 500), Y = f(fy), Z = 1.08883 * f(fy - b / 200);
        // The channels stay linear. The transfer curve leaves 0 and 1 where they are, so a face of
        // the cube can be told without it.
        const double rgb[3] = {3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z,
                               -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z,
                               0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z};
        // A point is on the surface if at least one channel is at 0 or 1, so the smallest distance
        // counts. Linear (0.4, 0.9996, 0.2) gives 0.0004 and passes; (0.4, 0.5, 0.2) is inside the
        // cube, gives 0.2 and fails.
        double nearestFace = 1;
        for (const double v : rgb) {
            EXPECT_GT(v, -1e-3);
            EXPECT_LT(v, 1 + 1e-3);
            nearestFace = std::min({nearestFace, std::abs(v), std::abs(v - 1)});
        }
        EXPECT_LT(nearestFace, 1e-3) << end.X << " " << end.Y << " " << end.Z;
        lowest = std::min(lowest, L);
        highest = std::max(highest, L);
    }
    // L* 0 and 100 are the black and white corners, so the outline must span the whole height of
    // the target.
    EXPECT_NEAR(lowest, 0, 1e-3);
    EXPECT_NEAR(highest, 100, 1e-3);
    EXPECT_FALSE(GamutMesh(*srgb, ColorSpace::Oklab).empty());
    EXPECT_TRUE(GamutMesh(*srgb, ColorSpace::Rgb).empty());
    EXPECT_TRUE(GamutMesh(*srgb, ColorSpace::Hsv).empty());
}

// A printer's outline lies on the surface it reaches as LittleCMS's own
// gamut check (a proofing transform from CIELAB) has it: a little less
// chroma than each end's is printable, a little more is not.
TEST(Gamut, APrintersOutlineIsWhatItReaches) {
    const QByteArray icc = iccfiles::PrinterCmyk(QStringLiteral("Press"));
    QString why;
    const auto press = GamutTarget::FromIcc(icc, QString(), why);
    ASSERT_TRUE(press) << why.toStdString();
    const std::vector<LineSet> mesh = GamutMesh(*press, ColorSpace::Lab);
    ASSERT_EQ(mesh.size(), 1u);
    ASSERT_GT(mesh[0].Ends.size(), 1000u);
    // The test works in a LittleCMS context of its own, so the alarm codes set here do not change
    // those of the default context.
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    const cmsUInt16Number alarm[cmsMAXCHANNELS] = {0, 0, 0};
    cmsSetAlarmCodesTHR(context, alarm);
    cmsHPROFILE printer = cmsOpenProfileFromMemTHR(context, icc.constData(), cmsUInt32Number(icc.size()));
    cmsHPROFILE lab = cmsCreateLab4ProfileTHR(context, nullptr);
    // The input is CIELAB in doubles, so the check can be asked about any point near the surface
    // without rounding it to a device's 8-bit values first.
    cmsHTRANSFORM check = cmsCreateProofingTransformTHR(context, lab, TYPE_Lab_DBL, lab, TYPE_Lab_16, printer,
                                                        INTENT_RELATIVE_COLORIMETRIC, INTENT_RELATIVE_COLORIMETRIC,
                                                        cmsFLAGS_GAMUTCHECK | cmsFLAGS_NOOPTIMIZE);
    ASSERT_TRUE(check);
    // CIELAB D65 as the view places it, to CIELAB D50 through Bradford's adaptation; then the check.
    auto printable = [&](double L, double a, double b) {
        auto f = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
        const double fy = (L + 16) / 116;
        const double X = 0.95047 * f(fy + a / 500), Y = f(fy), Z = 1.08883 * f(fy - b / 200);
        // The matrix carries the D65 white (0.95047, 1, 1.08883) to about (0.964, 1.000, 0.825),
        // the D50 white that cmsXYZ2Lab is given below.
        const cmsCIEXYZ xyz{1.0478112 * X + 0.0228866 * Y - 0.0501270 * Z, 0.0295424 * X + 0.9904844 * Y - 0.0170491 * Z,
                            -0.0092345 * X + 0.0150436 * Y + 0.7521316 * Z};
        cmsCIELab c;
        cmsXYZ2Lab(cmsD50_XYZ(), &c, &xyz);
        cmsUInt16Number verdict[3];
        cmsDoTransform(check, &c, verdict, 1);
        // The alarm is three zeros, so a single word other than zero means the colour was
        // converted and the press can print it.
        return (verdict[0] | verdict[1] | verdict[2]) != 0;
    };
    int tested = 0;
    for (const Vec3f& end : mesh[0].Ends) {
        const double L = (128 - end.Y) / 2.56, chroma = std::hypot(end.X, end.Z);
        // Near the grey axis a step of 1 in chroma runs along the surface more than through it, as
        // at white and black, and for a chroma below 1 the factor for less would turn negative.
        if (chroma < 5)
            continue;
        ++tested;
        // Scaling a* and b* by one factor changes chroma but keeps hue and lightness. An end at
        // chroma 20 is tried at 19 (factor 0.95) and at 21 (factor 1.05).
        const double less = (chroma - 1) / chroma, more = (chroma + 1) / chroma;
        EXPECT_TRUE(printable(L, end.X * less, end.Z * less)) << L << " " << end.X << " " << end.Z;
        EXPECT_FALSE(printable(L, end.X * more, end.Z * more)) << L << " " << end.X << " " << end.Z;
    }
    EXPECT_GT(tested, 1000);
    // The context goes last because the transform and both profiles were made in it.
    cmsDeleteTransform(check);
    cmsCloseProfile(lab);
    cmsCloseProfile(printer);
    cmsDeleteContext(context);
}

// render --gamut draws the outline over the shapes, in lab or oklab only.
TEST(Gamut, TheToolDrawsTheOutline) {
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(photofiles::Write(photo, photofiles::Encode(photofiles::Blocks({{0xFF2080C0, 4}, {0xFFC08020, 4}}), "png")));
    const QString with = dir.filePath(QStringLiteral("with.png")), without = dir.filePath(QStringLiteral("without.png"));
    // Both pictures are made with the same arguments, so that apart from the output file they
    // differ by --gamut alone.
    const QStringList common = {QStringLiteral("render"), photo, QStringLiteral("--space"), QStringLiteral("lab"),
                                QStringLiteral("--size"), QStringLiteral("300x200")};
    ASSERT_EQ(Cli(common + QStringList{QStringLiteral("-o"), without}).exitCode, 0);
    const CliRun drawn = Cli(common + QStringList{QStringLiteral("-o"), with, QStringLiteral("--gamut"), QStringLiteral("srgb")});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
    // Counts pixels of exactly the outline's colour, with alpha left out. Pixels where that colour
    // is blended with another are not counted.
    auto outlinePixels = [](const QImage& picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += (picture.pixel(x, y) & 0xFFFFFFu) == 0xE000E0u;
        return count;
    };
    EXPECT_GT(outlinePixels(QImage(with)), 500);
    // The picture without the option shows that nothing else in it has this colour, so the pixels
    // counted above come from the outline.
    EXPECT_EQ(outlinePixels(QImage(without)), 0);
    // The same option without --space lab is refused as a bad argument, even though the target is
    // a good one.
    EXPECT_EQ(Cli({QStringLiteral("render"), photo, QStringLiteral("-o"), with, QStringLiteral("--gamut"),
                   QStringLiteral("srgb")})
                  .exitCode,
              2);
}
