// TIFF through libtiff: RGB and grey of 8 or 16 bits, with or without
// alpha, read here sample by sample, so that colours under unassociated
// alpha stay as stored (Qt's reader premultiplies them); other kinds
// (palette, bilevel, CMYK, YCbCr, floats) through Qt's reader. Every TIFF's
// profile is its own ICC tag, read with LittleCMS.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "HugePageImage.h"
#include "PhotoReaders.h"

namespace {

struct Memory {
    const QByteArray& bytes;
    toff_t at = 0;
    QString error;  // libtiff's first error
};

tmsize_t ReadMemory(thandle_t h, void* out, tmsize_t size) {
    auto* m = static_cast<Memory*>(h);
    const toff_t left = toff_t(m->bytes.size()) > m->at ? toff_t(m->bytes.size()) - m->at : 0;
    const auto n = tmsize_t(std::min<toff_t>(left, toff_t(size)));
    std::memcpy(out, m->bytes.constData() + m->at, std::size_t(n));
    m->at += toff_t(n);
    return n;
}
tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekMemory(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(h);
    m->at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : toff_t(m->bytes.size()) + offset;
    return m->at;
}
int CloseMemory(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t h) { return toff_t(static_cast<Memory*>(h)->bytes.size()); }
int MapMemory(thandle_t h, void** base, toff_t* size) {
    auto* m = static_cast<Memory*>(h);
    *base = const_cast<char*>(m->bytes.constData());
    *size = toff_t(m->bytes.size());
    return 1;
}
void UnmapMemory(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* m = static_cast<Memory*>(user);
    if (m->error.isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        m->error = QString::fromUtf8(text);
    }
    return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

template <class T>
T Field(TIFF* tif, ttag_t tag, T otherwise) {
    T value{};
    return TIFFGetFieldDefaulted(tif, tag, &value) == 1 ? value : otherwise;
}

// How the samples of a picture read here are laid out.
struct Layout {
    std::uint32_t width = 0, height = 0;
    int bits = 8;           // 8 or 16
    int samples = 3;        // a pixel's, extra ones included
    int colours = 3;        // 3 (RGB) or 1 (grey)
    bool alpha = false;     // the sample after the colours
    bool premultiplied = false;
    bool inverted = false;  // a grey of white 0
    bool planar = false;    // each sample in its own plane
};

// The layout of the pictures read here, or false for Qt's reader's kinds.
bool LayoutOf(TIFF* tif, Layout& l) {
    const auto photometric = Field<std::uint16_t>(tif, TIFFTAG_PHOTOMETRIC, 0xFFFF);
    const auto format = Field<std::uint16_t>(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    l.bits = Field<std::uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
    l.samples = Field<std::uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    l.colours = photometric == PHOTOMETRIC_RGB ? 3 : 1;
    if ((photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_MINISBLACK &&
         photometric != PHOTOMETRIC_MINISWHITE) ||
        format != SAMPLEFORMAT_UINT || (l.bits != 8 && l.bits != 16) || l.samples < l.colours)
        return false;
    l.inverted = photometric == PHOTOMETRIC_MINISWHITE;
    l.planar = l.samples > 1 && Field<std::uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_SEPARATE;
    std::uint16_t extras = 0;
    std::uint16_t* kinds = nullptr;
    if (l.samples > l.colours && TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &kinds) == 1 && extras > 0) {
        // An alpha of no stated kind is taken as libtiff and Qt take it: associated.
        l.alpha = true;
        l.premultiplied = kinds[0] != EXTRASAMPLE_UNASSALPHA;
    }
    return TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height) == 1;
}

// Rows y0 .. y1 of the picture, its samples interleaved, into band (a row
// after another, width * samples each): the strips or tiles that hold them,
// plane by plane. False where libtiff fails.
bool ReadBand(TIFF* tif, const Layout& l, std::uint32_t y0, std::uint32_t y1, std::vector<std::uint8_t>& piece,
              std::uint8_t* band) {
    const std::size_t sampleBytes = std::size_t(l.bits / 8);
    const bool tiled = TIFFIsTiled(tif);
    const std::uint32_t pieceWidth = tiled ? Field<std::uint32_t>(tif, TIFFTAG_TILEWIDTH, l.width) : l.width;
    const int planes = l.planar ? l.samples : 1, perPiece = l.planar ? 1 : l.samples;
    for (int plane = 0; plane < planes; ++plane)
        for (std::uint32_t x0 = 0; x0 < l.width; x0 += pieceWidth) {
            const tmsize_t got = tiled ? TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x0, y0, 0, std::uint16_t(plane)),
                                                             piece.data(), tmsize_t(piece.size()))
                                       : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, std::uint16_t(plane)),
                                                              piece.data(), tmsize_t(piece.size()));
            if (got < 0)
                return false;
            const std::size_t columns = std::min(pieceWidth, l.width - x0);
            for (std::uint32_t y = y0; y < y1; ++y) {
                const std::uint8_t* in = piece.data() + std::size_t(y - y0) * pieceWidth * perPiece * sampleBytes;
                std::uint8_t* out = band + (std::size_t(y - y0) * l.width + x0) * std::size_t(l.samples) * sampleBytes;
                if (!l.planar) {
                    std::memcpy(out, in, columns * std::size_t(l.samples) * sampleBytes);
                    continue;
                }
                for (std::size_t x = 0; x < columns; ++x)
                    std::memcpy(out + (x * std::size_t(l.samples) + std::size_t(plane)) * sampleBytes,
                                in + x * sampleBytes, sampleBytes);
            }
        }
    return true;
}

// A row of samples as 8-bit ARGB: 16 bits rounded, associated alpha taken
// out at the samples' own precision, as Qt's reader does.
void ToArgb(const Layout& l, const std::uint8_t* band, Argb* row) {
    const std::uint32_t max = l.bits == 16 ? 65535 : 255;
    for (std::uint32_t x = 0; x < l.width; ++x) {
        std::uint32_t v[4] = {0, 0, 0, max};  // opaque unless the file has alpha
        for (int c = 0; c < l.colours + int(l.alpha); ++c) {
            const std::size_t at = std::size_t(x) * std::size_t(l.samples) + std::size_t(c);
            v[c] = l.bits == 16 ? reinterpret_cast<const std::uint16_t*>(band)[at] : band[at];
        }
        if (l.inverted)
            v[0] = max - v[0];
        if (l.colours == 1) {
            if (l.alpha)
                v[3] = v[1];
            v[1] = v[2] = v[0];
        }
        const std::uint32_t a = v[3];
        if (l.premultiplied)
            for (int c = 0; c < 3; ++c)
                v[c] = a == 0 ? 0 : std::min(max, (v[c] * max + a / 2) / a);
        row[x] = To8Bits(a, max) << 24 | To8Bits(v[0], max) << 16 | To8Bits(v[1], max) << 8 | To8Bits(v[2], max);
    }
}

// The memory reading takes beyond the photo: the strip or tile libtiff
// decodes into, and a band of rows of its samples, as read here; Qt's reader
// reads the kinds it takes into a picture of 4 to 16 bytes a pixel (16-bit
// samples in 8 bytes, floats in 16), and they are brought to 8 bits.
std::uint64_t ReadingMemory(TIFF* tif, const Layout* ours, std::uint32_t width, std::uint32_t height) {
    const std::uint64_t piece = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    if (ours) {
        const std::uint32_t rows = std::max<std::uint32_t>(
            1, TIFFIsTiled(tif) ? Field<std::uint32_t>(tif, TIFFTAG_TILELENGTH, height)
                                : Field<std::uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, height));
        return piece + std::uint64_t(width) * std::uint64_t(ours->samples) * std::uint64_t(ours->bits / 8) *
                           std::min(rows, height);
    }
    const int bits = Field<std::uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
    return piece + std::uint64_t(width) * height * (bits > 16 ? 16 : bits > 8 ? 8 : 4);
}

}  // namespace

Photo ReadTiff(const QString& path, const QByteArray& bytes) {
    if (!TiffLooksComplete(bytes))
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
    Memory memory{bytes};
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                               TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    const std::unique_ptr<TIFF, void (*)(TIFF*)> file(
        TIFFClientOpenExt("photo", "r", &memory, ReadMemory, WriteNothing, SeekMemory, CloseMemory, SizeOfMemory,
                          MapMemory, UnmapMemory, options.get()),
        TIFFClose);
    if (!file)
        FailToLoad(path, QStringLiteral("the TIFF data is damaged (%1).").arg(memory.error));
    TIFF* tif = file.get();
    std::uint32_t iccSize = 0;
    void* icc = nullptr;
    const std::shared_ptr<const ColourProfile> profile =
        TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccSize, &icc) == 1 && icc
            ? ProfileOf(QByteArray(static_cast<const char*>(icc), qsizetype(iccSize)))
            : ColourProfile::Untagged();
    std::uint32_t width = 0, height = 0;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1)
        CheckPhotoSize(path, width, height);
    // A strip or tile that runs past the end of the file: the file was cut.
    for (std::uint32_t i = 0, n = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif); i < n; ++i)
        if (TIFFGetStrileOffset(tif, i) + TIFFGetStrileByteCount(tif, i) > std::uint64_t(bytes.size()))
            FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
    Layout l;
    const bool ours = LayoutOf(tif, l);
    if (width > 0 && height > 0)
        CheckDecodeMemory(path, width, height, Field<std::uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1),
                          ReadingMemory(tif, ours ? &l : nullptr, width, height) + PictureBytes(width, height));
    if (!ours) {
        Photo photo = ReadWithQt(path, bytes);
        photo.info.profile = profile;
        return photo;
    }
    CheckPhotoSize(path, l.width, l.height);

    Photo photo;
    photo.info.format = QStringLiteral("TIFF");
    photo.info.bitDepth = l.bits;
    photo.info.profile = profile;
    const auto orientation = Field<std::uint16_t>(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    photo.info.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    const auto w = std::int32_t(l.width), h = std::int32_t(l.height);
    photo.pixels = photo.info.orientation >= 5 ? HugePageImage(h, w) : HugePageImage(w, h);

    // A band of rows is a strip or a row of tiles; its rows past the picture's are not kept.
    const std::uint32_t bandRows = std::max<std::uint32_t>(
        1, TIFFIsTiled(tif) ? Field<std::uint32_t>(tif, TIFFTAG_TILELENGTH, l.height)
                            : Field<std::uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, l.height));
    std::vector<std::uint8_t> piece(std::size_t(TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif)));
    std::vector<std::uint8_t> band(std::size_t(l.width) * std::size_t(l.samples) * std::size_t(l.bits / 8) *
                                   std::min(bandRows, l.height));
    std::vector<Argb> row(l.width);
    for (std::uint32_t y0 = 0; y0 < l.height; y0 += std::min(bandRows, l.height)) {
        const std::uint32_t y1 = y0 + std::min(bandRows, l.height - y0);
        if (!ReadBand(tif, l, y0, y1, piece, band.data()))
            FailToLoad(path, QStringLiteral("the TIFF data is damaged (%1).").arg(memory.error));
        for (std::uint32_t y = y0; y < y1; ++y) {
            ToArgb(l, band.data() + std::size_t(y - y0) * l.width * std::size_t(l.samples) * std::size_t(l.bits / 8),
                   row.data());
            PlaceRow(row.data(), std::int32_t(y), w, h, photo.info.orientation, photo.pixels.bits(),
                     photo.pixels.bytesPerLine());
        }
    }
    return photo;
}
