// AVIF through libavif and its AV1 decoder (dav1d): the primary image in
// 8 bits as libavif's own conversion gives it, straight into the memory the
// photo lives in, turned and mirrored as the file's irot and imir boxes say
// (its Exif orientation is a camera's record, not applied), with its profile.
#include <avif/avif.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "HugePageImage.h"
#include "IsoBoxes.h"
#include "LibraryMessages.h"
#include "PhotoReaders.h"

namespace {

struct DecoderDeleter {
    void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};

void Check(const QString& path, avifResult result, const avifDecoder* decoder) {
    if (result == AVIF_RESULT_OK)
        return;
    if (result == AVIF_RESULT_OUT_OF_MEMORY)
        throw std::bad_alloc();
    if (result == AVIF_RESULT_TRUNCATED_DATA)
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
    QString why = LibraryText(avifResultToString(result));
    const QString said = decoder && decoder->diag.error[0] ? LibraryText(decoder->diag.error) : LibraryMessages::First();
    if (!said.isEmpty())
        why += QStringLiteral(": ") + said;
    FailToLoad(path, QStringLiteral("the picture data is damaged or not supported (%1).").arg(why));
}

// The memory decoding takes, grounded in measurement: dav1d's picture (its
// planes, of 16 bits for deeper samples, alpha's too, and half a byte a
// pixel of its own), the photo, and for a turned one the picture as stored.
std::uint64_t DecodeMemory(const avifImage& image, bool alpha, bool turned) {
    const double planes = image.yuvFormat == AVIF_PIXEL_FORMAT_YUV444   ? 3
                          : image.yuvFormat == AVIF_PIXEL_FORMAT_YUV422 ? 2
                          : image.yuvFormat == AVIF_PIXEL_FORMAT_YUV400 ? 1
                                                                        : 1.5;
    const double pixels = double(image.width) * double(image.height);
    const double decoded = ((planes + (alpha ? 1 : 0)) * (image.depth > 8 ? 2 : 1) + 0.5) * pixels;
    return std::uint64_t(decoded) + PictureBytes(image.width, image.height) * (turned ? 2 : 1);
}

// The EXIF orientation of a quarter turns anticlockwise (irot) followed by
// a mirroring (imir: 0 top and bottom exchanged, 1 left and right), as the
// format orders them.
int OrientationOf(const avifImage& image) {
    const bool turned = image.transformFlags & AVIF_TRANSFORM_IROT;
    const bool mirrored = image.transformFlags & AVIF_TRANSFORM_IMIR;
    const int angle = turned ? image.irot.angle & 3 : 0;
    const int mirror = mirrored ? (image.imir.mode & 1) + 1 : 0;  // 0 none, 1 top-bottom, 2 left-right
    static constexpr int orientations[4][3] = {{1, 4, 2}, {8, 5, 7}, {3, 2, 4}, {6, 7, 5}};
    return orientations[angle][mirror];
}

std::shared_ptr<const ColourProfile> ProfileOf(const avifImage& image) {
    if (image.icc.size > 0) {
        if (image.icc.size > MaxIccBytes)
            return ColourProfile::Refused(QString(), QStringLiteral("profile too large"));
        return ColourProfile::FromIcc(
            QByteArray(reinterpret_cast<const char*>(image.icc.data), qsizetype(image.icc.size)));
    }
    const int primaries = int(image.colorPrimaries), transfer = int(image.transferCharacteristics);
    if (primaries == AVIF_COLOR_PRIMARIES_UNSPECIFIED && transfer == AVIF_TRANSFER_CHARACTERISTICS_UNSPECIFIED)
        return ColourProfile::Untagged();
    float values[8] = {};
    avifColorPrimariesGetValues(image.colorPrimaries, values);
    std::array<double, 8> xy{};
    std::copy(values, values + 8, xy.begin());
    return ProfileOfCicp(primaries, transfer, xy);
}

// The size the primary item's ispe box gives it, meta's pitm naming the item.
bool PrimarySize(const QByteArray& bytes, std::uint32_t& width, std::uint32_t& height) {
    const std::uint32_t item = PrimaryItem(bytes);
    if (item == 0)
        return false;
    const std::vector<IsoBox> properties = ItemProperties(bytes, item);
    const IsoBox* ispe = FindBox(properties, "ispe");
    if (!ispe || ispe->size < 12)
        return false;
    width = BigEndian(ispe->data + 4, 4), height = BigEndian(ispe->data + 8, 4);
    return true;
}

}  // namespace

Photo ReadAvif(const QString& path, const QByteArray& bytes) {
    if (!IsoBoxesComplete(bytes, true))
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
    // dav1d tells of damage on the standard error, with no hook libavif gives.
    LibraryMessages::TakeStandardError();
    const std::unique_ptr<avifDecoder, DecoderDeleter> decoder(avifDecoderCreate());
    if (!decoder)
        throw std::bad_alloc();
    decoder->maxThreads = int(std::max(1u, std::thread::hardware_concurrency()));
    // Files from encoders that leave out a box the format asks for still open,
    // as they do in other programs.
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    decoder->ignoreXMP = AVIF_TRUE;
    Check(path,
          avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 std::size_t(bytes.size())),
          decoder.get());
    const avifResult parsed = avifDecoderParse(decoder.get());
    // libavif refuses more than it decodes as a failure to parse: said so by name.
    std::uint32_t claimedWidth = 0, claimedHeight = 0;
    if (parsed != AVIF_RESULT_OK && PrimarySize(bytes, claimedWidth, claimedHeight) &&
        std::uint64_t(claimedWidth) * claimedHeight > decoder->imageSizeLimit)
        FailToLoad(path, QStringLiteral("the picture is too large for the AVIF decoder (%1 x %2 pixels; at most %3 "
                                        "megapixels).")
                             .arg(claimedWidth)
                             .arg(claimedHeight)
                             .arg(decoder->imageSizeLimit >> 20));
    Check(path, parsed, decoder.get());
    const avifImage& header = *decoder->image;
    CheckPhotoSize(path, header.width, header.height);
    CheckDecodeMemory(path, header.width, header.height, int(header.depth),
                      DecodeMemory(header, decoder->alphaPresent, OrientationOf(header) != 1));
    Check(path, avifDecoderNextImage(decoder.get()), decoder.get());
    const avifImage& image = *decoder->image;
    const std::int32_t w = std::int32_t(image.width), h = std::int32_t(image.height);
    CheckPhotoSize(path, w, h);

    Photo photo;
    photo.info.format = QStringLiteral("AVIF");
    photo.info.bitDepth = int(image.depth);
    photo.info.orientation = OrientationOf(image);
    photo.info.profile = ProfileOf(image);

    // Upright files decode into the photo's own memory; turned ones into a
    // picture of their stored size, then placed.
    const bool turned = photo.info.orientation >= 5;
    photo.pixels = HugePageImage(turned ? h : w, turned ? w : h);
    QImage stored;
    if (photo.info.orientation != 1)
        stored = HugePageImage(w, h);
    QImage& target = stored.isNull() ? photo.pixels : stored;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, &image);
    rgb.format = AVIF_RGB_FORMAT_BGRA;  // Qt's ARGB32 in memory
    rgb.depth = 8;
    // libyuv brings deeper samples to 8 bits its own way; the reference
    // decoder's pictures are libavif's own rounding.
    rgb.avoidLibYUV = image.depth > 8;
    rgb.pixels = target.bits();
    rgb.rowBytes = std::uint32_t(target.bytesPerLine());
    Check(path, avifImageYUVToRGB(&image, &rgb), nullptr);
    if (!stored.isNull())
        for (std::int32_t y = 0; y < h; ++y)
            PlaceRow(reinterpret_cast<const Argb*>(stored.constScanLine(y)), y, w, h, photo.info.orientation,
                     photo.pixels.bits(), photo.pixels.bytesPerLine());
    return photo;
}
