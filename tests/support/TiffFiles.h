#pragma once
#include <array>
#include <functional>

#include <QByteArray>

namespace tifffiles {

// How a test TIFF is written with libtiff.
struct Encoding {
    int bits = 8;        // 8 or 16 a sample
    bool grey = false;   // one colour sample, else RGB
    bool palette = false;  // 8-bit indices into a palette of grey steps: red i, green 255 - i, blue i / 2
    enum class Alpha { None, Associated, Unassociated } alpha = Alpha::None;
    bool planar = false;  // each sample in its own plane
    bool tiled = false;   // 16 x 16 tiles, else strips of 3 rows
    int compression = 1;  // libtiff's COMPRESSION_*
    int orientation = 1;  // the Orientation tag
    QByteArray icc;       // an ICC profile to carry; none when empty
};

// A TIFF of width x height whose pixel (x, y), in the order stored, holds
// the samples given (colours, then alpha; only the first of the colours for
// grey), at the encoding's bits.
QByteArray Encode(int width, int height, const Encoding& encoding,
                  const std::function<std::array<quint16, 4>(int x, int y)>& samples);

}  // namespace tifffiles
