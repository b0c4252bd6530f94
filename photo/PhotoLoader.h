#pragma once
#include <cstdint>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "JpegDecoder.h"
#include "PixelView.h"


// Decodes a photo file, applies its EXIF orientation and returns it as
// non-premultiplied ARGB32. Throws KelvaroError naming the file when the file
// cannot be read, is not a picture, is damaged or is too large.
QImage LoadPhoto(const QString& path);

// False when a JPEG stream ends before its end-of-image marker. Data that is
// not a JPEG, or whose structure is unusual, is left to the decoder (true).
bool JpegLooksComplete(const QByteArray& data);

PixelView ViewOf(const QImage& argb32);

// Encodes the picture as PNG and writes it whole or not at all, under the
// name given, whatever its bytes. Throws KelvaroError naming the file.
void WritePngFile(const QImage& image, const QString& path);

// The JPEG path alone, as LoadPhoto takes it for the file's bytes: the
// picture decoded straight from libjpeg and turned as its EXIF says, or a
// null image where it leaves the file to Qt's reader.
QImage LoadJpegDirect(const QString& path, const QByteArray& bytes);
