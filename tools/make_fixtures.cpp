// Writes what scripts/make-fixtures.sh hands to Debian's encoders: a small
// picture of known colours at 8 and 16 bits and in grey, a JPEG of it
// turned by its EXIF orientation, and ICC profiles made with LittleCMS from
// published primaries.
//   make_fixtures FOLDER
#include <cstdio>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "ColourProfile.h"

namespace {

// Blocks of pure primaries, greys, white and black, then gradients.
QImage Picture16() {
    QImage image(64, 48, QImage::Format_RGBX64);
    const QRgba64 blocks[8] = {
        QRgba64::fromRgba64(65535, 0, 0, 65535),         QRgba64::fromRgba64(0, 65535, 0, 65535),
        QRgba64::fromRgba64(0, 0, 65535, 65535),         QRgba64::fromRgba64(65535, 65535, 65535, 65535),
        QRgba64::fromRgba64(0, 0, 0, 65535),             QRgba64::fromRgba64(32896, 32896, 32896, 65535),
        // Values that rounding and cutting take to different bytes.
        QRgba64::fromRgba64(385, 386, 65150, 65535),     QRgba64::fromRgba64(32767, 128, 40000, 65535)};
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            QRgba64 p;
            if (y < 16)
                p = blocks[x / 8];
            else if (y < 32)
                p = QRgba64::fromRgba64(quint16(x * 65535 / 63), quint16((y - 16) * 4000), quint16(65535 - x * 1000),
                                        65535);
            else
                p = QRgba64::fromRgba64(quint16((y - 32) * 4096), quint16(x * 1024), quint16(20000 + x * 500), 65535);
            reinterpret_cast<QRgba64*>(image.scanLine(y))[x] = p;
        }
    return image;
}

// A JPEG's bytes with an APP1 segment after SOI whose EXIF says orientation.
QByteArray WithOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);   // big-endian TIFF header, IFD at 8
    exif += QByteArray("\0\x01", 2);                // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);  // Orientation, SHORT, one
    exif += char(0), exif += char(orientation), exif += QByteArray(2, '\0');
    exif += QByteArray(4, '\0');  // no next IFD
    QByteArray segment("\xFF\xE1", 2);
    const int length = int(exif.size()) + 2;
    segment += char(length >> 8), segment += char(length & 0xFF);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fixtures FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const QImage wide = Picture16();
    const QImage narrow = wide.convertToFormat(QImage::Format_RGB32);
    bool ok = wide.save(folder + "source16.png") && narrow.save(folder + "source.png") &&
              narrow.convertToFormat(QImage::Format_Grayscale8).save(folder + "grey.png");
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ok = ok && buffer.open(QIODevice::WriteOnly) && narrow.save(&buffer, "jpg", 95);
    ok = ok && Write(folder + "oriented.jpg", WithOrientation(jpeg, 6));
    // Published chromaticities: red, green, blue, white (x, y each).
    const struct {
        const char* file;
        std::array<double, 8> xy;
        Transfer transfer;
        double gamma;
        const char* description;
    } profiles[] = {
        {"display-p3.icc", {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}, Transfer::Srgb, 0, "Display P3"},
        {"adobe-rgb.icc", {0.640, 0.330, 0.210, 0.710, 0.150, 0.060, 0.3127, 0.3290}, Transfer::Gamma, 563.0 / 256,
         "Adobe RGB (1998)"},
        {"srgb.icc", {0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290}, Transfer::Srgb, 0, "sRGB"},
    };
    for (const auto& p : profiles) {
        const QByteArray icc = IccFromPrimaries(p.xy, p.transfer, p.gamma, QString::fromLatin1(p.description));
        ok = ok && !icc.isEmpty() && Write(folder + p.file, icc);
    }
    if (!ok) {
        std::fprintf(stderr, "make_fixtures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
