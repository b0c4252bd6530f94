/*
 * Each function copies a well-formed file, overwrites the numbers that state its picture's size
 * and returns the copy, leaving the caller's bytes as they were. Most reach the field by a marker
 * search or a fixed offset and write it through PutBe or PutLe, whichever byte order the format
 * uses. JPEG XL packs its size into bits of varying length, so there the stream is read with
 * BitReader and written anew with BitWriter. The file passed in must really be of the format named
 * and hold the field, since the offsets are counted from it.
 */
#include "CraftedFiles.h"

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace craftedfiles {

namespace {

void PutBe(QByteArray& b, qsizetype at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char(v >> (8 * (bytes - 1 - i)));
}
void PutLe(QByteArray& b, qsizetype at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char(v >> (8 * i));
}
std::uint32_t GetBe(const QByteArray& b, qsizetype at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | std::uint8_t(b[at + i]);
    return v;
}

// Bits as JPEG XL orders them: the lowest of each byte first.
struct BitReader {
    const QByteArray& b;
    // Counts bits, not bytes: bit 19 is bit 3 of byte 2.
    std::uint64_t at = 0;
    std::uint32_t Read(int bits) {
        std::uint32_t v = 0;
        for (int i = 0; i < bits; ++i, ++at)
            v |= std::uint32_t((std::uint8_t(b[qsizetype(at / 8)]) >> (at % 8)) & 1) << i;
        return v;
    }
};
struct BitWriter {
    std::vector<bool> bits;
    void Write(std::uint32_t v, int count) {
        for (int i = 0; i < count; ++i)
            bits.push_back((v >> i) & 1);
    }
    QByteArray Bytes() const {
        // Rounded up to whole bytes, the spare high bits of the last one left zero: 10 bits take 2
        // bytes.
        QByteArray out(qsizetype((bits.size() + 7) / 8), '\0');
        for (std::size_t i = 0; i < bits.size(); ++i)
            if (bits[i])
                out[qsizetype(i / 8)] = char(std::uint8_t(out[qsizetype(i / 8)]) | 1u << (i % 8));
        return out;
    }
};

// A size of the size header, U32(9, 13, 18, 30 bits) after a 2-bit selector.
void SkipSize(BitReader& r) {
    static constexpr int bits[4] = {9, 13, 18, 30};
    // The inner Read must take the selector before the outer one can skip the number: selector 1
    // skips 13 bits, 15 in all.
    r.Read(bits[r.Read(2)]);
}

}  // namespace

QByteArray WithIspe(const QByteArray& file, quint32 width, quint32 height) {
    QByteArray b = file;
    // A search without a match gives -1 and ends the loop, so a file with no such box comes back
    // unchanged.
    for (qsizetype at = b.indexOf("ispe"); at >= 4; at = b.indexOf("ispe", at + 4)) {
        PutBe(b, at + 8, width, 4);  // after the type, version and flags
        PutBe(b, at + 12, height, 4);
    }
    return b;
}

QByteArray WithPngSize(const QByteArray& png, quint32 width, quint32 height) {
    QByteArray b = png;
    const qsizetype ihdr = b.indexOf("IHDR");
    PutBe(b, ihdr + 4, width, 4);
    PutBe(b, ihdr + 8, height, 4);
    // The checksum covers the 4 type bytes and 13 data bytes, hence 17, and has to follow both
    // size writes.
    const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.constData() + ihdr), 17));
    PutBe(b, ihdr + 17, crc, 4);
    return b;
}

QByteArray WithJpegSize(const QByteArray& jpeg, int width, int height) {
    QByteArray b = jpeg;
    qsizetype sof = b.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        sof = b.indexOf(QByteArray("\xFF\xC2", 2));
    // Marker, segment length and sample precision take 5 bytes; the height then comes before the
    // width.
    PutBe(b, sof + 5, std::uint32_t(height), 2);
    PutBe(b, sof + 7, std::uint32_t(width), 2);
    return b;
}

QByteArray WithTiffTag(const QByteArray& tiff, quint16 tag, quint32 value) {
    QByteArray b = tiff;
    const bool little = b.startsWith("II");
    auto get = [&](qsizetype at, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint32_t(std::uint8_t(b[at + (little ? i : bytes - 1 - i)])) << (8 * i);
        return v;
    };
    auto put = [&](qsizetype at, std::uint32_t v, int bytes) { little ? PutLe(b, at, v, bytes) : PutBe(b, at, v, bytes); };
    const qsizetype ifd = qsizetype(get(4, 4));
    for (std::uint32_t i = 0, n = get(ifd, 2); i < n; ++i) {
        // A directory is a 2-byte count and then 12-byte entries: tag, type, count and value at
        // offsets 0, 2, 4 and 8.
        const qsizetype entry = ifd + 2 + qsizetype(i) * 12;
        if (get(entry, 2) != tag)
            continue;
        // Made one LONG, whatever it was, its value in the entry itself.
        put(entry + 2, 4, 2);
        put(entry + 4, 1, 4);
        put(entry + 8, value, 4);
    }
    return b;
}

QByteArray WithTiffSize(const QByteArray& tiff, quint32 width, quint32 height) {
    return WithTiffTag(WithTiffTag(WithTiffTag(tiff, 256, width), 257, height), 278, height);
}

QByteArray WithJxlSize(const QByteArray& jxl, quint32 width, quint32 height) {
    QByteArray stream = jxl;
    if (jxl.startsWith(QByteArray("\0\0\0\x0CJXL ", 8))) {
        const qsizetype box = jxl.indexOf("jxlc");
        // The box length sits before the type and counts its own 8-byte header: a length of 100
        // leaves 92 bytes of codestream.
        stream = jxl.mid(box + 4, qsizetype(GetBe(jxl, box - 4, 4)) - 8);
    }
    BitReader r{stream, 16};  // past the signature
    const bool small = r.Read(1);
    // Only the reader's position matters here, the old sizes are dropped; the 0u merely gives both
    // branches one type.
    small ? r.Read(5) : (SkipSize(r), 0u);
    if (r.Read(3) == 0)
        small ? r.Read(5) : (SkipSize(r), 0u);
    BitWriter w;
    w.Write(0xFF, 8), w.Write(0x0A, 8);
    w.Write(0, 1);                      // not small
    // Selector 3 means 30 bits, and sizes are stored less one: 4000 is written as 3999.
    w.Write(3, 2), w.Write(height - 1, 30);
    w.Write(0, 3);                      // no ratio: the width follows
    w.Write(3, 2), w.Write(width - 1, 30);
    for (std::uint64_t end = std::uint64_t(stream.size()) * 8; r.at < end;)
        w.Write(r.Read(1), 1);
    return w.Bytes();
}

QByteArray WithBmpSize(const QByteArray& bmp, qint32 width, qint32 height) {
    QByteArray b = bmp;
    PutLe(b, 18, std::uint32_t(width), 4);
    PutLe(b, 22, std::uint32_t(height), 4);
    return b;
}

QByteArray WithGifSize(const QByteArray& gif, quint16 width, quint16 height) {
    QByteArray b = gif;
    PutLe(b, 6, width, 2);
    PutLe(b, 8, height, 2);
    // The low three bits n mean 2^(n+1) colours of 3 bytes, so n = 7 gives 768. Skipping the table
    // keeps a colour byte equal to a comma from passing for the picture's descriptor.
    const qsizetype table = std::uint8_t(b[10]) & 0x80 ? qsizetype(3) << ((std::uint8_t(b[10]) & 7) + 1) : 0;
    const qsizetype descriptor = b.indexOf(',', 13 + table);
    PutLe(b, descriptor + 5, width, 2);
    PutLe(b, descriptor + 7, height, 2);
    return b;
}

QByteArray WithWebpSize(const QByteArray& webp, quint16 width, quint16 height) {
    QByteArray b = webp;
    const qsizetype start = b.indexOf(QByteArray("\x9D\x01\x2A", 3));
    // The size has 14 bits and the two above them are a scale, which the mask leaves zero; 20000
    // would become 3616.
    PutLe(b, start + 3, width & 0x3FFF, 2);
    PutLe(b, start + 5, height & 0x3FFF, 2);
    return b;
}

}  // namespace craftedfiles
