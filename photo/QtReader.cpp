// PNG, BMP, GIF, WebP and TIFF through Qt's readers, and a JPEG that the
// direct path leaves to them.
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>

#include "HugePageImage.h"
#include "JpegCount.h"
#include "PhotoReaders.h"

namespace {

std::uint32_t BigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}

// A PNG's colours: its ICC profile (iCCP), or sRGB (sRGB), or what its
// gamma and chromaticities (gAMA and cHRM together) make, in that order of
// precedence; untagged otherwise. Null for data that is not a PNG.
std::shared_ptr<const ColourProfile> PngProfile(const QByteArray& b) {
    if (!b.startsWith("\x89PNG\r\n\x1A\n"))
        return nullptr;
    QByteArray icc;
    bool srgb = false, chromaticities = false;
    double gamma = 0;
    std::array<double, 8> xy{};  // red, green, blue, white
    for (qsizetype at = 8; at + 12 <= b.size();) {
        const std::uint32_t length = BigEndian32(b.constData() + at);
        const QByteArray type = b.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > std::uint32_t(b.size() - at - 12))
            break;
        const char* data = b.constData() + at + 8;
        if (type == "iCCP") {
            const qsizetype name = QByteArray::fromRawData(data, length).indexOf('\0');
            if (name >= 0 && name + 2 <= qsizetype(length)) {
                // zlib's stream, after a guess of its size as qUncompress wants it.
                QByteArray packed("\x00\x01\x00\x00", 4);
                packed.append(data + name + 2, qsizetype(length) - name - 2);
                icc = qUncompress(packed);
            }
        } else if (type == "sRGB") {
            srgb = true;
        } else if (type == "gAMA" && length == 4) {
            gamma = BigEndian32(data) / 100000.0;
        } else if (type == "cHRM" && length == 32) {
            // White, red, green, blue in the file; red, green, blue, white here.
            for (int i = 0; i < 8; ++i)
                xy[(i + 6) % 8] = BigEndian32(data + 4 * i) / 100000.0;
            chromaticities = true;
        }
        at += 12 + qsizetype(length);
    }
    if (!icc.isEmpty())
        return ColourProfile::FromIcc(icc);
    if (srgb)
        return ColourProfile::FromIcc(IccFromPrimaries({0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290},
                                                       Transfer::Srgb, 0, QStringLiteral("sRGB")));
    if (gamma > 0 && chromaticities)
        return ColourProfile::FromIcc(
            IccFromPrimaries(xy, Transfer::Gamma, 1 / gamma, QStringLiteral("PNG gamma and chromaticities")));
    return ColourProfile::Untagged();
}

// The EXIF orientation of a transformation Qt's reader applies.
int OrientationOf(QImageIOHandler::Transformations t) {
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationFlipAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
    }
}

bool IsSixteenBit(QImage::Format f) {
    return f == QImage::Format_RGBA64 || f == QImage::Format_RGBX64 || f == QImage::Format_RGBA64_Premultiplied ||
           f == QImage::Format_Grayscale16;
}

// 16 bits a sample brought to 8 by rounding, not by cutting.
QImage ToEightBits(QImage wide) {
    if (wide.format() != QImage::Format_RGBA64)
        wide.convertTo(QImage::Format_RGBA64);  // greys spread, alpha unpremultiplied
    if (wide.isNull())
        throw std::bad_alloc();
    QImage out = HugePageImage(wide.width(), wide.height());
    for (int y = 0; y < wide.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgba64*>(wide.constScanLine(y));
        auto* row = reinterpret_cast<Argb*>(out.scanLine(y));
        for (int x = 0; x < wide.width(); ++x) {
            const QRgba64 p = in[x];
            row[x] = To8Bits(p.alpha(), 65535) << 24 | To8Bits(p.red(), 65535) << 16 | To8Bits(p.green(), 65535) << 8 |
                     To8Bits(p.blue(), 65535);
        }
    }
    return out;
}

}  // namespace

Photo ReadWithQt(const QString& path, const QByteArray& bytes) {
    // Our own limit is the one that counts; Qt's would refuse at 256 MB.
    QImageReader::setAllocationLimit(int(MaxPhotoFileBytes >> 20));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        // Formats without a signature are known by their extension only.
        buffer.seek(0);
        reader.setDevice(nullptr);
        reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
        reader.setDevice(&buffer);
        if (!reader.canRead())
            FailToLoad(path, QStringLiteral("the file is not a picture in a format this program can read."));
    }
    reader.setAutoTransform(true);

    const QSize header = reader.size();
    if (header.isValid())
        CheckPhotoSize(path, header.width(), header.height());
    const QByteArray format = reader.format();
    if ((format == "jpeg" || format == "jpg") && !JpegLooksComplete(bytes))
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));

    Photo photo;
    photo.info.format = QString::fromLatin1(format == "jpg" ? QByteArray("jpeg") : format).toUpper();
    const QImage::Format native = reader.imageFormat();
    photo.info.bitDepth = IsSixteenBit(native) ? 16 : 8;
    // Qt's readers fill a picture of their size and format that is given
    // them; given in huge pages, it is filled without a page fault a page,
    // and its 32-bit words are ARGB already (RGB32's alpha is 0xFF).
    QImage image;
    std::unique_ptr<HugePageBuffer> pixels;
    if (header.isValid() && (native == QImage::Format_RGB32 || native == QImage::Format_ARGB32)) {
        pixels = std::make_unique<HugePageBuffer>(std::size_t(header.width()) * 4 * std::size_t(header.height()));
        image = QImage(pixels->data, header.width(), header.height(), qsizetype(header.width()) * 4, native);
    }
    const bool read = reader.read(&image);
    if (read && pixels && image.constBits() == pixels->data && image.size() == header) {
        image = QImage(pixels->data, header.width(), header.height(), qsizetype(header.width()) * 4,
                       QImage::Format_ARGB32, [](void* p) { std::free(p); }, pixels->data);
        pixels->Release();
    }
    if (!read || image.isNull()) {
        // Qt's readers report a picture they could not allocate as unreadable.
        if (header.isValid() && QImage(header, QImage::Format_ARGB32).isNull())
            FailToLoad(path, QStringLiteral("there is not enough memory to hold the picture (%1 x %2 pixels).")
                                 .arg(header.width())
                                 .arg(header.height()));
        const QString why = reader.errorString();
        FailToLoad(path, QStringLiteral("the picture data is damaged") +
                             (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)) + QLatin1Char('.'));
    }
    CheckPhotoSize(path, image.width(), image.height());
    photo.info.orientation = OrientationOf(reader.transformation());
    const std::shared_ptr<const ColourProfile> png = PngProfile(bytes);
    photo.info.profile = png ? png : ProfileOf(image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray());
    if (IsSixteenBit(image.format()))
        image = ToEightBits(std::move(image));
    else if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    if (image.isNull())
        FailToLoad(path, QStringLiteral("there is not enough memory to hold the picture."));
    photo.pixels = std::move(image);
    return photo;
}
