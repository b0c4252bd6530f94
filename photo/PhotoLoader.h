#pragma once
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "Photo.h"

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
