// What the readers share: the family a file is of, the size limit, the
// refusal naming the file, turning rows upright, a profile of ICC bytes.
#include <algorithm>

#include "Error.h"
#include "FolderImages.h"
#include "JpegCount.h"
#include "PhotoReaders.h"

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw KelvaroError(QStringLiteral("Cannot load \"%1\": %2").arg(path, reason));
}

}  // namespace

bool JpegLooksComplete(const QByteArray& data) {
    return JpegLooksComplete(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
}

PhotoFamily FamilyOf(const QByteArray& b, const QString& path) {
    if (b.startsWith("\xFF\xD8"))
        return PhotoFamily::Jpeg;
    if (b.startsWith("\xFF\x0A") || b.startsWith(QByteArray("\0\0\0\x0CJXL \r\n\x87\n", 12)))
        return PhotoFamily::JpegXl;
    // The box's type and major brand are enough: a file cut in its ftyp box is still known.
    if (b.size() >= 12 && b.mid(4, 4) == "ftyp") {
        // The major brand and the compatible ones, within the ftyp box.
        const qsizetype box = std::min<qsizetype>(
            b.size(), qsizetype(std::uint8_t(b[0])) << 24 | qsizetype(std::uint8_t(b[1])) << 16 |
                          qsizetype(std::uint8_t(b[2])) << 8 | qsizetype(std::uint8_t(b[3])));
        if (b.mid(8, 4) == "crx ")
            return PhotoFamily::Raw;
        // AV1 pictures by their own brand, wherever it stands; the rest of
        // the HEIF family by theirs.
        static const char* const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                             "hevm", "hevs", "mif1", "msf1"};
        bool heif = false;
        for (qsizetype at = 8; at + 4 <= box; at += at == 8 ? 8 : 4) {
            const QByteArray brand = b.mid(at, 4);
            if (brand == "avif" || brand == "avis")
                return PhotoFamily::Avif;
            for (const char* known : brands)
                heif = heif || brand == known;
        }
        if (heif)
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

QString LibraryText(const char* text) {
    QString line = QString::fromUtf8(text ? text : "").simplified();
    while (line.endsWith(QLatin1Char('.')))
        line.chop(1);
    return line;
}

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

void CheckDecodeMemory(const QString& path, std::int64_t width, std::int64_t height, int bits, std::uint64_t bytes) {
    const std::uint64_t budget = DecodeMemoryBudget();
    if (bytes <= budget)
        return;
    auto gib = [](std::uint64_t b) { return QString::number(double(b) / double(std::uint64_t(1) << 30), 'f', 1); };
    Fail(path, QStringLiteral("the picture is too large to decode (%1 x %2 pixels at %3 bits would take %4 GiB of "
                              "memory; at most %5 GiB is given to a picture).")
                   .arg(width)
                   .arg(height)
                   .arg(bits)
                   .arg(gib(bytes), gib(budget)));
}

std::shared_ptr<const ColourProfile> ProfileOf(const QByteArray& icc) {
    return icc.isEmpty() ? ColourProfile::Untagged() : ColourProfile::FromIcc(icc);
}


