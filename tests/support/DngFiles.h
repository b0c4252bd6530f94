#pragma once
#include <cstdint>
#include <functional>

#include <QByteArray>

namespace dngfiles {

// A little-endian DNG of one IFD: 16-bit samples of an RGGB Bayer mosaic,
// uncompressed, with the tags a raw developer needs: DNGVersion 1.4, a
// colour matrix that makes the camera's RGB linear sRGB, a neutral white
// balance as shot, black 0 and white 65535, and the TIFF orientation.
QByteArray Make(int width, int height, const std::function<std::uint16_t(int x, int y)>& sample, int orientation = 1);

}  // namespace dngfiles
