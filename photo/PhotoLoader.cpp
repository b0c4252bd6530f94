#include "PhotoLoader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include "Error.h"
#include "Files.h"

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw KelvaroError(QStringLiteral("Cannot load \"%1\": %2").arg(path, reason));
}

}  // namespace

bool JpegLooksComplete(const QByteArray& data) {
    const auto* d = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    if (n < 2 || d[0] != 0xFF || d[1] != 0xD8)
        return true;
    // The segments before the first scan, by their lengths.
    qsizetype i = 2;
    while (true) {
        if (i >= n)
            return false;
        if (d[i] != 0xFF)
            return true;  // not a marker where one belongs: the decoder judges
        while (i < n && d[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const unsigned char m = d[i++];
        if (m == 0xD9)
            return true;
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7))
            continue;
        if (i + 2 > n)
            return false;
        const int length = (d[i] << 8) | d[i + 1];
        if (length < 2)
            return true;
        i += length;
        if (i > n)
            return false;
        if (m == 0xDA)
            break;
    }
    // The picture data ends with the end-of-image marker. Inside the scans a
    // 0xFF is always followed by 0x00, a restart or another marker, so the
    // marker is found by its bytes, whatever stray markers damaged data holds.
    for (qsizetype k = n - 2; k >= i; --k)
        if (d[k] == 0xFF && d[k + 1] == 0xD9)
            return true;
    return false;
}

namespace {

QImage Decode(const QString& path) {
    const QFileInfo info(path);
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(path, bytes, reason))
        Fail(path, reason + QLatin1Char('.'));
    if (bytes.isEmpty())
        Fail(path, QStringLiteral("the file is empty."));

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

    QImage image;
    if (!reader.read(&image) || image.isNull()) {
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
