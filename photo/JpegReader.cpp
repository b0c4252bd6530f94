// JPEG straight from libjpeg into the photo's pixels, with its CMYK profile
// applied; what it leaves goes to Qt's reader.
#include <vector>

#include "CmykProfile.h"
#include "HugePageImage.h"
#include "JpegCount.h"
#include "JpegDecoder.h"
#include "PhotoReaders.h"

namespace {

// Decodes a JPEG straight into the picture, turned as its EXIF says, or
// false to leave the verdict to Qt's reader (which then says what is wrong).
bool DecodeJpeg(const QString& path, const QByteArray& bytes, Photo& photo) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    JpegDecoder decoder;
    const bool complete = JpegLooksComplete(data, std::size_t(bytes.size()));
    if (!decoder.ReadHeader(data, std::size_t(bytes.size()))) {
        // Not damage, and Qt's reader would call it that.
        if (decoder.HeaderRefusal() == JpegDecoder::Refusal::Precision)
            FailToLoad(path, QStringLiteral("%1-bit JPEG is not supported; only 8-bit JPEG is.").arg(decoder.Precision()));
        if (decoder.HeaderRefusal() == JpegDecoder::Refusal::SideTooLong) {
            const bool wide = decoder.Width() > MaxJpegSide, tall = decoder.Height() > MaxJpegSide;
            FailToLoad(path, QStringLiteral("the picture is too %1 for the JPEG decoder (%2 x %3 pixels; at most %4 "
                                            "pixels a side).")
                                 .arg(wide && tall ? QStringLiteral("large") : tall ? QStringLiteral("tall")
                                                                                    : QStringLiteral("wide"))
                                 .arg(decoder.Width())
                                 .arg(decoder.Height())
                                 .arg(MaxJpegSide));
        }
        // A header that ends early is a cut, not a damage for Qt's reader to name.
        if (!complete)
            FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
        return false;
    }
    const std::int32_t w = decoder.Width(), h = decoder.Height();
    CheckPhotoSize(path, w, h);
    if (!complete)
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
    // libjpeg's own, the photo, and the strip of rows a turned one passes through.
    const std::uint64_t turning = decoder.Orientation() == 1 ? 0 : std::uint64_t(w) * 16 * sizeof(Argb);
    CheckDecodeMemory(path, w, h, 8, decoder.DecoderMemory() + PictureBytes(w, h) + turning);
    // A CMYK picture with its profile is converted into sRGB row by row.
    const std::vector<std::uint8_t>& icc = decoder.IccProfile();
    const QByteArray iccBytes(reinterpret_cast<const char*>(icc.data()), qsizetype(icc.size()));
    std::unique_ptr<CmykToSrgb> cmyk;
    QString cmykName, cmykProblem;
    if (decoder.Cmyk() && !icc.empty() && (cmyk = CmykToSrgb::FromIcc(iccBytes, cmykName, cmykProblem)))
        decoder.KeepCmyk();
    const int orientation = decoder.Orientation();
    const bool turned = orientation >= 5;
    QImage decoded = HugePageImage(turned ? h : w, turned ? w : h);
    std::uint8_t* bits = decoded.bits();
    const qsizetype bytesPerLine = decoded.bytesPerLine();
    // Rows land in place, or pass through a strip to be turned.
    std::vector<Argb> strip(orientation == 1 ? 0 : std::size_t(w) * 16);
    const bool ok = decoder.Decode(
        [&](std::int32_t y) {
            return orientation == 1 ? bits + y * bytesPerLine
                                    : reinterpret_cast<std::uint8_t*>(strip.data() + std::size_t(y % 16) * w);
        },
        [&](std::int32_t y0, std::int32_t y1) {
            for (std::int32_t y = y0; y < y1; ++y) {
                auto* row = orientation == 1 ? reinterpret_cast<Argb*>(bits + y * bytesPerLine)
                                             : strip.data() + std::size_t(y % 16) * w;
                if (cmyk)
                    cmyk->Convert(reinterpret_cast<std::uint8_t*>(row), w);
                if (orientation != 1)
                    PlaceRow(row, y, w, h, orientation, bits, bytesPerLine);
            }
        });
    if (!ok && decoder.Stopped() == JpegDecoder::Stop::Truncated)
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
    // Qt's reader would fill the rest of a picture of any size with grey.
    if (!ok && decoder.Stopped() == JpegDecoder::Stop::Damaged)
        FailToLoad(path, QStringLiteral("the picture data is damaged (%1).").arg(QString::fromStdString(decoder.Error())));
    if (!ok)
        return false;
    photo.pixels = std::move(decoded);
    photo.info.format = QStringLiteral("JPEG");
    photo.info.orientation = orientation;
    if (cmyk)
        photo.info.profile = ColourProfile::ConvertedFrom(cmykName);
    else if (decoder.Cmyk() && !icc.empty())
        photo.info.profile = ColourProfile::Refused(cmykName, cmykProblem);
    else
        photo.info.profile = ProfileOf(iccBytes);
    return true;
}

}  // namespace

bool ReadJpeg(const QString& path, const QByteArray& bytes, Photo& photo) {
    return DecodeJpeg(path, bytes, photo);
}

QImage LoadJpegDirect(const QString& path, const QByteArray& bytes) {
    Photo photo;
    DecodeJpeg(path, bytes, photo);
    return photo.pixels;
}
