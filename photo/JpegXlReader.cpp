// JPEG XL through libjxl: the image turned as its header says, in the
// colours its profile for the decoded data names.
#include <jxl/decode.h>

#include <memory>
#include <vector>

#include <QRegularExpression>

#include "HugePageImage.h"
#include "IsoBoxes.h"
#include "LibraryMessages.h"
#include "PhotoReaders.h"

namespace {

// libjxl says why it failed only on the standard error, as
// "./lib/jxl/decode.cc:2143: JXL_FAILURE: missing input": the words alone.
QString WhyItFailed() {
    QString why = LibraryMessages::First();
    why.remove(QRegularExpression(QStringLiteral("^\\S+:\\d+: (JXL_FAILURE: )?")));
    return why;
}

[[noreturn]] void Damaged(const QString& path, const char* what) {
    const QString why = WhyItFailed();
    FailToLoad(path, QStringLiteral("the JPEG XL data is %1%2.")
                         .arg(QLatin1String(what), why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
}

// The memory decoding takes, grounded in measurement: libjxl's own planes
// of the frame (floats for deeper samples, about a byte a sample
// otherwise), the samples it gives, and the photo.
std::uint64_t DecodeMemory(const JxlBasicInfo& info, const JxlPixelFormat& format) {
    const bool deep = info.bits_per_sample > 8;
    const double pixels = double(info.xsize) * double(info.ysize);
    const double planes = double(info.num_color_channels + (info.alpha_bits > 0 ? 1 : 0)) * (deep ? 4 : 1);
    const double given = double(format.num_channels) * (deep ? 2 : 1);
    return std::uint64_t((planes + given) * pixels) + PictureBytes(info.xsize, info.ysize);
}

}  // namespace

Photo ReadJpegXl(const QString& path, const QByteArray& bytes) {
    // In its container, a box that runs past the end.
    if (bytes.startsWith(QByteArray("\0\0\0\x0CJXL ", 8)) && !IsoBoxesComplete(bytes))
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
    const std::unique_ptr<JxlDecoder, void (*)(JxlDecoder*)> decoder(JxlDecoderCreate(nullptr), JxlDecoderDestroy);
    if (!decoder)
        throw std::bad_alloc();
    JxlDecoder* d = decoder.get();
    // libjxl tells of damage on the standard error, and has no hook for it.
    LibraryMessages::TakeStandardError();
    auto damaged = [&path](const char* what) { Damaged(path, what); };
    if (JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(d, JXL_TRUE) != JXL_DEC_SUCCESS ||
        // Turned here, so that the orientation the file names is known.
        JxlDecoderSetKeepOrientation(d, JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(d, reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())) !=
            JXL_DEC_SUCCESS)
        damaged("not accepted by the decoder");
    // The input is left open: a file that ends early then asks for more,
    // where closed it would fail as damaged.

    Photo photo;
    photo.info.format = QStringLiteral("JPEG XL");
    JxlBasicInfo info{};
    JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
    std::unique_ptr<HugePageBuffer> samples;
    bool done = false;
    while (!done) {
        switch (JxlDecoderProcessInput(d)) {
        case JXL_DEC_ERROR:
            Damaged(path, "damaged");
        case JXL_DEC_NEED_MORE_INPUT:
            FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
        case JXL_DEC_BASIC_INFO:
            if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS)
                damaged("damaged");
            CheckPhotoSize(path, info.xsize, info.ysize);
            photo.info.bitDepth = int(info.bits_per_sample);
            photo.info.orientation = info.orientation >= 1 && info.orientation <= 8 ? int(info.orientation) : 1;
            // Greys come as grey and alpha; deeper samples as 16 bits, rounded below.
            format.num_channels = info.num_color_channels == 1 ? 2 : 4;
            format.data_type = info.bits_per_sample > 8 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8;
            CheckDecodeMemory(path, info.xsize, info.ysize, int(info.bits_per_sample), DecodeMemory(info, format));
            break;
        case JXL_DEC_COLOR_ENCODING: {
            std::size_t size = 0;
            if (JxlDecoderGetICCProfileSize(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS)
                break;
            // The profile is stored compressed: its size is the file's claim.
            if (size > MaxIccBytes) {
                photo.info.profile = ColourProfile::Refused(QString(), QStringLiteral("profile too large"));
            } else if (size > 0) {
                QByteArray icc(qsizetype(size), Qt::Uninitialized);
                if (JxlDecoderGetColorAsICCProfile(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                   reinterpret_cast<std::uint8_t*>(icc.data()), size) == JXL_DEC_SUCCESS)
                    photo.info.profile = ProfileOf(icc);
            }
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            std::size_t size = 0;
            if (JxlDecoderImageOutBufferSize(d, &format, &size) != JXL_DEC_SUCCESS)
                damaged("damaged");
            samples = std::make_unique<HugePageBuffer>(size);
            if (JxlDecoderSetImageOutBuffer(d, &format, samples->data, size) != JXL_DEC_SUCCESS)
                damaged("damaged");
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            break;
        case JXL_DEC_SUCCESS:
            done = true;
            break;
        default:
            damaged("not what the decoder expects");
        }
    }
    if (!samples)
        damaged("without a picture");
    const auto w = std::int32_t(info.xsize), h = std::int32_t(info.ysize);
    const int orientation = photo.info.orientation;
    photo.pixels = orientation >= 5 ? HugePageImage(h, w) : HugePageImage(w, h);
    const int channels = int(format.num_channels);
    const bool wide = format.data_type == JXL_TYPE_UINT16;
    const std::uint32_t max = wide ? 65535 : 255;
    std::vector<Argb> row(static_cast<std::size_t>(w));
    for (std::int32_t y = 0; y < h; ++y) {
        Argb* out = row.data();
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t at = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * std::size_t(channels);
            auto sample = [&](int c) -> std::uint32_t {
                return wide ? reinterpret_cast<const std::uint16_t*>(samples->data)[at + std::size_t(c)]
                            : samples->data[at + std::size_t(c)];
            };
            const std::uint32_t r = To8Bits(sample(0), max), a = To8Bits(sample(channels - 1), max);
            const std::uint32_t g = channels == 2 ? r : To8Bits(sample(1), max);
            const std::uint32_t b = channels == 2 ? r : To8Bits(sample(2), max);
            out[x] = a << 24 | r << 16 | g << 8 | b;
        }
        PlaceRow(out, y, w, h, orientation, photo.pixels.bits(), photo.pixels.bytesPerLine());
    }
    return photo;
}
