/*
 * Makes the bytes of a TIFF by letting libtiff write a temporary file and reading it back. The
 * tags go in first, since they fix the layout; then the caller's function is asked for each pixel
 * and the samples are handed over a strip or tile at a time, plane by plane when they are kept
 * apart. A file that cannot be created or a piece that cannot be encoded throws, while a file that
 * cannot be read back gives an empty array.
 */
#include "TiffFiles.h"

#include <tiffio.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <vector>

namespace tifffiles {

QByteArray Encode(int width, int height, const Encoding& e,
                  const std::function<std::array<quint16, 4>(int x, int y)>& samples) {
    QTemporaryDir dir;
    const QString path = dir.filePath("test.tif");
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        throw std::runtime_error("libtiff cannot write " + path.toStdString());
    // Grey with alpha has 1 colour and 2 samples, RGB with alpha 3 and 4; palette indices count as
    // one colour.
    const int colours = e.grey || e.palette ? 1 : 3, count = colours + (e.alpha != Encoding::Alpha::None);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, e.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, count);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 e.palette ? PHOTOMETRIC_PALETTE : e.grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    if (e.palette) {
        // TIFF palette entries have 16 bits, so a step is multiplied by 257 to fill the range: 255
        // becomes 65535. libtiff takes 2 to the power of the bits per sample from each array, so
        // 256 entries fit 8 bits only.
        std::vector<uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < 256; ++i)
            red[i] = uint16_t(i * 257), green[i] = uint16_t((255 - i) * 257), blue[i] = uint16_t(i / 2 * 257);
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, e.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, e.compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, e.orientation);
    if (e.alpha != Encoding::Alpha::None) {
        const uint16_t kind = e.alpha == Encoding::Alpha::Associated ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (!e.icc.isEmpty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(e.icc.size()), e.icc.constData());
    const int pieceWidth = e.tiled ? 16 : width, pieceHeight = e.tiled ? 16 : 3;
    if (e.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 3);
    }
    const int planes = e.planar ? count : 1, perPixel = e.planar ? 1 : count, bytes = e.bits / 8;
    std::vector<uint8_t> piece(std::size_t(pieceWidth) * pieceHeight * perPixel * bytes);
    // Runs on from plane to plane: libtiff numbers the pieces left to right, top to bottom, then
    // by plane. Tiles of a 20 x 20 picture number 0 to 3 in the first plane and start at 4 in the
    // second.
    uint32_t index = 0;
    for (int plane = 0; plane < planes; ++plane)
        for (int y0 = 0; y0 < height; y0 += pieceHeight)
            for (int x0 = 0; x0 < width; x0 += pieceWidth, ++index) {
                // A tile over the right or bottom edge keeps zeros outside the picture, not
                // samples of the tile before.
                std::fill(piece.begin(), piece.end(), 0);
                // The last strip may be shorter, one row at y0 = 6 for a height of 7; a tile is
                // handed over whole.
                const int rows = e.tiled ? pieceHeight : std::min(pieceHeight, height - y0);
                for (int y = 0; y < rows && y0 + y < height; ++y)
                    for (int x = 0; x < pieceWidth && x0 + x < width; ++x) {
                        const std::array<quint16, 4> v = samples(x0 + x, y0 + y);
                        for (int s = 0; s < perPixel; ++s) {
                            const int sample = e.planar ? plane : s;
                            // Alpha is the fourth value whatever the colours.
                            const quint16 value = sample == colours ? v[3] : v[std::size_t(sample)];
                            // Counted in samples, not bytes, so it serves both widths.
                            const std::size_t at = (std::size_t(y) * pieceWidth + x) * perPixel + s;
                            if (bytes == 2)
                                reinterpret_cast<uint16_t*>(piece.data())[at] = value;
                            else
                                piece[at] = uint8_t(value);
                        }
                    }
                const tmsize_t size = tmsize_t(std::size_t(pieceWidth) * rows * perPixel * bytes);
                const tmsize_t written = e.tiled ? TIFFWriteEncodedTile(tif, index, piece.data(), size)
                                                 : TIFFWriteEncodedStrip(tif, index, piece.data(), size);
                if (written < 0)
                    throw std::runtime_error("libtiff cannot encode");
            }
    // Closing writes out the directory of tags, so the file is complete only after this.
    TIFFClose(tif);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace tifffiles
