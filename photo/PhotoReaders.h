#pragma once
// The readers behind DecodePhoto, one a format family, and what they share.
#include <array>
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

#include "Photo.h"

enum class PhotoFamily { Jpeg, Heif, Avif, JpegXl, Raw, Tiff, Other };

// Which reader takes the file: by its first bytes, and for camera RAW files
// that look like TIFF by their ending too.
PhotoFamily FamilyOf(const QByteArray& bytes, const QString& path);

[[noreturn]] void FailToLoad(const QString& path, const QString& reason);
// A library's message on one line, as a reason in the program's own.
QString LibraryText(const char* text);

// Refuses a picture of more than MaxPhotoPixels, before its memory is taken.
void CheckPhotoSize(const QString& path, std::int64_t width, std::int64_t height);
// Refuses a picture whose decoding would take more than DecodeMemoryBudget():
// bytes is its reader's estimate, from the header, of its library's buffers
// and the photo kept at once, for width x height pixels of bits a sample.
void CheckDecodeMemory(const QString& path, std::int64_t width, std::int64_t height, int bits, std::uint64_t bytes);
// The photo's own pixels, 4 bytes each.
constexpr std::uint64_t PictureBytes(std::int64_t width, std::int64_t height) {
    return std::uint64_t(width) * std::uint64_t(height) * 4;
}

// Puts row y (width pixels) of a picture stored width x height where an EXIF
// orientation puts it in the upright picture at bits.
void PlaceRow(const Argb* row, std::int32_t y, std::int32_t width, std::int32_t height, int orientation,
              std::uint8_t* bits, qsizetype bytesPerLine);

// A sample of 0 to max brought to 8 bits, to nearest: (v * 255 + max / 2) / max.
constexpr std::uint32_t To8Bits(std::uint32_t v, std::uint32_t max) { return (v * 255 + max / 2) / max; }

// The readers: the photo, or a KelvaroError naming the file. ReadJpeg
// returns false where it leaves a file to Qt's reader (which then tells what
// is wrong with it).
bool ReadJpeg(const QString& path, const QByteArray& bytes, Photo& photo);
Photo ReadWithQt(const QString& path, const QByteArray& bytes);
// Whether one of Qt's readers knows a file by its first bytes, or by its
// ending where its format has no signature.
bool QtCanRead(const QByteArray& head, const QString& path);
Photo ReadTiff(const QString& path, const QByteArray& bytes);
Photo ReadHeif(const QString& path, const QByteArray& bytes);
Photo ReadAvif(const QString& path, const QByteArray& bytes);
Photo ReadJpegXl(const QString& path, const QByteArray& bytes);
Photo ReadRaw(const QString& path, const QByteArray& bytes);

// The profile of an ICC profile's bytes, or none for no bytes.
std::shared_ptr<const ColourProfile> ProfileOf(const QByteArray& icc);

// A PNG's colours: its ICC profile (iCCP, inflated to at most MaxIccBytes),
// or sRGB (sRGB), or what its gamma and chromaticities (gAMA and cHRM
// together) make, in that order of precedence; untagged otherwise. Null for
// data that is not a PNG.
std::shared_ptr<const ColourProfile> PngProfile(const QByteArray& bytes);
// The profile that colour code points (ITU-T H.273: primaries, transfer)
// name, the primaries also given as CIE xy (red, green, blue, white); the
// high dynamic range curves (PQ, HLG) and unknown ones are refused by name,
// unspecified primaries are untagged.
std::shared_ptr<const ColourProfile> ProfileOfCicp(int primaries, int transfer, const std::array<double, 8>& xy);
// The ICC profile of a WebP file's ICCP chunk; empty without one.
QByteArray WebpIcc(const QByteArray& bytes);
