/*
 * Turns a file into a photo in three steps: a bounded read that gives up early on an unknown
 * format, the choice of a reader by format family, and the decoding, with library messages
 * gathered meanwhile. A load that fails throws an error naming the file. Converting to sRGB for
 * the screen and writing a PNG are separate steps on a finished picture.
 */
#include "PhotoLoader.h"

#include <memory>
#include <new>

#include <QBuffer>
#include <QImageWriter>

#include "Error.h"
#include "FileWriter.h"
#include "Files.h"
#include "HugePageImage.h"
#include "LibraryMessages.h"
#include "PhotoReaders.h"

namespace {

Photo DecodeBytes(const QString& path, const QByteArray& bytes) {
    if (bytes.isEmpty())
        FailToLoad(path, QStringLiteral("the file is empty."));
    switch (FamilyOf(bytes, path)) {
    case PhotoFamily::Jpeg: {
        Photo photo;
        // False is no failure here: control leaves the switch and Qt's reader takes the file.
        if (ReadJpeg(path, bytes, photo))
            return photo;
        break;
    }
    case PhotoFamily::Heif:
        return ReadHeif(path, bytes);
    case PhotoFamily::Avif:
        return ReadAvif(path, bytes);
    case PhotoFamily::JpegXl:
        return ReadJpegXl(path, bytes);
    case PhotoFamily::Raw:
        return ReadRaw(path, bytes);
    case PhotoFamily::Tiff:
        return ReadTiff(path, bytes);
    case PhotoFamily::Other:
        break;
    }
    return ReadWithQt(path, bytes);
}

}  // namespace

Photo DecodePhotoData(const QString& path, const QByteArray& bytes) {
    // What the libraries say goes into the one message, if any, not to the terminal.
    const LibraryMessages messages;
    try {
        return DecodeBytes(path, bytes);
    } catch (const std::bad_alloc&) {
        FailToLoad(path, QStringLiteral("there is not enough memory to hold the picture."));
    }
}

Photo DecodePhoto(const QString& path) {
    std::unique_ptr<HugePageBuffer> file;
    std::size_t size = 0;
    QString reason;
    // What no reader knows by its first bytes or its name is refused before
    // the rest is read: a file of /proc that never ends is no photo.
    const HeadCheck knownFormat = [&path](const char* head, std::size_t n) {
        const QByteArray bytes = QByteArray::fromRawData(head, qsizetype(n));
        // An empty file passes, so that DecodeBytes reports it as empty and not as an unknown
        // format.
        if (n == 0 || FamilyOf(bytes, path) != PhotoFamily::Other || QtCanRead(bytes, path))
            return QString();
        return QStringLiteral("the file is not a picture in a format this program can read");
    };
    if (!ReadRegularFile(path, file, size, reason, MaxPhotoFileBytes, knownFormat))
        FailToLoad(path, reason + QLatin1Char('.'));
    // The bytes are wrapped, not copied: file owns them and has to outlive the decoding, which it
    // does by lasting until this function returns.
    return DecodePhotoData(path, QByteArray::fromRawData(reinterpret_cast<const char*>(file->data), qsizetype(size)));
}

QImage LoadPhoto(const QString& path) { return DecodePhoto(path).pixels; }


QImage ShownColours(const Photo& photo) {
    if (photo.info.profile->IsSrgb() || photo.pixels.isNull())
        return photo.pixels;
    // The converted pixels go into a new picture, so the photo keeps its own values.
    QImage shown = HugePageImage(photo.pixels.width(), photo.pixels.height());
    photo.info.profile->ToSrgb(ViewOf(photo.pixels), shown.bits(), shown.bytesPerLine());
    return shown;
}

void WritePngFile(const QImage& image, const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(80);  // quicker than the most compact, a picture of 17 megapixels included
    // The encoding is finished in memory before the file is touched, so a picture that cannot be
    // encoded leaves whatever is at path as it was.
    if (image.isNull() || !writer.write(image))
        throw KelvaroError(QStringLiteral("Cannot write file \"%1\". The picture could not be encoded as PNG.").arg(path));
    ReplaceFile(path, bytes);
}
