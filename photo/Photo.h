#pragma once
// A photo as the readers give it, and what every reader and its users share.
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "ColourProfile.h"
#include "JpegDecoder.h"
#include "PhotoLimits.h"
#include "ImageView.h"
#include "PixelView.h"

// What a photo file holds besides its pixels.
struct PhotoInfo {
    QString format;   // "JPEG", "PNG", "HEIF", "AVIF", "JPEG XL", "camera RAW (NEF)", ...
    int bitDepth = 8;  // bits a sample in the file
    int orientation = 1;  // the EXIF-style orientation (1 to 8) that was applied
    std::shared_ptr<const ColourProfile> profile = ColourProfile::Untagged();
};

// A photo as loaded: its pixels, the file's own values brought to 8 bits a
// channel and turned upright, as non-premultiplied ARGB32; and what it is.
struct Photo {
    QImage pixels;
    PhotoInfo info;
};

// False when a JPEG stream ends before its end-of-image marker. Data that is
// not a JPEG, or whose structure is unusual, is left to the decoder (true).
bool JpegLooksComplete(const QByteArray& data);
// The same for BMP, by the rows the header claims against the data there is
// (RLE walked to its end-of-bitmap), and for GIF, by the first picture's
// data blocks walked to their terminator.
bool BmpLooksComplete(const QByteArray& data);
bool GifLooksComplete(const QByteArray& data);
// The same for PNG, by its chunks walked to IEND; for WebP, by its RIFF
// size and chunks; for TIFF, by its first directory, the values it points
// to, and (classic or BigTIFF) nothing past the end.
bool PngLooksComplete(const QByteArray& data);
bool WebpLooksComplete(const QByteArray& data);
bool TiffLooksComplete(const QByteArray& data);

