#include "PhotoLoader.h"

#include <cstdlib>
#include <new>
#include <vector>

#include <memory>

#include <algorithm>

#include <QBuffer>
#include <QImageWriter>

#include "CmykProfile.h"
#include "Error.h"
#include "FileWriter.h"
#include "Files.h"
#include "HugePageImage.h"
#include "FolderImages.h"
#include "JpegCount.h"
#include "JpegDecoder.h"
#include "PhotoReaders.h"

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw KelvaroError(QStringLiteral("Cannot load \"%1\": %2").arg(path, reason));
}

}  // namespace

bool JpegLooksComplete(const QByteArray& data) {
    return JpegLooksComplete(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
}

namespace {

// Decodes a JPEG straight into the picture, turned as its EXIF says, or
// false to leave the verdict to Qt's reader (which then says what is wrong).
bool DecodeJpeg(const QString& path, const QByteArray& bytes, Photo& photo) {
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
    CheckPhotoSize(path, w, h);
    if (!JpegLooksComplete(data, std::size_t(bytes.size())))
        Fail(path, QStringLiteral("the file is truncated: its picture data ends early."));
    // A CMYK picture with its profile is converted into sRGB row by row.
    const std::vector<std::uint8_t>& icc = decoder.IccProfile();
    const QByteArray iccBytes(reinterpret_cast<const char*>(icc.data()), qsizetype(icc.size()));
    std::unique_ptr<CmykToSrgb> cmyk;
    QString cmykName, cmykProblem;
    if (decoder.Cmyk() && !icc.empty() && (cmyk = CmykToSrgb::FromIcc(iccBytes, cmykName, cmykProblem)))
        decoder.KeepCmyk();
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
            for (std::int32_t y = y0; y < y1; ++y) {
                auto* row = orientation == 1 ? reinterpret_cast<Argb*>(bits + y * bytesPerLine)
                                             : strip.data() + std::size_t(y % 16) * w;
                if (cmyk)
                    cmyk->Convert(reinterpret_cast<std::uint8_t*>(row), w);
                if (orientation != 1)
                    PlaceRow(row, y, w, h, orientation, bits, bytesPerLine);
            }
        });
    if (!ok && decoder.Stopped() == JpegDecoder::Stop::Truncated)
        Fail(path, QStringLiteral("the file is truncated: its picture data ends early."));
    // Qt's reader would fill the rest of a picture of any size with grey.
    if (!ok && decoder.Stopped() == JpegDecoder::Stop::Damaged)
        Fail(path, QStringLiteral("the picture data is damaged (%1).").arg(QString::fromStdString(decoder.Error())));
    if (!ok)
        return false;
    photo.pixels = std::move(decoded);
    photo.info.format = QStringLiteral("JPEG");
    photo.info.orientation = orientation;
    if (cmyk)
        photo.info.profile = ColourProfile::ConvertedFrom(cmykName);
    else if (decoder.Cmyk() && !icc.empty())
        photo.info.profile = ColourProfile::Refused(cmykName, cmykProblem);
    else
        photo.info.profile = ProfileOf(iccBytes);
    return true;
}

}  // namespace

PhotoFamily FamilyOf(const QByteArray& b, const QString& path) {
    if (b.startsWith("\xFF\xD8"))
        return PhotoFamily::Jpeg;
    if (b.startsWith("\xFF\x0A") || b.startsWith(QByteArray("\0\0\0\x0CJXL \r\n\x87\n", 12)))
        return PhotoFamily::JpegXl;
    if (b.size() >= 16 && b.mid(4, 4) == "ftyp") {
        // The major brand and the compatible ones, within the ftyp box.
        const qsizetype box = std::min<qsizetype>(
            b.size(), qsizetype(std::uint8_t(b[0])) << 24 | qsizetype(std::uint8_t(b[1])) << 16 |
                          qsizetype(std::uint8_t(b[2])) << 8 | qsizetype(std::uint8_t(b[3])));
        if (b.mid(8, 4) == "crx ")
            return PhotoFamily::Raw;
        static const char* const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm",
                                             "hevs", "mif1", "msf1", "avif", "avis"};
        for (qsizetype at = 8; at + 4 <= box; at += at == 8 ? 8 : 4)
            for (const char* brand : brands)
                if (b.mid(at, 4) == brand)
                    return PhotoFamily::Heif;
    }
    if (b.startsWith("FUJIFILMCCD-RAW") || IsRawName(path))
        return PhotoFamily::Raw;
    // Classic TIFF and BigTIFF, in either byte order.
    if (b.startsWith(QByteArray("II*\0", 4)) || b.startsWith(QByteArray("MM\0*", 4)) ||
        b.startsWith(QByteArray("II+\0", 4)) || b.startsWith(QByteArray("MM\0+", 4)))
        return PhotoFamily::Tiff;
    return PhotoFamily::Other;
}

[[noreturn]] void FailToLoad(const QString& path, const QString& reason) { Fail(path, reason); }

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


void CheckPhotoSize(const QString& path, std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0)
        Fail(path, QStringLiteral("the file names no picture size."));
    if (width * height > MaxPhotoPixels)
        Fail(path, QStringLiteral("the picture is too large (%1 x %2 pixels; at most %3 megapixels can be shown).")
                       .arg(width)
                       .arg(height)
                       .arg(MaxPhotoPixels >> 20));
}

std::shared_ptr<const ColourProfile> ProfileOf(const QByteArray& icc) {
    return icc.isEmpty() ? ColourProfile::Untagged() : ColourProfile::FromIcc(icc);
}

bool ReadJpeg(const QString& path, const QByteArray& bytes, Photo& photo) {
    return DecodeJpeg(path, bytes, photo);
}

namespace {

Photo DecodeBytes(const QString& path, const QByteArray& bytes) {
    if (bytes.isEmpty())
        Fail(path, QStringLiteral("the file is empty."));
    switch (FamilyOf(bytes, path)) {
    case PhotoFamily::Jpeg: {
        Photo photo;
        if (ReadJpeg(path, bytes, photo))
            return photo;
        break;
    }
    case PhotoFamily::Heif:
        return ReadHeif(path, bytes);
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
    try {
        return DecodeBytes(path, bytes);
    } catch (const std::bad_alloc&) {
        Fail(path, QStringLiteral("there is not enough memory to hold the picture."));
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
        if (n == 0 || FamilyOf(bytes, path) != PhotoFamily::Other || QtCanRead(bytes, path))
            return QString();
        return QStringLiteral("the file is not a picture in a format this program can read");
    };
    if (!ReadRegularFile(path, file, size, reason, MaxPhotoFileBytes, knownFormat))
        Fail(path, reason + QLatin1Char('.'));
    return DecodePhotoData(path, QByteArray::fromRawData(reinterpret_cast<const char*>(file->data), qsizetype(size)));
}

QImage LoadPhoto(const QString& path) { return DecodePhoto(path).pixels; }

QImage LoadJpegDirect(const QString& path, const QByteArray& bytes) {
    Photo photo;
    DecodeJpeg(path, bytes, photo);
    return photo.pixels;
}

QImage ShownColours(const Photo& photo) {
    if (photo.info.profile->IsSrgb() || photo.pixels.isNull())
        return photo.pixels;
    QImage shown = HugePageImage(photo.pixels.width(), photo.pixels.height());
    photo.info.profile->ToSrgb(ViewOf(photo.pixels), shown.bits(), shown.bytesPerLine());
    return shown;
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
