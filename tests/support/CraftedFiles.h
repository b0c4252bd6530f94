#pragma once
// Tiny real photo files made to claim another size: their size fields
// patched, their pixel data left as it is.
#include <QByteArray>

namespace craftedfiles {

// HEIF or AVIF: every ispe box (the item's size).
QByteArray WithIspe(const QByteArray& file, quint32 width, quint32 height);
// PNG: the IHDR chunk, its checksum made right again.
QByteArray WithPngSize(const QByteArray& png, quint32 width, quint32 height);
// JPEG: the frame header (baseline or progressive).
QByteArray WithJpegSize(const QByteArray& jpeg, int width, int height);
// TIFF or DNG (classic, either byte order): the first directory's
// ImageWidth, ImageLength and RowsPerStrip (one strip for the whole picture).
QByteArray WithTiffSize(const QByteArray& tiff, quint32 width, quint32 height);
// The same for one tag of one value (StripByteCounts, say), made a LONG.
QByteArray WithTiffTag(const QByteArray& tiff, quint16 tag, quint32 value);
// JPEG XL: the codestream's size header rewritten, the rest of its bits
// after it; a file in the container becomes its bare codestream.
QByteArray WithJxlSize(const QByteArray& jxl, quint32 width, quint32 height);
// BMP (a BITMAPINFOHEADER), GIF (the screen and the first picture) and lossy
// WebP (the VP8 frame header).
QByteArray WithBmpSize(const QByteArray& bmp, qint32 width, qint32 height);
QByteArray WithGifSize(const QByteArray& gif, quint16 width, quint16 height);
QByteArray WithWebpSize(const QByteArray& webp, quint16 width, quint16 height);

}  // namespace craftedfiles
