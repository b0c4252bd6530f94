// Whether a BMP or GIF file holds all of its first picture, found by
// walking its structure without decoding: Qt's readers give a picture cut
// short as a whole one, its missing rows black or empty.
#include <cstdint>
#include <cstdlib>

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
    if (b.size() < 26 || !b.startsWith("BM"))
        return true;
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
    if (b.size() < 13 || !(b.startsWith("GIF87a") || b.startsWith("GIF89a")))
        return true;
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
