#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTransform>
#include <QImageReader>
#include <QTemporaryDir>

#include <lcms2.h>

#include "ColorCount.h"
#include "IccFiles.h"
#include "JpegCount.h"
#include "JpegFiles.h"
#include "PhotoFiles.h"
#include "PhotoLoader.h"

using jpegfiles::Colours;
using jpegfiles::Encoding;

namespace {

// What Qt's reader gives for the bytes, as the program used it before:
// turned by its EXIF orientation, as ARGB32.
QImage ByQtsReader(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    QImage image;
    EXPECT_TRUE(reader.read(&image)) << reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The first pixel where the two differ, or "" when every pixel is the same.
std::string FirstDifference(const QImage& direct, const QImage& qt) {
    if (direct.size() != qt.size())
        return "sizes " + std::to_string(direct.width()) + "x" + std::to_string(direct.height()) + " and " +
               std::to_string(qt.width()) + "x" + std::to_string(qt.height());
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x)
            if (direct.pixel(x, y) != qt.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

}  // namespace

// Every pixel of the direct path equals Qt's reader's, whatever the JPEG.
TEST(JpegDecode, EveryPixelAsQtsReaderGivesIt) {
    struct Case {
        const char* name;
        int width, height;
        Encoding encoding;
        int orientation;  // 0: no EXIF
    };
    const Encoding e444{Colours::Rgb, 1, 1}, e422{Colours::Rgb, 2, 1}, e420{Colours::Rgb, 2, 2},
        e440{Colours::Rgb, 1, 2};
    std::vector<Case> cases = {
        {"4:4:4", 67, 45, e444, 0},
        {"4:2:2", 67, 45, e422, 0},
        {"4:2:0", 67, 45, e420, 0},
        {"4:4:0", 67, 45, e440, 0},
        {"greyscale", 67, 45, {Colours::Grey, 1, 1}, 0},
        {"CMYK", 67, 45, {Colours::Cmyk, 1, 1}, 0},
        {"YCCK", 67, 45, {Colours::Ycck, 2, 2}, 0},
        {"progressive", 67, 45, {Colours::Rgb, 2, 2, true}, 0},
        {"progressive 4:4:4", 67, 45, {Colours::Rgb, 1, 1, true}, 0},
        {"restart markers", 67, 45, {Colours::Rgb, 2, 2, false, 1}, 0},
        {"1x1", 1, 1, e420, 0},
        {"1x10001", 1, 10001, e420, 0},
        {"17x13", 17, 13, e420, 0},
        {"low quality", 67, 45, {Colours::Rgb, 2, 2, false, 0, 20}, 0},
    };
    for (int o = 1; o <= 8; ++o)
        cases.push_back({"EXIF orientation", 31, 19, e420, o});
    cases.push_back({"EXIF orientation, greyscale, 4:2:2 odd size", 17, 13, {Colours::Grey, 1, 1}, 6});
    cases.push_back({"EXIF orientation, CMYK", 17, 13, {Colours::Cmyk, 1, 1}, 7});
    for (const Case& c : cases) {
        QByteArray bytes = jpegfiles::Encode(jpegfiles::PhotoLike(c.width, c.height), c.encoding);
        if (c.orientation)
            bytes = photofiles::WithExifOrientation(bytes, c.orientation);
        const QImage direct = LoadJpegDirect(QStringLiteral("test.jpg"), bytes);
        ASSERT_FALSE(direct.isNull()) << c.name << ": the direct path left it to Qt";
        EXPECT_EQ(direct.format(), QImage::Format_ARGB32);
        EXPECT_EQ(FirstDifference(direct, ByQtsReader(bytes)), "") << c.name << " " << c.orientation;
    }
}

// Counting while decoding gives the grid of the decoded picture.
TEST(JpegDecode, CountingWhileDecodingGivesTheSameGrid) {
    for (const Encoding& e : {Encoding{Colours::Rgb, 2, 2}, Encoding{Colours::Cmyk, 1, 1},
                              Encoding{Colours::Rgb, 1, 1, true}}) {
        const QByteArray bytes =
            photofiles::WithExifOrientation(jpegfiles::Encode(jpegfiles::PhotoLike(301, 211), e), 6);
        const QImage decoded = LoadJpegDirect(QStringLiteral("test.jpg"), bytes);
        for (const int n : {10, 50, 100}) {
            CellCounts counted;
            std::string error;
            ASSERT_TRUE(CountJpeg(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), n,
                                  counted, error))
                << error;
            const CellCounts expected = CountCells(ViewOf(decoded), n);
            EXPECT_EQ(counted.total, expected.total);
            EXPECT_EQ(counted.perCell, expected.perCell) << n;
        }
    }
    CellCounts counts;
    std::string error;
    EXPECT_FALSE(CountJpeg(reinterpret_cast<const std::uint8_t*>("\xFF\xD8\xFF\xE0"), 4, 50, counts, error));
    EXPECT_FALSE(error.empty());
}

// A truncated JPEG is refused as before, cut in its header too; the
// 512-megapixel limit is read from the header, before any memory is taken
// for the picture; a JPEG that libjpeg cannot take for another reason than
// damage says which, and which side is too long.
TEST(JpegDecode, RefusedWithTheirReasons) {
    const QByteArray jpeg = jpegfiles::Encode(jpegfiles::PhotoLike(200, 100), Encoding{});
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // The frame header: precision at +4, height at +5, width at +7.
    auto withFrame = [&](int precision, int height, int width) {
        QByteArray b = jpeg;
        b[sof + 4] = char(precision);
        b[sof + 5] = char(height >> 8), b[sof + 6] = char(height & 0xFF);
        b[sof + 7] = char(width >> 8), b[sof + 8] = char(width & 0xFF);
        return b;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"cut in half", jpeg.left(jpeg.size() / 2), "truncated"},
        {"without its end", jpeg.left(jpeg.size() - 2), "truncated"},
        {"3,600 megapixels", withFrame(8, 60000, 60000), "too large"},
        {"12-bit", withFrame(12, 100, 200), "12-bit JPEG is not supported"},
        {"65,535 wide", withFrame(8, 100, 65535), "too wide for the JPEG decoder (65535 x 100 pixels;"},
        {"65,535 tall", withFrame(8, 65535, 1), "too tall for the JPEG decoder (1 x 65535 pixels;"},
        {"65,535 both ways", withFrame(8, 65535, 65535), "too large for the JPEG decoder (65535 x 65535 pixels;"},
        {"cut in its header", jpeg.left(sof + 6), "truncated"},
    };
    for (const auto& c : cases) {
        try {
            LoadJpegDirect(QStringLiteral("x.jpg"), c.bytes);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const std::exception& e) {
            EXPECT_TRUE(std::string(e.what()).find(c.reason) != std::string::npos) << c.name << ": " << e.what();
            EXPECT_TRUE(std::string(e.what()).find("x.jpg") != std::string::npos) << e.what();
        }
    }
    // Counting while decoding takes nothing for a picture past the limit.
    CellCounts counts;
    std::string error;
    const QByteArray huge = withFrame(8, 60000, 60000);
    EXPECT_FALSE(CountJpeg(reinterpret_cast<const std::uint8_t*>(huge.constData()), std::size_t(huge.size()), 50,
                           counts, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

// A JPEG whose picture data ends before the rows its header claims is
// truncated, found where the data runs out: a file of a few kilobytes that
// claims 22,900 x 22,900 pixels, baseline or progressive, is refused so by
// the loader and by counting while decoding, as is a file cut in its data;
// a marker standing in the data is damage. The same files whole still open.
TEST(JpegDecode, DataEndingBeforeTheClaimedRowsIsTruncated) {
    auto claiming = [](QByteArray jpeg, int width, int height) {
        qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
        if (sof < 0)
            sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
        EXPECT_GT(sof, 0);
        jpeg[sof + 5] = char(height >> 8), jpeg[sof + 6] = char(height & 0xFF);
        jpeg[sof + 7] = char(width >> 8), jpeg[sof + 8] = char(width & 0xFF);
        return jpeg;
    };
    const QImage picture = jpegfiles::PhotoLike(64, 48);
    const QByteArray baseline = jpegfiles::Encode(picture, {}),
                     progressive = jpegfiles::Encode(picture, {Colours::Rgb, 2, 2, true});
    // Restart markers every MCU row: one in the middle stands where data is missing.
    QByteArray restarts = jpegfiles::Encode(picture, {Colours::Rgb, 2, 2, false, 1});
    const qsizetype rst = restarts.indexOf(QByteArray("\xFF\xD1", 2));
    ASSERT_GT(rst, 0);
    restarts.remove(rst - 40, 40);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"baseline claiming 22900 x 22900", claiming(baseline, 22900, 22900), "the file is truncated: its picture data ends early."},
        {"progressive claiming 22900 x 22900", claiming(progressive, 22900, 22900), "the file is truncated: its picture data ends early."},
        {"baseline claiming 64 x 49", claiming(baseline, 64, 49), "the file is truncated: its picture data ends early."},
        {"data missing before a restart marker", restarts, "the picture data is damaged"},
    };
    for (const auto& c : cases) {
        ASSERT_LT(c.bytes.size(), 20000) << c.name;
        try {
            DecodePhotoData(QStringLiteral("claims.jpg"), c.bytes);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const std::exception& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(std::string("Cannot load \"claims.jpg\": ") + c.reason))
                << c.name << ": " << e.what();
        }
        CellCounts counts;
        std::string error;
        EXPECT_FALSE(CountJpeg(reinterpret_cast<const std::uint8_t*>(c.bytes.constData()), std::size_t(c.bytes.size()),
                               50, counts, error))
            << c.name;
    }
    for (const QByteArray& whole : {baseline, progressive})
        EXPECT_EQ(FirstDifference(DecodePhotoData(QStringLiteral("whole.jpg"), whole).pixels, ByQtsReader(whole)), "");
}

// A CMYK or YCCK JPEG carrying a CMYK profile is converted through it into
// sRGB (relative colorimetric): its pixels are LittleCMS's own conversion
// of the file's CMYK, far from the plain formula's, turned as its EXIF says,
// and counted and shown as sRGB; the profile names the conversion. With a
// profile that cannot be used the plain formula stays, and says why.
TEST(JpegDecode, CmykIsConvertedThroughItsProfile) {
    const QByteArray press = iccfiles::Cmyk(QStringLiteral("Test press"));
    QFile adobeFile(QStringLiteral(KELVARO_TEST_DATA "/formats/adobe-rgb.icc"));
    ASSERT_TRUE(adobeFile.open(QIODevice::ReadOnly));
    const QByteArray adobe = adobeFile.readAll();
    cmsHPROFILE cmykProfile = cmsOpenProfileFromMem(press.constData(), cmsUInt32Number(press.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const cmsHTRANSFORM toSrgb =
        cmsCreateTransform(cmykProfile, TYPE_CMYK_8_REV, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(cmykProfile);
    cmsCloseProfile(srgb);
    ASSERT_NE(toSrgb, nullptr);
    const struct {
        const char* name;
        Encoding encoding;
        bool converted;
        const char* profile;
    } cases[] = {
        {"CMYK", {Colours::Cmyk, 1, 1, false, 0, 90, press}, true, "\"Test press\": CMYK converted to sRGB"},
        {"YCCK", {Colours::Ycck, 2, 2, false, 0, 90, press}, true, "\"Test press\": CMYK converted to sRGB"},
        {"progressive CMYK", {Colours::Cmyk, 1, 1, true, 0, 90, press}, true, "\"Test press\": CMYK converted to sRGB"},
        {"CMYK, damaged profile", {Colours::Cmyk, 1, 1, false, 0, 90, QByteArray(400, char(0x5A))}, false,
         "profile cannot be read: sRGB assumed"},
        {"CMYK, RGB profile", {Colours::Cmyk, 1, 1, false, 0, 90, adobe}, false,
         "\"Adobe RGB (1998)\": not a CMYK profile: sRGB assumed"},
    };
    const int w = 40, h = 30;
    for (const auto& c : cases) {
        const QByteArray bytes = jpegfiles::Encode(jpegfiles::PhotoLike(w, h), c.encoding);
        const Photo photo = DecodePhotoData(QStringLiteral("cmyk.jpg"), bytes);
        EXPECT_EQ(photo.info.profile->StatusText(), QString::fromLatin1(c.profile)) << c.name;
        EXPECT_TRUE(photo.info.profile->IsSrgb()) << c.name;
        const QByteArray stored = jpegfiles::DecodeCmyk(bytes);
        ASSERT_EQ(stored.size(), w * h * 4) << c.name;
        std::vector<std::uint8_t> converted(std::size_t(w * h * 3));
        cmsDoTransform(toSrgb, stored.constData(), converted.data(), cmsUInt32Number(w * h));
        int mismatches = 0, farFromPlain = 0;
        for (int i = 0; i < w * h; ++i) {
            const auto* k = reinterpret_cast<const std::uint8_t*>(stored.constData()) + 4 * i;
            const QRgb plain = qRgb(k[3] * k[0] / 255, k[3] * k[1] / 255, k[3] * k[2] / 255);
            const QRgb profiled = qRgb(converted[3 * i], converted[3 * i + 1], converted[3 * i + 2]);
            const QRgb got = photo.pixels.pixel(i % w, i / w);
            mismatches += got != (c.converted ? profiled : plain);
            farFromPlain += std::abs(qRed(profiled) - qRed(plain)) + std::abs(qGreen(profiled) - qGreen(plain)) +
                                std::abs(qBlue(profiled) - qBlue(plain)) >
                            30;
        }
        EXPECT_EQ(mismatches, 0) << c.name;
        EXPECT_GT(farFromPlain, w * h / 2) << c.name << ": the test profile must differ from the plain formula";
        // Turned by its EXIF, pixel for pixel.
        const Photo turned = DecodePhotoData(QStringLiteral("turned.jpg"), photofiles::WithExifOrientation(bytes, 6));
        EXPECT_EQ(FirstDifference(turned.pixels, photo.pixels.transformed(QTransform().rotate(90))), "") << c.name;
        EXPECT_EQ(ShownColours(photo).constBits(), photo.pixels.constBits()) << c.name;
    }
    cmsDeleteTransform(toSrgb);
}
