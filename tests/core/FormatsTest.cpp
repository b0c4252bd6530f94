#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "CellLookup.h"
#include "ColorSpace.h"
#include "DngFiles.h"
#include "Error.h"
#include "FolderImages.h"
#include "IccFiles.h"
#include "JpegFiles.h"
#include "PhotoFiles.h"
#include "PhotoLoader.h"
#include "PhotoReaders.h"
#include "QtPrinters.h"
#include "TiffFiles.h"

namespace {

QString Data(const QString& name) { return QStringLiteral(KELVARO_TEST_DATA "/formats/") + name; }

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A chunk of four big-endian numbers of a hundred-thousandth each.
QByteArray Fixed(std::initializer_list<double> values) {
    QByteArray b;
    for (const double v : values) {
        const auto n = quint32(std::lround(v * 100000));
        b += char(n >> 24), b += char(n >> 16), b += char(n >> 8), b += char(n);
    }
    return b;
}

// A picture of 8 bits a sample, 16-bit ones rounded as the program rounds them.
QImage EightBits(const QImage& image) {
    if (image.depth() <= 32)
        return image.convertToFormat(QImage::Format_ARGB32);
    const QImage wide = image.convertToFormat(QImage::Format_RGBA64);
    QImage out(wide.size(), QImage::Format_ARGB32);
    auto round = [](unsigned v) { return (v * 255 + 32767) / 65535; };
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x) {
            const QRgba64 p = reinterpret_cast<const QRgba64*>(wide.constScanLine(y))[x];
            out.setPixel(x, y, qRgba(int(round(p.red())), int(round(p.green())), int(round(p.blue())), int(round(p.alpha()))));
        }
    return out;
}

// The largest difference of a channel between two pictures of one size.
int MostApart(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

}  // namespace

// Each format opens at its size, upright, with the profile it carries, and
// with the pixels its own library's tool decodes (made once by
// scripts/make-fixtures.sh); deeper samples within the difference of two
// roundings.
TEST(Formats, EachOpensAsItsOwnToolDecodesIt) {
    const QImage source = QImage(Data("source.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(source.size(), QSize(64, 48));
    const struct {
        const char* file;
        const char* format;
        int width, height, bits, orientation;
        const char* profile;
        int apart;      // from the tool's decoding
        bool lossless;  // then also exactly the source
    } cases[] = {
        {"lossless.heic", "HEIF", 64, 48, 8, 1, "no profile: sRGB assumed", 0, false},
        {"lossy.heic", "HEIF", 64, 48, 8, 1, "no profile: sRGB assumed", 0, false},
        {"ten-bit.heic", "HEIF", 64, 48, 10, 1, "no profile: sRGB assumed", 1, false},
        {"lossless.avif", "AVIF", 64, 48, 8, 1, "sRGB", 0, true},
        {"p3-nclx.avif", "AVIF", 64, 48, 8, 1, "Display P3", 0, true},
        {"adobe-icc.avif", "AVIF", 64, 48, 8, 1, "Adobe RGB (1998)", 0, true},
        {"lossy.avif", "AVIF", 64, 48, 8, 1, "sRGB", 0, false},
        {"ten-bit.avif", "AVIF", 64, 48, 10, 1, "sRGB", 0, false},
        {"twelve-bit.avif", "AVIF", 64, 48, 12, 1, "sRGB", 0, false},
        {"lossless.jxl", "JPEG XL", 64, 48, 8, 1, "sRGB", 0, true},
        {"sixteen-bit.jxl", "JPEG XL", 64, 48, 16, 1, "sRGB", 1, false},
        {"oriented.jxl", "JPEG XL", 48, 64, 8, 6, "sRGB", 0, false},
    };
    for (const auto& c : cases) {
        const Photo photo = DecodePhoto(Data(c.file));
        const PhotoInfo& info = photo.info;
        EXPECT_EQ(info.format, QString::fromLatin1(c.format)) << c.file;
        EXPECT_EQ(photo.pixels.size(), QSize(c.width, c.height)) << c.file;
        EXPECT_EQ(info.bitDepth, c.bits) << c.file;
        EXPECT_EQ(info.orientation, c.orientation) << c.file;
        EXPECT_EQ(info.profile->StatusText(), QString::fromLatin1(c.profile)) << c.file;
        const QImage reference = EightBits(QImage(Data(QString::fromLatin1(c.file) + ".png")));
        ASSERT_EQ(reference.size(), photo.pixels.size()) << c.file;
        EXPECT_LE(MostApart(photo.pixels, reference), c.apart) << c.file;
        if (c.lossless) {
            EXPECT_EQ(MostApart(photo.pixels, source), 0) << c.file;
        }
    }
}

// Samples of 16 bits are rounded to 8, (v * 255 + 32767) / 65535, not cut:
// 385 and 386 give 1 and 2 (cutting gives 1 and 1), in PNG and TIFF alike.
TEST(Formats, SixteenBitSamplesAreRounded) {
    const QImage wide(Data("source16.png"));
    ASSERT_EQ(wide.depth(), 64);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && wide.save(&buffer, "tiff"));
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("source16.png"), Bytes(Data("source16.png"))},
                                      std::pair{QStringLiteral("source16.tif"), tiff}}) {
        const Photo photo = DecodePhotoData(name, bytes);
        EXPECT_EQ(photo.info.bitDepth, 16) << name.toStdString();
        EXPECT_EQ(MostApart(photo.pixels, EightBits(wide)), 0) << name.toStdString();
        EXPECT_EQ(photo.pixels.pixel(6 * 8, 0), qRgb(1, 2, 254)) << name.toStdString();
        EXPECT_EQ(photo.pixels.pixel(7 * 8, 0), qRgb(127, 0, 156)) << name.toStdString();
    }
}

// A camera RAW file is developed with the camera's white balance into sRGB:
// a DNG the test writes itself, a grey and a red mosaic, turned as its
// orientation says.
TEST(Formats, CameraRawIsDeveloped) {
    const QByteArray grey = dngfiles::Make(64, 48, [](int, int) { return std::uint16_t(20000); }, 6);
    const Photo photo = DecodePhotoData(QStringLiteral("grey.dng"), grey);
    EXPECT_EQ(photo.info.format, QStringLiteral("camera RAW (DNG)"));
    EXPECT_EQ(photo.info.orientation, 6);
    EXPECT_EQ(photo.info.bitDepth, 16);
    EXPECT_EQ(photo.info.profile->StatusText(), QStringLiteral("sRGB"));
    ASSERT_EQ(photo.pixels.size(), QSize(48, 64));
    // 20000 of 65535 is 0.305 in linear light, 152 in sRGB; neutral.
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 48; x += 5) {
            const QRgb p = photo.pixels.pixel(x, y);
            EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && std::abs(qRed(p) - 152) <= 2)
                << std::hex << p;
        }
    const Photo red = DecodePhotoData(QStringLiteral("red.dng"), dngfiles::Make(64, 48, [](int x, int y) {
                                          return std::uint16_t(x % 2 == 0 && y % 2 == 0 ? 40000 : 2000);
                                      }));
    const QRgb middle = red.pixels.pixel(32, 24);
    EXPECT_GT(qRed(middle), qGreen(middle) + 100);
    EXPECT_EQ(qGreen(middle), qBlue(middle));
}

// Truncated files of each new format are a clear error naming the file;
// damaged ones load or are refused, never worse.
TEST(Formats, DamagedFilesAreRefusedByName) {
    struct Case {
        QString name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    for (const char* file : {"lossy.heic", "ten-bit.heic", "lossless.avif", "p3-nclx.avif", "lossless.jxl",
                             "sixteen-bit.jxl", "oriented.jxl"})
        cases.push_back({QString::fromLatin1(file), Bytes(Data(file))});
    cases.push_back({QStringLiteral("grey.dng"), dngfiles::Make(64, 48, [](int, int) { return std::uint16_t(9000); })});
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name.toStdString();
        for (const qsizetype keep : {c.bytes.size() / 2, c.bytes.size() / 4, qsizetype(12)}) {
            try {
                DecodePhotoData(QStringLiteral("cut-") + c.name, c.bytes.left(keep));
                ADD_FAILURE() << c.name.toStdString() << " cut at " << keep << " loaded";
            } catch (const KelvaroError& e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot load \"cut-") + c.name + "\": ")) << e.what();
            }
        }
        unsigned state = 12345;
        for (int round = 0; round < 40; ++round) {
            QByteArray damaged = c.bytes;
            for (int k = 0; k < 4; ++k) {
                state = state * 1103515245u + 12345u;
                damaged[qsizetype(state % unsigned(damaged.size()))] ^= char(1 + (state >> 16) % 255);
            }
            try {
                const Photo photo = DecodePhotoData(c.name, damaged);
                EXPECT_FALSE(photo.pixels.isNull());
            } catch (const KelvaroError& e) {
                EXPECT_TRUE(e.message().contains(c.name)) << e.what();
            }
        }
    }
}

// A PNG's colours come from its chunks: iCCP before sRGB before gAMA with
// cHRM, whatever their order; an iCCP that cannot be used is named so, one
// that inflates past the largest profile taken (16 MiB: here 64 MiB of zeros
// in 64 KiB) is refused as it inflates.
TEST(Formats, PngChunksNameTheColours) {
    using Kind = ColourProfile::Kind;
    const QByteArray png = photofiles::Encode(photofiles::Noise(8, 6), "png");
    const QByteArray adobe = Bytes(Data("adobe-rgb.icc"));
    ASSERT_FALSE(adobe.isEmpty());
    auto iccp = [](const QByteArray& stream) { return photofiles::PngChunk("iCCP", QByteArray("icc\0\0", 5) + stream); };
    const QByteArray srgb = photofiles::PngChunk("sRGB", QByteArray(1, '\0'));
    // Display P3's primaries and D65, gamma 1/2.2: white first in the file.
    const QByteArray gamma = photofiles::PngChunk("gAMA", Fixed({1 / 2.2}));
    const QByteArray chrm = photofiles::PngChunk("cHRM", Fixed({0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}));
    const QByteArray zeros = photofiles::Deflated(QByteArray(1 << 20, '\0'), 64);
    ASSERT_LT(zeros.size(), 100000);
    const struct {
        const char* name;
        QByteArray chunks;
        Kind kind;
        const char* text;
        bool p3Red;  // red is Display P3's, XYZ (D65) 0.4866, 0.2290, 0
    } cases[] = {
        {"none", {}, Kind::Untagged, "no profile: sRGB assumed", false},
        {"sRGB", srgb, Kind::Srgb, "sRGB", false},
        {"gAMA and cHRM", chrm + gamma, Kind::Managed, "PNG gamma and chromaticities", true},
        {"gAMA alone", gamma, Kind::Untagged, "no profile: sRGB assumed", false},
        {"cHRM alone", chrm, Kind::Untagged, "no profile: sRGB assumed", false},
        {"sRGB over gAMA and cHRM", gamma + chrm + srgb, Kind::Srgb, "sRGB", false},
        {"iCCP over the others", srgb + gamma + chrm + iccp(photofiles::Deflated(adobe)), Kind::Managed,
         "Adobe RGB (1998)", false},
        {"iCCP of no profile", srgb + iccp(photofiles::Deflated(QByteArray(300, 'x'))), Kind::Unusable,
         "profile cannot be read: sRGB assumed", false},
        {"iCCP of a damaged stream", srgb + iccp(photofiles::Deflated(adobe).left(200)), Kind::Unusable,
         "profile cannot be read: sRGB assumed", false},
        {"iCCP inflating to 64 MiB", srgb + iccp(zeros), Kind::Unusable, "profile too large: sRGB assumed", false},
    };
    for (const auto& c : cases) {
        const Photo photo = DecodePhotoData(QStringLiteral("chunks.png"), photofiles::WithPngChunks(png, c.chunks));
        EXPECT_EQ(photo.pixels.size(), QSize(8, 6)) << c.name;
        EXPECT_EQ(photo.info.profile->kind(), c.kind) << c.name;
        EXPECT_EQ(photo.info.profile->StatusText(), QString::fromLatin1(c.text)) << c.name;
        if (c.p3Red) {
            double xyz[3 * 256];
            photo.info.profile->XyzRow(255, 0, xyz);
            EXPECT_NEAR(xyz[0], 0.4865709, 2e-3) << c.name;
            EXPECT_NEAR(xyz[1], 0.2289746, 2e-3) << c.name;
            EXPECT_NEAR(xyz[2], 0.0, 2e-3) << c.name;
            // Grey 128 by the gamma: Y = (128 / 255)^2.2.
            photo.info.profile->XyzRow(128, 128, xyz);
            EXPECT_NEAR(xyz[3 * 128 + 1], std::pow(128 / 255.0, 2.2), 2e-3) << c.name;
        }
    }
}

// Every TIFF, whatever its samples, layout and compression (a palette one
// decoded by Qt's reader too), and every WebP reads the profile it carries
// with LittleCMS: one Qt cannot parse (a table) is used all the same, a
// damaged one is named so.
TEST(Formats, TiffAndWebpReadTheirOwnProfiles) {
    using Kind = ColourProfile::Kind;
    using Alpha = tifffiles::Encoding::Alpha;
    const QByteArray adobe = Bytes(Data("adobe-rgb.icc")), p3 = Bytes(Data("display-p3.icc"));
    ASSERT_FALSE(adobe.isEmpty() || p3.isEmpty());
    const struct {
        QByteArray icc;
        Kind kind;
        const char* text;
    } profiles[] = {
        {{}, Kind::Untagged, "no profile: sRGB assumed"},
        {adobe, Kind::Managed, "Adobe RGB (1998)"},
        {p3, Kind::Managed, "Display P3"},
        {iccfiles::AsTable(adobe, QStringLiteral("Adobe RGB (1998) as a table")), Kind::Managed,
         "Adobe RGB (1998) as a table"},
        {QByteArray(400, char(0x5A)), Kind::Unusable, "profile cannot be read: sRGB assumed"},
    };
    const int w = 21, h = 13;
    auto samples = [](int x, int y) -> std::array<quint16, 4> {
        return {quint16(x * 12), quint16(y * 19), quint16((x + y) * 7), 255};
    };
    const struct {
        const char* name;
        tifffiles::Encoding encoding;
    } tiffs[] = {
        {"8-bit RGB", {8}},
        {"8-bit RGBA", {8, false, false, Alpha::Unassociated}},
        {"16-bit RGB", {16}},
        {"16-bit RGBA", {16, false, false, Alpha::Associated}},
        {"grey, LZW", {8, true, false, Alpha::None, false, false, 5}},
        {"planar, PackBits", {8, false, false, Alpha::None, true, false, 32773}},
        {"tiled, Deflate", {16, false, false, Alpha::Unassociated, false, true, 8}},
        {"palette", {8, false, true}},
    };
    const QByteArray webp = photofiles::Encode(photofiles::Noise(w, h), "webp", 100);
    ASSERT_FALSE(webp.isEmpty());
    for (const auto& p : profiles) {
        for (const auto& t : tiffs) {
            tifffiles::Encoding e = t.encoding;
            e.icc = p.icc;
            const Photo photo = DecodePhotoData(QStringLiteral("photo.tif"), tifffiles::Encode(w, h, e, samples));
            EXPECT_EQ(photo.pixels.size(), QSize(w, h)) << t.name;
            EXPECT_EQ(photo.info.profile->kind(), p.kind) << t.name << ", " << p.text;
            EXPECT_EQ(photo.info.profile->StatusText(), QString::fromLatin1(p.text)) << t.name;
        }
        const QByteArray file = p.icc.isEmpty() ? webp : photofiles::WebpWithIcc(webp, w, h, p.icc);
        const Photo photo = DecodePhotoData(QStringLiteral("photo.webp"), file);
        EXPECT_EQ(photo.pixels.size(), QSize(w, h));
        EXPECT_EQ(photo.info.profile->kind(), p.kind) << "WebP, " << p.text;
        EXPECT_EQ(photo.info.profile->StatusText(), QString::fromLatin1(p.text)) << "WebP";
    }
}

// Grey photos use their grey profiles: a grey JPEG and a grey PNG carrying
// a linear grey place their 128 at L* 76 (its Y is 128 / 255), where sRGB's
// curve would put it at 53.6; a grey JPEG XL, whose decoder always gives a
// grey profile, is sRGB's grey, with the pixels its own tool decodes.
TEST(Formats, GreyPhotosUseTheirGreyProfiles) {
    const QByteArray linear = iccfiles::Grey(1.0, QStringLiteral("Linear grey"));
    QImage flat(16, 8, QImage::Format_Grayscale8);
    flat.fill(128);
    jpegfiles::Encoding grey{jpegfiles::Colours::Grey, 1, 1, false, 0, 95, linear};
    const QByteArray png = photofiles::WithPngChunks(photofiles::Encode(flat, "png"),
                                                     photofiles::PngChunk("iCCP", QByteArray("grey\0\0", 6) + photofiles::Deflated(linear)));
    for (const auto& [name, bytes] : {std::pair{"grey.jpg", jpegfiles::Encode(flat, grey)}, std::pair{"grey.png", png}}) {
        const Photo photo = DecodePhotoData(QString::fromLatin1(name), bytes);
        EXPECT_EQ(photo.info.profile->kind(), ColourProfile::Kind::Managed) << name;
        EXPECT_EQ(photo.info.profile->StatusText(), QStringLiteral("Linear grey")) << name;
        ASSERT_EQ(photo.pixels.pixel(5, 5), 0xFF808080u) << name;
        const std::uint32_t cell = CellLookup::For(ColorSpace::Lab, 100, photo.info.profile)->CellOf(0xFF808080u);
        EXPECT_EQ(cell, (76u * 100 + 50) * 100 + 50) << name << ": L " << cell / 10000;
    }
    const Photo jxl = DecodePhoto(Data("grey.jxl"));
    EXPECT_EQ(jxl.info.profile->kind(), ColourProfile::Kind::Srgb) << jxl.info.profile->StatusText().toStdString();
    EXPECT_EQ(MostApart(jxl.pixels, EightBits(QImage(Data("grey.jxl.png")))), 0);
    EXPECT_EQ(MostApart(jxl.pixels, QImage(Data("source.png")).convertToFormat(QImage::Format_Grayscale8)
                                        .convertToFormat(QImage::Format_ARGB32)),
              0);
}

// A HEIF or AVIF file is turned and mirrored as its own boxes say (irot,
// imir), and the orientation given is the one applied: the pixels are the
// source's turned by it as every reader turns by EXIF, and those its
// library's tool decodes. An EXIF orientation alone is a record, not applied.
TEST(Formats, HeifOrientationIsTheOneApplied) {
    const QImage source = QImage(Data("source.png")).convertToFormat(QImage::Format_ARGB32);
    const struct {
        const char* file;
        int orientation;
    } cases[] = {
        {"irot-1.avif", 8},        // a quarter turn anticlockwise
        {"imir-0.avif", 4},        // top and bottom exchanged
        {"imir-1.avif", 2},        // left and right exchanged
        {"irot-1-imir-0.avif", 5}, // the turn, then top and bottom
        {"exif-6.avif", 6},        // EXIF 6, turned by avifenc's irot
        {"exif-6.heic", 1},        // EXIF 6 kept as a record only
    };
    for (const auto& c : cases) {
        const Photo photo = DecodePhoto(Data(c.file));
        EXPECT_EQ(photo.info.orientation, c.orientation) << c.file;
        const QImage reference = EightBits(QImage(Data(QString::fromLatin1(c.file) + ".png")));
        ASSERT_EQ(photo.pixels.size(), reference.size()) << c.file;
        EXPECT_EQ(MostApart(photo.pixels, reference), 0) << c.file;
        if (QString::fromLatin1(c.file).endsWith(".avif")) {
            // The lossless source placed by the orientation given.
            const bool turned = c.orientation >= 5;
            QImage placed(turned ? source.height() : source.width(), turned ? source.width() : source.height(),
                          QImage::Format_ARGB32);
            for (int y = 0; y < source.height(); ++y)
                PlaceRow(reinterpret_cast<const Argb*>(source.constScanLine(y)), y, source.width(), source.height(),
                         c.orientation, placed.bits(), placed.bytesPerLine());
            EXPECT_EQ(MostApart(photo.pixels, placed), 0) << c.file;
        }
    }
}

// The same camera RAW bytes open under every ending LibRaw reads, ".raw"
// (Panasonic's, Leica's) among them, in any letter case, and each is a photo
// when every format is browsed.
TEST(Formats, EveryRawEndingOpens) {
    const QByteArray dng = dngfiles::Make(64, 48, [](int, int) { return std::uint16_t(20000); });
    ASSERT_TRUE(RawEndings.contains(QStringLiteral(".RAW")));
    for (const QString& ending : RawEndings)
        for (const QString& name : {QStringLiteral("photo") + ending, QStringLiteral("photo") + ending.toLower()}) {
            const Photo photo = DecodePhotoData(name, dng);
            EXPECT_EQ(photo.info.format, QStringLiteral("camera RAW (%1)").arg(ending.mid(1))) << name.toStdString();
            EXPECT_EQ(photo.pixels.size(), QSize(64, 48)) << name.toStdString();
            EXPECT_TRUE(IsListedPhotoName(name, PhotoNames::Every)) << name.toStdString();
            EXPECT_FALSE(IsListedPhotoName(name)) << name.toStdString();
        }
}

// Each transfer code of an nclx box by its name; only PQ and HLG are high
// dynamic range (refused, sRGB assumed), every other curve is used: a grey
// of 128 has the lightness Y its curve gives (BT.709 primaries and white).
TEST(Formats, TransferCurvesAreNamed) {
    using Kind = ColourProfile::Kind;
    const std::array<double, 8> bt709 = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
    const double v = 128 / 255.0;
    const double bt709Y = std::pow((v + 0.099) / 1.099, 1 / 0.45);
    const struct {
        int code;
        const char* text;
        double y;  // of the grey 128; 0 where refused
    } cases[] = {
        {1, "BT.709, BT.709 curve", bt709Y},
        {2, "sRGB", std::pow((v + 0.055) / 1.055, 2.4)},
        {4, "BT.709, BT.470 M (gamma 2.2) curve", std::pow(v, 2.2)},
        {5, "BT.709, BT.470 BG (gamma 2.8) curve", std::pow(v, 2.8)},
        {6, "BT.709, BT.601 curve", bt709Y},
        {7, "BT.709, SMPTE 240M curve", std::pow((v + 0.1115) / 1.1115, 1 / 0.45)},
        {8, "BT.709, linear curve", v},
        {9, "BT.709, log (100:1) curve", std::pow(10.0, 2 * (v - 1))},
        {10, "BT.709, log (316:1) curve", std::pow(10.0, 2.5 * (v - 1))},
        {11, "BT.709, IEC 61966-2-4 curve", bt709Y},
        {12, "BT.709, BT.1361 curve", bt709Y},
        {13, "sRGB", std::pow((v + 0.055) / 1.055, 2.4)},
        {14, "BT.709, BT.2020 10-bit curve", bt709Y},
        {15, "BT.709, BT.2020 12-bit curve", bt709Y},
        {16, "\"PQ (SMPTE ST 2084) curve\": a high dynamic range curve: sRGB assumed", 0},
        {17, "BT.709, SMPTE ST 428 (gamma 2.6) curve", std::pow(v, 2.6)},
        {18, "\"HLG (ARIB STD-B67) curve\": a high dynamic range curve: sRGB assumed", 0},
        {0, "\"transfer 0\": an unknown curve: sRGB assumed", 0},
        {3, "\"transfer 3\": an unknown curve: sRGB assumed", 0},
        {19, "\"transfer 19\": an unknown curve: sRGB assumed", 0},
    };
    for (const auto& c : cases) {
        const auto profile = ProfileOfCicp(1, c.code, bt709);
        EXPECT_EQ(profile->StatusText(), QString::fromLatin1(c.text)) << c.code;
        EXPECT_EQ(profile->StatusText().contains("high dynamic range"), c.code == 16 || c.code == 18) << c.code;
        EXPECT_EQ(profile->kind() == Kind::Unusable, c.y == 0) << c.code;
        if (profile->kind() == Kind::Managed) {
            double xyz[3 * 256];
            profile->XyzRow(128, 128, xyz);
            EXPECT_NEAR(xyz[3 * 128 + 1], c.y, 2e-3) << c.code;
        }
    }
    EXPECT_EQ(ProfileOfCicp(2, 1, bt709)->kind(), Kind::Untagged);
}
