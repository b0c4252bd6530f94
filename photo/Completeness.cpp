// Whether a file holds all of its first picture, found by walking its
// structure without decoding: Qt's readers give a BMP or GIF cut short as a
// whole one, its missing rows black or empty, and every reader calls a file
// cut in its header damaged.
#include <cstdint>
#include <cstdlib>

#include "IsoBoxes.h"
#include "PhotoLoader.h"

namespace {

std::uint32_t Le(const QByteArray& b, qsizetype at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | std::uint8_t(b[at + i]);
    return v;
}

// An RLE8 or RLE4 picture's codes from at: complete at its end-of-bitmap,
// or where the data ends after the last row's last pixel.
bool RleLooksComplete(const QByteArray& b, qsizetype at, std::int64_t width, std::int64_t rows, bool fourBits) {
    const qsizetype size = b.size();
    std::int64_t x = 0, y = 0;
    while (at + 2 <= size && y < rows) {
        const int count = std::uint8_t(b[at]), code = std::uint8_t(b[at + 1]);
        at += 2;
        if (count > 0) {
            x += count;  // a run of one value
        } else if (code == 0) {
            x = 0, ++y;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            if (at + 2 > size)
                return false;
            x += std::uint8_t(b[at]), y += std::uint8_t(b[at + 1]);
            at += 2;
        } else {
            // That many values as they are, padded to a 16-bit word.
            const qsizetype bytes = fourBits ? (code + 1) / 2 : code;
            at += bytes + (bytes & 1);
            if (at > size)
                return false;
            x += code;
        }
    }
    return y >= rows || (y == rows - 1 && x >= width);
}

}  // namespace

bool BmpLooksComplete(const QByteArray& b) {
    if (!b.startsWith("BM"))
        return true;
    // The file header, and the picture's header as long as it says it is.
    if (b.size() < 18 || (Le(b, 14, 4) <= 124 && b.size() < 14 + qsizetype(Le(b, 14, 4))))
        return false;
    const std::int64_t offset = Le(b, 10, 4), header = Le(b, 14, 4);
    std::int64_t width, height;
    int bits;
    std::uint32_t compression = 0;
    if (header == 12) {
        width = Le(b, 18, 2), height = Le(b, 20, 2), bits = int(Le(b, 24, 2));
    } else if (header >= 40 && b.size() >= 34) {
        width = std::int32_t(Le(b, 18, 4)), height = std::int32_t(Le(b, 22, 4));
        bits = int(Le(b, 28, 2)), compression = Le(b, 30, 4);
    } else {
        return true;
    }
    // What the header cannot mean is the reader's to judge.
    if (width <= 0 || height == 0 || offset < 14 + header)
        return true;
    const std::int64_t rows = std::abs(height);
    if (offset >= b.size())
        return false;
    switch (compression) {
    case 0:   // the rows as they are
    case 3:   // bit fields
    case 6: {  // bit fields with alpha
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return true;
        // Rows padded to 32 bits, the last one too: Qt's reader reads each whole.
        const std::int64_t row = (width * bits + 31) / 32 * 4;
        return b.size() >= offset + row * rows;
    }
    case 1:
        return RleLooksComplete(b, qsizetype(offset), width, rows, false);
    case 2:
        return RleLooksComplete(b, qsizetype(offset), width, rows, true);
    default:
        return true;
    }
}

bool GifLooksComplete(const QByteArray& b) {
    if (!(b.startsWith("GIF87a") || b.startsWith("GIF89a")))
        return true;
    if (b.size() < 13)
        return false;
    const qsizetype size = b.size();
    auto colourTable = [](int flags) { return flags & 0x80 ? qsizetype(3) << ((flags & 7) + 1) : 0; };
    qsizetype at = 13 + colourTable(std::uint8_t(b[10]));
    // Sub-blocks of a length byte and that many bytes, up to a zero length.
    auto subBlocks = [&] {
        while (at < size) {
            const int length = std::uint8_t(b[at++]);
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    while (at < size) {
        const int introducer = std::uint8_t(b[at++]);
        if (introducer == 0x21) {
            ++at;  // the extension's label
            if (!subBlocks())
                return false;
        } else if (introducer == 0x2C) {
            // Place, size and flags; a local colour table; LZW's code size; the data.
            if (at + 9 > size)
                return false;
            at += 9 + colourTable(std::uint8_t(b[at + 8])) + 1;
            return subBlocks();
        } else {
            return true;  // the trailer before any picture, or what the reader must judge
        }
    }
    return false;
}

bool PngLooksComplete(const QByteArray& b) {
    if (!b.startsWith("\x89PNG\r\n\x1A\n"))
        return true;
    // Length, type, data and checksum, chunk after chunk.
    for (qsizetype at = 8;;) {
        if (b.size() - at < 12)
            return false;
        const std::uint64_t length = BigEndian(b.constData() + at, 4);
        if (length > 0x7FFFFFFF)
            return true;  // no length a chunk can have: damage, for the reader to name
        if (std::uint64_t(b.size() - at) < length + 12)
            return false;
        if (b.mid(at + 4, 4) == "IEND")
            return true;
        at += qsizetype(length) + 12;
    }
}

bool WebpLooksComplete(const QByteArray& b) {
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WEBP")
        return true;
    // The RIFF size counts from the form type on; chunks are padded to even sizes.
    const std::uint64_t riff = Le(b, 4, 4);
    if (std::uint64_t(b.size()) < riff + 8 || riff < 4)
        return riff < 4;
    const qsizetype end = qsizetype(riff + 8);
    for (qsizetype at = 12; at < end;) {
        if (end - at < 8)
            return false;
        const std::uint64_t length = Le(b, at + 4, 4);
        if (std::uint64_t(end - at - 8) < length)
            return false;
        at += 8 + qsizetype(length + (length & 1));
    }
    return true;
}

namespace {

// A TIFF's directories as laid out, classic or BigTIFF, in either byte order.
class TiffWalk {
public:
    explicit TiffWalk(const QByteArray& b) : b_(b), size_(std::uint64_t(b.size())), little_(b.startsWith("II")) {}
    bool Known() const {
        return b_.size() >= 4 && (little_ || b_.startsWith("MM")) && (Kind() == 42 || Kind() == 43);
    }
    bool Big() const { return Kind() == 43; }
    std::uint64_t FirstDirectory() const { return Number(Big() ? 8 : 4, Offset()); }
    std::uint64_t HeaderBytes() const { return Big() ? 16 : 8; }

    // Whether the directory at ifd, the values it points to, its strips or
    // tiles, and (one level down) its SubIFDs' all lie within the file.
    bool Within(std::uint64_t ifd, int depth = 0) const {
        const int countBytes = Big() ? 8 : 2, entryBytes = Big() ? 20 : 12;
        if (ifd < 8)
            return true;  // the reader's to judge
        if (ifd + std::uint64_t(countBytes) > size_)
            return false;
        const std::uint64_t entries = Number(qsizetype(ifd), countBytes);
        if (entries > 0xFFFF)
            return true;
        if (ifd + countBytes + entries * entryBytes > size_)
            return false;
        std::uint64_t pieces[2] = {0, 0}, lengths[2] = {0, 0};  // strips' and tiles' offsets and counts entries
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint64_t entry = ifd + countBytes + i * entryBytes;
            std::uint64_t bytes = 0, at = 0;
            if (!Values(entry, bytes, at))
                continue;
            if (at + bytes > size_)
                return false;
            const std::uint64_t tag = Number(qsizetype(entry), 2);
            if (tag == 273 || tag == 324)
                pieces[tag == 324] = entry;
            if (tag == 279 || tag == 325)
                lengths[tag == 325] = entry;
            if (tag == 330 && depth == 0)
                for (std::uint64_t k = 0, n = Count(entry); k < n && k < 16; ++k)
                    if (!Within(Value(entry, k), 1))
                        return false;
        }
        for (int kind = 0; kind < 2; ++kind)
            if (pieces[kind] && lengths[kind])
                for (std::uint64_t k = 0, n = std::min(Count(pieces[kind]), Count(lengths[kind])); k < n; ++k)
                    if (Value(pieces[kind], k) + Value(lengths[kind], k) > size_)
                        return false;
        return true;
    }

private:
    std::uint64_t Kind() const { return Number(2, 2); }
    int Offset() const { return Big() ? 8 : 4; }
    std::uint64_t Number(qsizetype at, int bytes) const {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | std::uint8_t(b_[at + (little_ ? bytes - 1 - i : i)]);
        return v;
    }
    int TypeBytes(std::uint64_t entry) const {
        static constexpr int bytes[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
        const std::uint64_t type = Number(qsizetype(entry) + 2, 2);
        return type < 19 ? bytes[type] : 0;
    }
    std::uint64_t Count(std::uint64_t entry) const { return Number(qsizetype(entry) + 4, Offset()); }
    // The bytes of an entry's values and where they lie: in the entry
    // itself when they fit. False for a type unknown or a count past reason.
    bool Values(std::uint64_t entry, std::uint64_t& bytes, std::uint64_t& at) const {
        const int typeBytes = TypeBytes(entry);
        const std::uint64_t count = Count(entry);
        if (typeBytes == 0 || count > (std::uint64_t(1) << 40))
            return false;
        bytes = count * std::uint64_t(typeBytes);
        at = bytes > std::uint64_t(Offset()) ? Number(qsizetype(entry) + 4 + Offset(), Offset())
                                             : entry + 4 + std::uint64_t(Offset());
        return true;
    }
    // The k-th of an entry's values, of 2, 4 or 8 bytes; 0 past the file.
    std::uint64_t Value(std::uint64_t entry, std::uint64_t k) const {
        std::uint64_t bytes = 0, at = 0;
        const int each = TypeBytes(entry);
        if (!Values(entry, bytes, at) || (each != 2 && each != 4 && each != 8) || at + (k + 1) * each > size_)
            return 0;
        return Number(qsizetype(at + k * each), each);
    }

    const QByteArray& b_;
    std::uint64_t size_;
    bool little_;
};

}  // namespace

bool TiffLooksComplete(const QByteArray& b) {
    const TiffWalk walk(b);
    if (!walk.Known())
        return true;
    if (std::uint64_t(b.size()) < walk.HeaderBytes())
        return false;
    return walk.Within(walk.FirstDirectory());
}
