/*
 * Builds a raw file in memory in two stages: Make first collects the directory entries with their
 * values already encoded, then writes header, directory, longer values and samples in one pass.
 * The positions have to be worked out before anything is written, because the directory comes
 * first yet points at data behind it. The sampler is called only at the end, once a pixel.
 */
#include "DngFiles.h"

#include <string>
#include <vector>

namespace dngfiles {

namespace {

// The values are TIFF's own type codes and go into the file as they are.
enum Type : std::uint16_t { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SignedRational = 10 };

// The count is in units of the type, not bytes; data holds the value in its final byte order.
struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    QByteArray data;
};

// Appends the lowest bytes first. A negative number cast to 64 bits keeps its two's complement, so
// -15371 comes out right in 4 bytes.
void Put(QByteArray& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char(v >> (8 * i)));
}

}  // namespace

QByteArray Make(int width, int height, const std::function<std::uint16_t(int x, int y)>& sample, int orientation) {
    std::vector<Entry> ifd;
    // size is the width of one number, so a rational passes 4 and lists its two halves one after
    // the other.
    auto numbers = [&](std::uint16_t tag, Type type, int size, std::vector<std::int64_t> values) {
        Entry e{tag, type, std::uint32_t(values.size()), {}};
        for (const std::int64_t v : values)
            Put(e.data, std::uint64_t(v), size);
        // The colour matrix lists 18 numbers, which count as 9 rationals.
        if (type == Rational || type == SignedRational)
            e.count /= 2;  // numerator and denominator
        ifd.push_back(e);
    };
    auto text = [&](std::uint16_t tag, const char* s) {
        // An ASCII count includes the closing zero: the 19 letters of the camera's name give 20.
        ifd.push_back({tag, Ascii, std::uint32_t(std::string(s).size() + 1), QByteArray(s, qsizetype(std::string(s).size() + 1))});
    };
    const std::uint32_t pixelBytes = std::uint32_t(width) * std::uint32_t(height) * 2;
    // In ascending order of tags, as TIFF wants them.
    numbers(254, Long, 4, {0});                            // NewSubFileType: the main image
    numbers(256, Long, 4, {width});                        // ImageWidth
    numbers(257, Long, 4, {height});                       // ImageLength
    numbers(258, Short, 2, {16});                          // BitsPerSample
    numbers(259, Short, 2, {1});                           // Compression: none
    numbers(262, Short, 2, {32803});                       // PhotometricInterpretation: CFA
    // The entry must exist already, since the number of entries decides where everything after the
    // directory lies.
    numbers(273, Long, 4, {0});                            // StripOffsets, set below
    numbers(274, Short, 2, {orientation});                 // Orientation
    numbers(277, Short, 2, {1});                           // SamplesPerPixel
    numbers(278, Long, 4, {height});                       // RowsPerStrip
    numbers(279, Long, 4, {pixelBytes});                   // StripByteCounts
    numbers(284, Short, 2, {1});                           // PlanarConfiguration
    numbers(33421, Short, 2, {2, 2});                      // CFARepeatPatternDim
    numbers(33422, Byte, 1, {0, 1, 1, 2});                 // CFAPattern: R G / G B
    numbers(50706, Byte, 1, {1, 4, 0, 0});                 // DNGVersion
    numbers(50707, Byte, 1, {1, 1, 0, 0});                 // DNGBackwardVersion
    text(50708, "Kelvaro Test Camera");                    // UniqueCameraModel
    numbers(50710, Byte, 1, {0, 1, 2});                    // CFAPlaneColor
    numbers(50711, Short, 2, {1});                         // CFALayout
    numbers(50714, Long, 4, {0});                          // BlackLevel
    numbers(50717, Long, 4, {65535});                      // WhiteLevel
    // ColorMatrix1, XYZ to camera: XYZ to linear sRGB.
    numbers(50721, SignedRational, 4, {32405, 10000, -15371, 10000, -4985, 10000, -9693, 10000, 18760, 10000, 416,
                                       10000, 556, 10000, -2040, 10000, 10572, 10000});
    numbers(50728, Rational, 4, {1, 1, 1, 1, 1, 1});        // AsShotNeutral
    numbers(50778, Short, 2, {21});                        // CalibrationIlluminant1: D65

    // Header, IFD, the values that do not fit an entry, the samples.
    QByteArray out("II\x2A\0\x08\0\0\0", 8);
    // Header, entry count, 12 bytes an entry and the link to the next directory: the 24 entries
    // here put the first longer value at 302.
    std::uint32_t outside = 8 + 2 + 12 * std::uint32_t(ifd.size()) + 4;
    QByteArray values;
    for (const Entry& e : ifd)
        if (e.data.size() > 4) {
            values += e.data;
            // Padded so that every offset stays even; the write loop below must round the same way
            // or its offsets drift from the data.
            if (values.size() % 2)
                values += '\0';
        }
    // The longer values take 20, 72 and 24 bytes, so the samples start at 302 + 116 = 418.
    const std::uint32_t pixels = outside + std::uint32_t(values.size());
    Put(out, ifd.size(), 2);
    for (Entry& e : ifd) {
        // Still four bytes after the swap, so the layout worked out above holds.
        if (e.tag == 273) {
            e.data.clear();
            Put(e.data, pixels, 4);
        }
        Put(out, e.tag, 2);
        Put(out, e.type, 2);
        Put(out, e.count, 4);
        if (e.data.size() <= 4) {
            // A value of up to four bytes sits in the entry itself, at its start, with zeros after
            // it.
            out += e.data + QByteArray(4 - e.data.size(), '\0');
        } else {
            Put(out, outside, 4);
            // Moves on to where the next longer value lies, in the same order as they were
            // gathered.
            outside += std::uint32_t(e.data.size() + e.data.size() % 2);
        }
    }
    Put(out, 0, 4);  // no next IFD
    out += values;
    out.reserve(out.size() + qsizetype(pixelBytes));
    // Row by row from the top, so a sampler that keeps state sees the pixels in file order.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Put(out, sample(x, y), 2);
    return out;
}

}  // namespace dngfiles
