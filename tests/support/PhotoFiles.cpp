/*
 * Makes image files as byte strings, some by Qt's encoders, others field by field where a
 * particular variant is wanted, and alters finished files by inserting or damaging parts. The
 * hand-written ones join pieces from the small fixed-width helpers, and PNG chunks get their
 * length and checksum from PngChunk. Noise and Blocks draw pictures to encode. Everything stays in
 * memory except in Write.
 */
#include "PhotoFiles.h"

#include <random>
#include <stdexcept>

#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace photofiles {

namespace {

// The CRC-32 that PNG uses, bit by bit: it starts from all ones and is inverted at the end.
quint32 Crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= static_cast<quint8>(ch);
        // Subtracting the low bit from zero gives a mask of all ones or none, so the polynomial is
        // mixed in only when a one is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Highest byte first on any machine: 258 becomes 00 00 01 02.
QByteArray Be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

}  // namespace

// The picture must have one byte a pixel, since its scanlines are read as palette indices. Width
// and height are cut to the 16 bits GIF has.
QByteArray Gif(const QImage& image) {
    QByteArray gif = QByteArray("GIF89a") + Le16(quint16(image.width())) + Le16(quint16(image.height())) +
                     QByteArray("\xF7\x00\x00", 3);
    // The header promises 256 colours, so a shorter palette is filled up with black.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < image.colorCount() ? image.color(i) : 0;
        gif += char(qRed(c)), gif += char(qGreen(c)), gif += char(qBlue(c));
    }
    gif += ',' + Le16(0) + Le16(0) + Le16(quint16(image.width())) + Le16(quint16(image.height())) + '\0';
    // The smallest code size: 8-bit values, which makes 256 the clear code, 257 the end and the
    // first codes 9 bits wide.
    gif += char(8);
    // Codes of 9 bits, least significant first: a clear (256) before every
    // hundred values keeps the table from growing to 10 bits; the end (257).
    QByteArray codes;
    quint32 buffer = 0;
    int bits = 0;
    auto put = [&](int code) {
        // The new code goes above the bits still waiting, 7 at most, and whole bytes are then
        // taken off the bottom. A first 256 gives the byte 00 and leaves a single 1 waiting.
        buffer |= quint32(code) << bits;
        for (bits += 9; bits >= 8; bits -= 8, buffer >>= 8)
            codes += char(buffer & 0xFF);
    };
    int sinceClear = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Counts pixels, not codes, so a clear comes before pixels 0, 100, 200 and so on, the
            // very first included.
            if (sinceClear++ % 100 == 0)
                put(256);
            put(image.constScanLine(y)[x]);
        }
    put(257);
    if (bits > 0)
        codes += char(buffer & 0xFF);
    // A block's length is one byte, so 600 bytes of codes go out as 255, 255 and 90.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size()) + block;
    }
    // An empty block ends the picture's data, and the semicolon ends the file.
    return gif + '\0' + ';';
}

// Takes a picture of one byte a pixel, like Gif, and writes every run as a count and an index,
// even a run of one.
QByteArray Rle8Bmp(const QImage& image) {
    QByteArray palette, codes;
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < image.colorCount() ? image.color(i) : 0;
        palette += char(qBlue(c)), palette += char(qGreen(c)), palette += char(qRed(c)), palette += '\0';
    }
    // BMP stores the bottom row first when the height is positive.
    for (int y = image.height() - 1; y >= 0; --y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width();) {
            int run = 1;
            // A run stops at the row's end and at 255, the most its count byte holds. The row 5 5
            // 5 7 becomes 03 05 01 07.
            while (x + run < image.width() && run < 255 && row[x + run] == row[x])
                ++run;
            codes += char(run), codes += char(row[x]);
            x += run;
        }
        // A zero count is an escape: 0 ends the row, and 1 below ends the picture.
        codes += QByteArray("\0\0", 2);
    }
    codes += QByteArray("\0\1", 2);
    // File header, info header and 256 palette entries of 4 bytes: the codes start at 1078.
    const quint32 offset = 14 + 40 + 1024;
    return QByteArray("BM", 2) + Le32(offset + quint32(codes.size())) + Le32(0) + Le32(offset) + Le32(40) +
           Le32(quint32(image.width())) + Le32(quint32(image.height())) + Le16(1) + Le16(8) + Le32(1) +
           Le32(quint32(codes.size())) + Le32(2835) + Le32(2835) + Le32(256) + Le32(0) + palette + codes;
}

// Expects a plain WebP without an extended header of its own, as one is put in front of its
// chunks.
QByteArray WebpWithIcc(const QByteArray& webp, int width, int height, const QByteArray& icc) {
    auto le24 = [](int v) { return Le32(quint32(v)).left(3); };
    auto chunk = [](const QByteArray& type, const QByteArray& data) {
        // Odd data gets a zero byte after it that the size leaves out: 5 bytes take 6 but are
        // stated as 5.
        return type + Le32(quint32(data.size())) + data + (data.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    };
    // Flags: an ICC profile; the canvas' width and height less one.
    const QByteArray body = QByteArray("WEBP") + chunk("VP8X", QByteArray("\x20\0\0\0", 4) + le24(width - 1) + le24(height - 1)) +
                            chunk("ICCP", icc) + webp.mid(12);
    // The RIFF size starts counting at WEBP, leaving out the 8 bytes before it.
    return QByteArray("RIFF") + Le32(quint32(body.size())) + body;
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    // The length counts the data alone, while the checksum covers type and data.
    return Be32(quint32(data.size())) + type + data + Be32(Crc32(type + data));
}

QByteArray WithPngChunks(const QByteArray& png, const QByteArray& chunks) {
    QByteArray bytes = png;
    // The search finds the chunk's type, and its length field is 4 bytes earlier; inserting any
    // later would split the chunk.
    bytes.insert(bytes.indexOf("IDAT") - 4, chunks);
    return bytes;
}

// Compresses the data repeated so many times as one zlib stream without ever holding the repeated
// input, so a short pattern can stand for a very long one. With times at 0 the result is empty.
QByteArray Deflated(const QByteArray& data, int times) {
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        throw std::runtime_error("zlib");
    QByteArray out;
    char piece[1 << 16];
    for (int i = 0; i < times; ++i) {
        // zlib's pointer is not const, but deflate only reads through it.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        z.avail_in = uInt(data.size());
        // Only the last round may finish the stream; finishing earlier would shut out the repeats
        // still to come.
        const int flush = i + 1 == times ? Z_FINISH : Z_NO_FLUSH;
        int status;
        // A full piece means more output may be waiting. Leaving only when there is room to spare
        // means this round's input is used up before next_in is set again.
        do {
            z.next_out = reinterpret_cast<Bytef*>(piece);
            z.avail_out = sizeof piece;
            status = deflate(&z, flush);
            out.append(piece, qsizetype(sizeof piece - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    return out;
}

// The length is given because the literal holds zero bytes, at which it would otherwise end.
QByteArray TinyGif() {
    return QByteArray("GIF89a\x02\x00\x01\x00\x80\x00\x00"
                      "\xff\x00\x00\x00\x00\xff"
                      ",\x00\x00\x00\x00\x02\x00\x01\x00\x00"
                      "\x02\x02\x44\x0a\x00;",
                      35);
}

QByteArray Encode(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The number is written as it comes, so values outside Exif's 1 to 8 can be made too.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation) {
    // Little-endian TIFF header, one IFD entry: Orientation (0x0112), SHORT.
    QByteArray tiff = QByteArray("II*\0", 4) + Le32(8) + Le16(1) + Le16(0x0112) + Le16(3) + Le32(1) +
                      Le16(quint16(orientation)) + Le16(0) + Le32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The segment length is big-endian, unlike the TIFF inside, and counts its own two bytes: 6 +
    // 26 + 2 = 34.
    app1 += char((payload.size() + 2) >> 8);
    app1 += char((payload.size() + 2) & 0xFF);
    app1 += payload;
    // The segment goes right after the two-byte start marker, ahead of all others.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

QByteArray WithBrokenIdatCrc(const QByteArray& png) {
    QByteArray bytes = png;
    const qsizetype type = bytes.indexOf("IDAT");
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + type - 4);
    // The checksum follows the type and the data. XOR with a nonzero value is sure to change its
    // first byte, and the pixel data stays intact.
    bytes[type + 4 + qsizetype(length)] = char(bytes[type + 4 + qsizetype(length)] ^ 0x5A);
    return bytes;
}

// The chunks have correct checksums, and the file is 65 bytes long whatever size it claims.
QByteArray HugePngHeader(int width, int height) {
    QByteArray ihdr = Be32(quint32(width)) + Be32(quint32(height)) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           PngChunk("IEND", QByteArray());
}

// Just the 54 bytes of headers, with no pixel data after them.
QByteArray HugeBmpHeader(int width, int height) {
    const quint32 dataSize = 0;
    return QByteArray("BM", 2) + Le32(54 + dataSize) + Le32(0) + Le32(54) + Le32(40) + Le32(quint32(width)) +
           Le32(quint32(height)) + Le16(1) + Le16(24) + Le32(0) + Le32(dataSize) + Le32(2835) + Le32(2835) +
           Le32(0) + Le32(0);
}

QImage Noise(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_ARGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        // Opaque, with 24 random bits of colour; the same seed gives the same picture again.
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return image;
}

// Bands side by side, 10 rows high, each pair a colour and its number of columns: 3 red and 2 blue
// make a picture 5 wide with blue from x = 3.
QImage Blocks(const std::vector<std::pair<QRgb, int>>& bands) {
    int width = 0;
    for (const auto& band : bands)
        width += band.second;
    QImage image(width, 10, QImage::Format_ARGB32);
    int x = 0;
    for (const auto& [colour, columns] : bands) {
        for (int y = 0; y < 10; ++y)
            for (int i = 0; i < columns; ++i)
                image.setPixel(x + i, y, colour);
        x += columns;
    }
    return image;
}

// Replaces a file already there; true only if it opened and took every byte.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace photofiles
