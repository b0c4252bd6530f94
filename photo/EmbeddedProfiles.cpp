// Colour profiles carried inside PNG and WebP files, found by walking their
// chunks.
#include <zlib.h>

#include <array>

#include "PhotoReaders.h"

namespace {

// The bytes are read as unsigned because plain char may be signed: 0x89 would then widen to
// 0xFFFFFF89 and swamp the bits above it.
std::uint32_t BigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}

std::uint32_t LittleEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[3]) << 24 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[1]) << 8 | u[0];
}

// TooLarge and Damaged are kept apart so that PngProfile can refuse a profile with the right
// reason.
enum class Inflated { Whole, TooLarge, Damaged };

// A zlib stream inflated into out, stopped as soon as it gives more than
// MaxIccBytes: a megabyte of zeros inflates to a gigabyte.
Inflated Inflate(const char* data, std::size_t size, QByteArray& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::bad_alloc();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    // The one byte past MaxIccBytes lets a profile of exactly that size end with room left, so a
    // full buffer at the cap means there is more than allowed.
    out.resize(qsizetype(std::min<std::size_t>(MaxIccBytes + 1, 1 << 16)));
    Inflated result = Inflated::Damaged;
    while (true) {
        // The pointer is taken afresh in each round, since resize may have moved the buffer;
        // total_out is where the last round stopped.
        z.next_out = reinterpret_cast<Bytef*>(out.data()) + z.total_out;
        z.avail_out = uInt(std::size_t(out.size()) - z.total_out);
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            result = Inflated::Whole;
            break;
        }
        // Z_BUF_ERROR with the output full only asks for more room. With room left it means the
        // input ran out before the stream's end, and the result stays Damaged.
        if (status != Z_OK && !(status == Z_BUF_ERROR && z.avail_out == 0))
            break;
        if (z.avail_out == 0) {
            if (z.total_out > MaxIccBytes) {
                result = Inflated::TooLarge;
                break;
            }
            out.resize(qsizetype(std::min<std::size_t>(std::size_t(out.size()) * 2, MaxIccBytes + 1)));
        }
    }
    out.resize(result == Inflated::Whole ? qsizetype(z.total_out) : 0);
    inflateEnd(&z);
    return result;
}

}  // namespace

// The chunks are gathered first and ranked afterwards, so their order in the file does not matter:
// iCCP wins over sRGB, and sRGB over gAMA with cHRM. An iCCP that cannot be used gives a refusal,
// not a fall back to the others. Null means the bytes are no PNG.
std::shared_ptr<const ColourProfile> PngProfile(const QByteArray& b) {
    if (!b.startsWith("\x89PNG\r\n\x1A\n"))
        return nullptr;
    std::shared_ptr<const ColourProfile> iccp;
    bool srgb = false, chromaticities = false;
    double gamma = 0;
    std::array<double, 8> xy{};  // red, green, blue, white
    for (qsizetype at = 8; at + 12 <= b.size();) {
        const std::uint32_t length = BigEndian32(b.constData() + at);
        const QByteArray type = b.mid(at + 4, 4);
        // The loop's condition leaves at least 12 bytes from at, so the subtraction cannot go
        // below zero.
        if (type == "IDAT" || type == "IEND" || length > std::uint32_t(b.size() - at - 12))
            break;
        const char* data = b.constData() + at + 8;
        if (type == "iCCP" && !iccp) {
            // A name, its terminating zero, the compression method (0, zlib's) and the stream.
            const qsizetype name = QByteArray::fromRawData(data, length).indexOf('\0');
            QByteArray icc;
            Inflated inflated = Inflated::Damaged;
            // With a name of 3 letters the zero is at 3, the method at 4 and the stream at 5,
            // leaving length - 5 bytes. The size test must precede the read of the method.
            if (name >= 0 && name + 2 <= qsizetype(length) && data[name + 1] == 0)
                inflated = Inflate(data + name + 2, std::size_t(length) - std::size_t(name) - 2, icc);
            iccp = inflated == Inflated::Whole      ? ColourProfile::FromIcc(icc)
                   : inflated == Inflated::TooLarge ? ColourProfile::Refused(QString(), QStringLiteral("profile too large"))
                                                    : ColourProfile::Refused(QString(), QStringLiteral("profile cannot be read"));
        } else if (type == "sRGB") {
            srgb = true;
        } else if (type == "gAMA" && length == 4) {
            gamma = BigEndian32(data) / 100000.0;
        } else if (type == "cHRM" && length == 32) {
            // White, red, green, blue in the file; red, green, blue, white here.
            for (int i = 0; i < 8; ++i)
                xy[(i + 6) % 8] = BigEndian32(data + 4 * i) / 100000.0;
            chromaticities = true;
        }
        // Length, type and checksum take 4 bytes each around the data; the checksum is passed over
        // unread.
        at += 12 + qsizetype(length);
    }
    if (iccp)
        return iccp;
    if (srgb)
        return ColourProfile::FromIcc(IccFromPrimaries({0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290},
                                                       Transfer::Srgb, 0, QStringLiteral("sRGB")));
    // The chunk holds the encoding exponent, the profile takes its inverse: 45455 is read as
    // 0.45455 and gives about 2.2. Either chunk without the other leaves the picture untagged.
    if (gamma > 0 && chromaticities)
        return ColourProfile::FromIcc(
            IccFromPrimaries(xy, Transfer::Gamma, 1 / gamma, QStringLiteral("PNG gamma and chromaticities")));
    return ColourProfile::Untagged();
}

// Gives a copy of the first ICCP chunk's data, still unparsed, and an empty array where there is
// none or the file is no WebP.
QByteArray WebpIcc(const QByteArray& b) {
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WEBP")
        return QByteArray();
    // Chunks of a four-letter name, a little-endian size and data padded to even.
    const qsizetype end = std::min<qsizetype>(b.size(), qsizetype(LittleEndian32(b.constData() + 4)) + 8);
    for (qsizetype at = 12; at + 8 <= end;) {
        const qsizetype size = qsizetype(LittleEndian32(b.constData() + at + 4));
        if (size > end - at - 8)
            break;
        if (b.mid(at, 4) == "ICCP")
            return b.mid(at + 8, size);
        // A chunk of 5 bytes at 12 is followed by one padding byte, so the next starts at 12 + 8 +
        // 5 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    return QByteArray();
}
