#include "PhotoLoader.h"

#include <cstdlib>
#include <new>
#include <vector>

#include <memory>

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include "Error.h"
#include "FileWriter.h"
#include "Files.h"
#include "HugePageImage.h"
#include "JpegCount.h"
#include "JpegDecoder.h"

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw KelvaroError(QStringLiteral("Cannot load \"%1\": %2").arg(path, reason));
}

}  // namespace

bool JpegLooksComplete(const QByteArray& data) {
    return JpegLooksComplete(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
}

namespace {

// Where the pixel at column x of the decoded row y goes, for an EXIF
// orientation: the turn or mirror that Qt's reader applies.
void PlaceRow(const Argb* row, std::int32_t y, std::int32_t width, std::int32_t height, int orientation,
              std::uint8_t* bits, qsizetype bytesPerLine) {
    auto at = [&](std::int32_t column, std::int32_t line) -> Argb& {
        return reinterpret_cast<Argb*>(bits + line * bytesPerLine)[column];
    };
    for (std::int32_t x = 0; x < width; ++x) {
        const Argb p = row[x];
        switch (orientation) {
        case 2: at(width - 1 - x, y) = p; break;
        case 3: at(width - 1 - x, height - 1 - y) = p; break;
        case 4: at(x, height - 1 - y) = p; break;
        case 5: at(y, x) = p; break;
        case 6: at(height - 1 - y, x) = p; break;
        case 7: at(height - 1 - y, width - 1 - x) = p; break;
        case 8: at(y, width - 1 - x) = p; break;
        default: at(x, y) = p; break;
        }
    }
}

// Decodes a JPEG straight into the picture, turned as its EXIF says, or
// false to leave the verdict to Qt's reader (which then says what is wrong).
bool DecodeJpeg(const QString& path, const QByteArray& bytes, QImage& image) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    JpegDecoder decoder;
    if (!decoder.ReadHeader(data, std::size_t(bytes.size()))) {
        // Not damage, and Qt's reader would call it that.
        if (decoder.HeaderRefusal() == JpegDecoder::Refusal::Precision)
            Fail(path, QStringLiteral("%1-bit JPEG is not supported; only 8-bit JPEG is.").arg(decoder.Precision()));
        if (decoder.HeaderRefusal() == JpegDecoder::Refusal::TooWide)
            Fail(path, QStringLiteral("the picture is too wide for the JPEG decoder (at most %1 pixels a side).")
                           .arg(MaxJpegSide));
        return false;
    }
    const std::int32_t w = decoder.Width(), h = decoder.Height();
    if (std::int64_t(w) * h > MaxPhotoPixels)
        Fail(path, QStringLiteral("the picture is too large (%1 x %2 pixels; at most %3 megapixels can be shown).")
                       .arg(w)
                       .arg(h)
                       .arg(MaxPhotoPixels >> 20));
    if (!JpegLooksComplete(data, std::size_t(bytes.size())))
        Fail(path, QStringLiteral("the file is truncated: its picture data ends early."));
    const int orientation = decoder.Orientation();
    const bool turned = orientation >= 5;
    QImage decoded = HugePageImage(turned ? h : w, turned ? w : h);
    std::uint8_t* bits = decoded.bits();
    const qsizetype bytesPerLine = decoded.bytesPerLine();
    // Rows land in place, or pass through a strip to be turned.
    std::vector<Argb> strip(orientation == 1 ? 0 : std::size_t(w) * 16);
    const bool ok = decoder.Decode(
        [&](std::int32_t y) {
            return orientation == 1 ? bits + y * bytesPerLine
                                    : reinterpret_cast<std::uint8_t*>(strip.data() + std::size_t(y % 16) * w);
        },
        [&](std::int32_t y0, std::int32_t y1) {
            if (orientation != 1)
                for (std::int32_t y = y0; y < y1; ++y)
                    PlaceRow(strip.data() + std::size_t(y % 16) * w, y, w, h, orientation, bits, bytesPerLine);
        });
    if (!ok)
        return false;
    image = std::move(decoded);
    return true;
}

QImage Decode(const QString& path) {
    const QFileInfo info(path);
    std::unique_ptr<HugePageBuffer> file;
    std::size_t size = 0;
    QString reason;
    if (!ReadRegularFile(path, file, size, reason))
        Fail(path, reason + QLatin1Char('.'));
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file->data), qsizetype(size));
    if (bytes.isEmpty())
        Fail(path, QStringLiteral("the file is empty."));
    if (bytes.startsWith("\xFF\xD8")) {
        QImage image;
        if (DecodeJpeg(path, bytes, image))
            return image;
    }

    // Our own limit is the one that counts; Qt's would refuse at 256 MB.
    QImageReader::setAllocationLimit(int(MaxPhotoPixels * 4 / (1 << 20)) + 64);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        // Formats without a signature are known by their extension only.
        buffer.seek(0);
        reader.setDevice(nullptr);
        reader.setFormat(info.suffix().toLower().toLatin1());
        reader.setDevice(&buffer);
        if (!reader.canRead())
            Fail(path, QStringLiteral("the file is not a picture in a format this program can read."));
    }
    reader.setAutoTransform(true);

    const QSize header = reader.size();
    if (header.isValid() && std::int64_t(header.width()) * header.height() > MaxPhotoPixels)
        Fail(path, QStringLiteral("the picture is too large (%1 x %2 pixels; at most %3 megapixels can be shown).")
                       .arg(header.width())
                       .arg(header.height())
                       .arg(MaxPhotoPixels >> 20));

    const QByteArray format = reader.format();
    if (format == "jpeg" || format == "jpg") {
        if (!JpegLooksComplete(bytes))
            Fail(path, QStringLiteral("the file is truncated: its picture data ends early."));
    }

    // Qt's readers fill a picture of their size and format that is given
    // them; given in huge pages, it is filled without a page fault a page,
    // and its 32-bit words are ARGB already (RGB32's alpha is 0xFF).
    QImage image;
    std::unique_ptr<HugePageBuffer> pixels;
    const QImage::Format native = reader.imageFormat();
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
            Fail(path, QStringLiteral("there is not enough memory to hold the picture (%1 x %2 pixels).")
                           .arg(header.width())
                           .arg(header.height()));
        const QString why = reader.errorString();
        Fail(path, QStringLiteral("the picture data is damaged") +
                       (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)) + QLatin1Char('.'));
    }
    if (std::int64_t(image.width()) * image.height() > MaxPhotoPixels)
        Fail(path, QStringLiteral("the picture is too large (%1 x %2 pixels).").arg(image.width()).arg(image.height()));
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    if (image.isNull())
        Fail(path, QStringLiteral("there is not enough memory to hold the picture."));
    return image;
}

}  // namespace

QImage LoadPhoto(const QString& path) {
    try {
        return Decode(path);
    } catch (const std::bad_alloc&) {
        Fail(path, QStringLiteral("there is not enough memory to hold the picture."));
    }
}

QImage LoadJpegDirect(const QString& path, const QByteArray& bytes) {
    QImage image;
    DecodeJpeg(path, bytes, image);
    return image;
}

PixelView ViewOf(const QImage& argb32) {
    PixelView v;
    if (argb32.isNull())
        return v;
    v.bits = argb32.constBits();
    v.width = argb32.width();
    v.height = argb32.height();
    v.bytesPerLine = argb32.bytesPerLine();
    return v;
}

void WritePngFile(const QImage& image, const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(80);  // quicker than the most compact, a picture of 17 megapixels included
    if (image.isNull() || !writer.write(image))
        throw KelvaroError(QStringLiteral("Cannot write file \"%1\". The picture could not be encoded as PNG.").arg(path));
    ReplaceFile(path, bytes);
}
