#include "PhotoLoader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "Error.h"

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
    qsizetype i = 2;
    while (true) {
        if (i >= n)
            return false;
        if (d[i] != 0xFF)
            return true;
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
        if (m != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is not a stuffed
        // zero or a restart.
        while (true) {
            if (i + 1 >= n)
                return false;
            if (d[i] != 0xFF) {
                ++i;
                continue;
            }
            const unsigned char x = d[i + 1];
            if (x == 0x00 || (x >= 0xD0 && x <= 0xD7))
                i += 2;
            else if (x == 0xFF)
                ++i;
            else
                break;
        }
    }
}

QImage LoadPhoto(const QString& path) {
    QFileInfo info(path);
    if (!info.exists())
        Fail(path, QStringLiteral("the file does not exist."));
    if (info.isDir())
        Fail(path, QStringLiteral("it is a folder, not a file."));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(path, file.errorString() + QLatin1Char('.'));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        Fail(path, file.errorString() + QLatin1Char('.'));
    file.close();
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
        QString why = reader.errorString();
        if (why.isEmpty())
            why = QStringLiteral("the picture data is damaged");
        Fail(path, why + QLatin1Char('.'));
    }
    if (std::int64_t(image.width()) * image.height() > MaxPhotoPixels)
        Fail(path, QStringLiteral("the picture is too large (%1 x %2 pixels).").arg(image.width()).arg(image.height()));
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    if (image.isNull())
        Fail(path, QStringLiteral("there is not enough memory to hold the picture."));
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
