#pragma once
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "ColourProfile.h"
#include "JpegDecoder.h"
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

// The most a photo file is read: a picture of MaxPhotoPixels stored
// uncompressed at 16 bits a sample with alpha, 8 bytes a pixel (4 GiB), the
// widest any reader takes (Qt's are given that much memory: a float TIFF
// that fits it is no larger), and 64 MiB for its metadata; compressed
// formats take less.
inline constexpr std::size_t MaxPhotoFileBytes = std::size_t(MaxPhotoPixels) * 8 + (std::size_t(64) << 20);

// Decodes a photo file of any format the program reads (JPEG, PNG, BMP, GIF,
// WebP, TIFF, HEIF and AVIF, JPEG XL, camera RAW), with its colour profile.
// Samples of more than 8 bits are rounded to 8: v * 255 / max, to nearest.
// Throws KelvaroError naming the file when the file cannot be read, is not a
// picture, is damaged or is too large; the size is judged from the header,
// before the picture's memory is taken.
Photo DecodePhoto(const QString& path);
// Its pixels alone.
QImage LoadPhoto(const QString& path);
// The same from the file's bytes, which path only names in errors.
Photo DecodePhotoData(const QString& path, const QByteArray& bytes);

// False when a JPEG stream ends before its end-of-image marker. Data that is
// not a JPEG, or whose structure is unusual, is left to the decoder (true).
bool JpegLooksComplete(const QByteArray& data);
// The same for BMP, by the rows the header claims against the data there is
// (RLE walked to its end-of-bitmap), and for GIF, by the first picture's
// data blocks walked to their terminator.
bool BmpLooksComplete(const QByteArray& data);
bool GifLooksComplete(const QByteArray& data);

PixelView ViewOf(const QImage& argb32);

// The photo's pixels as a screen shows them: the same image for sRGB and
// untagged photos, the pixels converted into sRGB for any other profile.
QImage ShownColours(const Photo& photo);

// Encodes the picture as PNG and writes it whole or not at all, under the
// name given, whatever its bytes. Throws KelvaroError naming the file.
void WritePngFile(const QImage& image, const QString& path);

// The JPEG path alone, as LoadPhoto takes it for the file's bytes: the
// picture decoded straight from libjpeg and turned as its EXIF says, or a
// null image where it leaves the file to Qt's reader.
QImage LoadJpegDirect(const QString& path, const QByteArray& bytes);
