#pragma once
// Writes small photo files, good and damaged, for the loading tests.
#include <utility>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace photofiles {

// A GIF of 2 x 1 pixels: red, blue.
QByteArray TinyGif();
// Qt's encoding of the image in the given format ("png", "jpg", ...).
QByteArray Encode(const QImage& image, const char* format, int quality = -1);
// A JPEG whose EXIF orientation asks for a turn of 90 degrees clockwise.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation);
// A PNG whose IDAT chunk carries a wrong checksum.
QByteArray WithBrokenIdatCrc(const QByteArray& png);
// Headers that claim a picture of width x height and hold no pixels.
QByteArray HugePngHeader(int width, int height);
QByteArray HugeBmpHeader(int width, int height);
// A noisy picture, so that compressed files are not trivially small.
QImage Noise(int width, int height, unsigned seed = 1);
// Bands of solid colour side by side, each as many columns wide as given, 10 rows high.
QImage Blocks(const std::vector<std::pair<QRgb, int>>& bands);

// An 8-bit indexed picture as a GIF (its LZW codes kept at 9 bits by clear
// codes) and as an RLE8 BMP (runs of one value, an end-of-line after each
// row, an end-of-bitmap); Qt writes neither.
QByteArray Gif(const QImage& indexed8);
QByteArray Rle8Bmp(const QImage& indexed8);

// The WebP (of a picture width x height) in its extended form, carrying the
// ICC profile given in an ICCP chunk.
QByteArray WebpWithIcc(const QByteArray& webp, int width, int height, const QByteArray& icc);

// A PNG chunk of that type and data, its checksum right.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data);
// The PNG with the chunks (made by PngChunk) put before its first IDAT.
QByteArray WithPngChunks(const QByteArray& png, const QByteArray& chunks);
// A zlib stream of the data repeated that many times, made a piece at a time.
QByteArray Deflated(const QByteArray& data, int times = 1);

bool Write(const QString& path, const QByteArray& bytes);

}  // namespace photofiles
