/*
 * Round trips of small pictures through the TIFF reader, held in memory throughout. Each test
 * passes tifffiles::Encode a size, an Encoding and a function giving four 16-bit samples for a
 * column and row, then hands the bytes to DecodePhotoData. The decoded pixels are held against the
 * numbers that went in or against Qt's own reader. The last test cuts or alters the bytes first
 * and looks at the error instead. Encoding is filled by position, so the order of its fields
 * matters to the cases here.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "Error.h"
#include "PhotoLoader.h"
#include "TiffFiles.h"

using tifffiles::Encoding;
using Alpha = tifffiles::Encoding::Alpha;

namespace {

// Colours are compared as text so that a failure prints alpha, red, green and blue in hex rather
// than one decimal number. The longest result is nine characters and a terminator, within the
// twelve.
std::string Hex(QRgb p) {
    char text[12];
    std::snprintf(text, sizeof text, "#%08X", p);
    return text;
}

}  // namespace

// Colours under alpha are the file's own, whatever the alpha: (200, 100, 50)
// at six alphas, 0 included, reads back as stored from unassociated alpha,
// at 8 and 16 bits, in strips, tiles and planes, compressed or not; grey
// with alpha too. Associated alpha is taken out of the colours.
TEST(Tiff, ColoursUnderAlphaAreKeptAsStored) {
    const int alphas[] = {0, 1, 51, 128, 254, 255};
    const struct {
        const char* name;
        Encoding encoding;
    } cases[] = {
        {"8-bit", {8, false, false, Alpha::Unassociated}},
        {"8-bit planar", {8, false, false, Alpha::Unassociated, true}},
        {"8-bit tiled, LZW", {8, false, false, Alpha::Unassociated, false, true, 5}},
        {"16-bit", {16, false, false, Alpha::Unassociated}},
        {"16-bit planar tiled, Deflate", {16, false, false, Alpha::Unassociated, true, true, 8}},
        {"8-bit grey", {8, true, false, Alpha::Unassociated}},
        {"8-bit associated", {8, false, false, Alpha::Associated}},
        {"16-bit associated", {16, false, false, Alpha::Associated}},
    };
    for (const auto& c : cases) {
        const Encoding& e = c.encoding;
        const bool wide = e.bits == 16, associated = e.alpha == Alpha::Associated;
        const std::uint32_t max = wide ? 65535 : 255;
        // Six columns, one an alpha, over 20 rows: more than one strip or tile.
        const QByteArray bytes = tifffiles::Encode(6, 20, e, [&](int x, int) -> std::array<quint16, 4> {
            // The column picks the alpha. 65535 / 255 is exactly 257, so widening loses nothing:
            // 128 becomes 32896, and the check below can expect the 8-bit alpha exactly.
            const std::uint32_t a = std::uint32_t(alphas[x]) * max / 255;
            auto stored = [&](std::uint32_t v8) {
                // Associated samples are multiplied by alpha and rounded: at 8 bits, 200 under
                // alpha 128 is stored as (25600 + 127) / 255 = 100. At 16 bits the largest
                // product, 51400 * 65535, still fits 32 bits unsigned.
                const std::uint32_t v = v8 * max / 255;
                return quint16(associated ? (v * a + max / 2) / max : v);
            };
            return {stored(200), stored(100), stored(50), quint16(a)};
        });
        const Photo photo = DecodePhotoData(QStringLiteral("alpha.tif"), bytes);
        // Fatal, because the loops below read pixels by this size.
        ASSERT_EQ(photo.pixels.size(), QSize(6, 20)) << c.name;
        EXPECT_EQ(photo.info.bitDepth, e.bits) << c.name;
        for (int y = 0; y < 20; y += 7)
            for (int x = 0; x < 6; ++x) {
                const QRgb p = photo.pixels.pixel(x, y);
                const int a = alphas[x];
                EXPECT_EQ(qAlpha(p), a) << c.name << " at " << x << "," << y;
                // Associated colours are compared only at alpha 0 and from 128 up. Under alpha 1,
                // 200 is stored as (200 + 127) / 255 = 1, which divides back to 255, so alphas 1
                // and 51 have only their alpha checked.
                if (!associated) {
                    const QRgb expected = e.grey ? qRgba(200, 200, 200, a) : qRgba(200, 100, 50, a);
                    EXPECT_EQ(Hex(p), Hex(expected)) << c.name << " at " << x << "," << y;
                } else if (a == 0) {
                    // Under alpha 0 every associated sample is stored as 0, so no colour is left
                    // to recover and transparent black is expected.
                    EXPECT_EQ(Hex(p), Hex(0)) << c.name;
                } else if (a >= 128) {
                    // Taken out of numbers rounded to the file's precision.
                    EXPECT_NEAR(qRed(p), 200, 1) << c.name << " alpha " << a;
                    EXPECT_NEAR(qGreen(p), 100, 1) << c.name << " alpha " << a;
                    EXPECT_NEAR(qBlue(p), 50, 1) << c.name << " alpha " << a;
                }
            }
    }
}

// An opaque TIFF gives the pixels Qt's reader gives, turned as its
// Orientation tag says (1 to 8) as the other readers turn by EXIF, and so
// does every other layout of the same picture (planar tiles Qt's reader
// cannot read); 16-bit samples are rounded, 385 and 386 to 1 and 2.
TEST(Tiff, PixelsAsStoredTurnedAsTagged) {
    // Red tells the column and green the row, so no two pixels are alike and a wrong turn or
    // mirroring shows. The values stay below 256 and fit either depth.
    auto samples = [](int x, int y) -> std::array<quint16, 4> {
        return {quint16(x * 40), quint16(y * 30), quint16((x * 7 + y * 13) % 256), 255};
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QByteArray plain = tifffiles::Encode(5, 7, {8, false, false, Alpha::None, false, false, 1, orientation}, samples);
        QBuffer buffer;
        buffer.setData(plain);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "tiff");
        // Must be set before the read: QImageReader otherwise leaves the pixels as stored, and the
        // reference would not be turned.
        reader.setAutoTransform(true);
        const QImage byQt = reader.read().convertToFormat(QImage::Format_ARGB32);
        // Orientations 5 to 8 swap width and height. A failed read gives a null image, which stops
        // here too.
        ASSERT_EQ(byQt.size(), orientation >= 5 ? QSize(7, 5) : QSize(5, 7)) << orientation;
        for (const Encoding& layout : {Encoding{8}, Encoding{8, false, false, Alpha::None, true, true, 32773},
                                       Encoding{16, false, false, Alpha::None, true, false, 5}}) {
            Encoding e = layout;
            e.orientation = orientation;
            const QByteArray bytes = tifffiles::Encode(5, 7, e, [&](int x, int y) {
                std::array<quint16, 4> v = samples(x, y);
                // Times 257, an 8-bit value spans 16 bits and rounds back to itself (160 to 41120
                // to 160), so one reference serves both depths.
                for (quint16& s : v)
                    s = quint16(s * (e.bits == 16 ? 257 : 1));
                return v;
            });
            const Photo photo = DecodePhotoData(QStringLiteral("turned.tif"), bytes);
            EXPECT_EQ(photo.info.orientation, orientation);
            ASSERT_EQ(photo.pixels.size(), byQt.size()) << orientation;
            for (int y = 0; y < byQt.height(); ++y)
                for (int x = 0; x < byQt.width(); ++x)
                    ASSERT_EQ(Hex(photo.pixels.pixel(x, y)), Hex(byQt.pixel(x, y)))
                        << "orientation " << orientation << (e.planar ? " planar" : "") << (e.tiled ? " tiled" : "")
                        << " " << e.bits << " bits at " << x << "," << y;
        }
    }
    // Values on either side of a rounding step: 386 / 257 is 1.502 and gives 2, where its high
    // byte alone would give 1. Likewise 32767 gives 127 and 32768 gives 128, while 65534 still
    // rounds to 255.
    const QByteArray wide = tifffiles::Encode(2, 1, {16}, [](int x, int) -> std::array<quint16, 4> {
        return {quint16(385 + x), quint16(65535 - x), quint16(32767 + x), 65535};
    });
    const Photo photo = DecodePhotoData(QStringLiteral("wide.tif"), wide);
    EXPECT_EQ(Hex(photo.pixels.pixel(0, 0)), Hex(qRgb(1, 255, 127)));
    EXPECT_EQ(Hex(photo.pixels.pixel(1, 0)), Hex(qRgb(2, 255, 128)));
}

// A cut or damaged TIFF of any layout read here is a clear error naming the
// file, or loads; never worse.
TEST(Tiff, DamagedFilesAreRefusedByName) {
    auto samples = [](int x, int y) -> std::array<quint16, 4> {
        return {quint16(x * 9), quint16(y * 5), quint16(x * y), quint16(200 + x)};
    };
    for (const Encoding& encoding : {Encoding{8, false, false, Alpha::Unassociated},
                              Encoding{16, false, false, Alpha::None, true, true, 5},
                              Encoding{8, true, false, Alpha::None, false, false, 8, 6}}) {
        const QByteArray bytes = tifffiles::Encode(29, 23, encoding, samples);
        for (const qsizetype keep : {bytes.size() / 2, bytes.size() / 4, qsizetype(12)}) {
            try {
                DecodePhotoData(QStringLiteral("cut.tif"), bytes.left(keep));
                // Unlike the altered bytes below, a cut file may not load at all.
                ADD_FAILURE() << "cut at " << keep << " loaded";
            } catch (const KelvaroError& e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot load \"cut.tif\": "))) << e.what();
            }
        }
        // A fixed seed, set again for each layout, repeats the same damage on every run, so a
        // failure can be reproduced.
        unsigned state = 777;
        for (int round = 0; round < 200; ++round) {
            QByteArray damaged = bytes;
            for (int k = 0; k < 3; ++k) {
                state = state * 1103515245u + 12345u;
                // The mask runs from 1 to 255, never 0, so each step changes the byte it hits; two
                // steps may still land on the same one.
                damaged[qsizetype(state % unsigned(damaged.size()))] ^= char(1 + (state >> 16) % 255);
            }
            try {
                // Damage may touch only sample values, so loading is accepted, provided there is a
                // picture. An exception of another type is not caught here and fails the test.
                EXPECT_FALSE(DecodePhotoData(QStringLiteral("damaged.tif"), damaged).pixels.isNull());
            } catch (const KelvaroError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("damaged.tif"))) << e.what();
            }
        }
    }
}
