// PNG, BMP, GIF and WebP through Qt's readers, and the TIFFs and JPEGs that
// their own readers leave to them.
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
#include "LibraryMessages.h"
#include "PhotoReaders.h"
#include "Threads.h"

namespace {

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
    // RGBX64 is RGBA64 with every alpha full: read as it is.
    if (wide.format() != QImage::Format_RGBA64 && wide.format() != QImage::Format_RGBX64)
        wide.convertTo(QImage::Format_RGBA64);  // greys spread, alpha unpremultiplied
    if (wide.isNull())
        throw std::bad_alloc();
    QImage out = HugePageImage(wide.width(), wide.height());
    const std::int32_t width = wide.width();
    std::uint8_t* bits = out.bits();
    const qsizetype line = out.bytesPerLine();
    ForRowBands(wide.height(), PixelTotal(width, wide.height()), [&](std::int32_t y0, std::int32_t y1) {
        for (std::int32_t y = y0; y < y1; ++y) {
            const auto* in = reinterpret_cast<const QRgba64*>(wide.constScanLine(y));
            auto* row = reinterpret_cast<Argb*>(bits + y * line);
            for (std::int32_t x = 0; x < width; ++x) {
                const QRgba64 p = in[x];
                row[x] = To8Bits(p.alpha(), 65535) << 24 | To8Bits(p.red(), 65535) << 16 |
                         To8Bits(p.green(), 65535) << 8 | To8Bits(p.blue(), 65535);
            }
        }
    });
    return out;
}

// The memory Qt's reader takes for a picture in the format its header
// names, grounded in measurement: the picture in that format (filled in the
// photo's own memory where it is of 32-bit pixels, a 32-bit one where the
// reader names none), on the way to 8 bits by way of 16-bit RGBA for deeper
// samples and into the photo; libwebp's own; libjpeg's coefficients of a
// progressive picture, three components at most.
std::uint64_t ReadMemory(const QByteArray& format, QImage::Format native, const QByteArray& bytes, qint64 pixels) {
    // Qt's GIF reader draws each frame on a 32-bit picture and keeps one.
    if (format == "gif")
        return std::uint64_t(8.5 * double(pixels));
    const qint64 depth = native == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(native).bitsPerPixel();
    double perPixel = double(depth) / 8;
    if (IsSixteenBit(native))
        perPixel += 4 + (native == QImage::Format_RGBA64 || native == QImage::Format_RGBX64 ? 0 : 8);
    else if (depth != 32)
        perPixel += 4;  // converted into the photo; a 32-bit picture is converted where it is
    // libwebp's rows and alpha plane, and its own picture of a lossless file.
    if (format == "webp")
        perPixel += bytes.indexOf("VP8L") >= 0 && bytes.indexOf("VP8L") < 64 ? 5 : 0.25;
    if (format == "jpeg" || format == "jpg")
        perPixel += 6;
    return std::uint64_t(perPixel * double(pixels));
}

}  // namespace

bool QtCanRead(const QByteArray& head, const QString& path) {
    QBuffer buffer;
    buffer.setData(head);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.canRead())
        return true;
    buffer.seek(0);
    reader.setDevice(nullptr);
    reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    reader.setDevice(&buffer);
    return reader.canRead();
}

Photo ReadWithQt(const QString& path, const QByteArray& bytes) {
    // Our own budget is the one that counts; Qt's would refuse at 256 MB.
    QImageReader::setAllocationLimit(int(DecodeMemoryBudget() >> 20));
    // libpng's errors go to the standard error past Qt's reader.
    LibraryMessages::TakeStandardError();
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

    // The format before the size: a reader that fails on a header forgets it.
    // The size before the data's end: a header claiming too much is that,
    // whatever follows it.
    const QByteArray format = reader.format();
    const QSize header = reader.size();
    if (header.isValid())
        CheckPhotoSize(path, header.width(), header.height());
    if (((format == "jpeg" || format == "jpg") && !JpegLooksComplete(bytes)) ||
        (format == "bmp" && !BmpLooksComplete(bytes)) || (format == "gif" && !GifLooksComplete(bytes)) ||
        (format == "png" && !PngLooksComplete(bytes)) || (format == "webp" && !WebpLooksComplete(bytes)) ||
        (format == "tiff" && !TiffLooksComplete(bytes)))
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));

    Photo photo;
    photo.info.format = QString::fromLatin1(format == "jpg" ? QByteArray("jpeg") : format).toUpper();
    // A damaged header can leave a reader's own idea of the format unset:
    // asked only of a header that names a size, and the bit depth taken
    // from the picture read.
    const QImage::Format native = header.isValid() ? reader.imageFormat() : QImage::Format_Invalid;
    if (header.isValid()) {
        const int bits = native == QImage::Format_Invalid ? 8 : IsSixteenBit(native) ? 16 : 8;
        CheckDecodeMemory(path, header.width(), header.height(), bits,
                          ReadMemory(format, native, bytes, qint64(header.width()) * header.height()));
    }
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
        // What the library said names the damage better than Qt's reader does.
        const QString said = LibraryMessages::First();
        const QString why = said.isEmpty() ? reader.errorString() : said;
        FailToLoad(path, QStringLiteral("the picture data is damaged") +
                             (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)) + QLatin1Char('.'));
    }
    CheckPhotoSize(path, image.width(), image.height());
    photo.info.orientation = OrientationOf(reader.transformation());
    // The file's own profile bytes go to LittleCMS: Qt drops those it cannot parse, unnamed.
    std::shared_ptr<const ColourProfile> profile = PngProfile(bytes);
    if (!profile && format == "webp")
        profile = ProfileOf(WebpIcc(bytes));
    photo.info.profile = profile ? profile
                                 : ProfileOf(image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray());
    photo.info.bitDepth = IsSixteenBit(image.format()) ? 16 : 8;
    if (IsSixteenBit(image.format()))
        image = ToEightBits(std::move(image));
    else if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    if (image.isNull())
        FailToLoad(path, QStringLiteral("there is not enough memory to hold the picture."));
    photo.pixels = std::move(image);
    return photo;
}
