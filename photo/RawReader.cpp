// Camera RAW files through LibRaw, developed the one way that needs no
// choices: the camera's own white balance, its colours brought into sRGB
// with sRGB's curve, 8 bits, no brightening, turned as the camera was held.
#include <libraw.h>

#include <cmath>
#include <memory>

#include <QFileInfo>

#include "HugePageImage.h"
#include "IsoBoxes.h"
#include "PhotoReaders.h"
#include "Progress.h"

namespace {

// The EXIF orientation of LibRaw's flip.
int OrientationOfFlip(int flip) {
    switch (flip) {
    case 3: return 3;
    case 5: return 8;
    case 6: return 6;
    default: return 1;
    }
}

// What LibRaw's data errors say, which it would print on the standard
// error: the data ending early, or where it is damaged.
struct DataErrors {
    bool ended = false;
    QString damage;
};

// The memory developing takes, as LibRaw goes about it, grounded in
// measurement: the raw samples (16 bits each, four a pixel where there is
// no mosaic), the developed picture's four 16-bit channels, its 8-bit copy
// and the photo, and a byte a pixel for the interpolation's own.
std::uint64_t DevelopMemory(const LibRaw& raw) {
    const libraw_image_sizes_t& s = raw.imgdata.sizes;
    const std::uint64_t samples = std::uint64_t(s.raw_width) * s.raw_height * (raw.imgdata.idata.filters ? 2 : 8);
    return samples + std::uint64_t(s.width) * s.height * (8 + 3 + 1) + PictureBytes(s.width, s.height);
}

}  // namespace

Photo ReadRaw(const QString& path, const QByteArray& bytes) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    // A DNG and the other RAW files built as TIFF, cut in a directory or its
    // strips; a CR3, in its boxes.
    if (!TiffLooksComplete(bytes) || (bytes.mid(4, 4) == "ftyp" && !IsoBoxesComplete(bytes)))
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
    DataErrors errors;
    raw->set_dataerror_handler(
        [](void* data, const char*, const int offset) {
            auto* e = static_cast<DataErrors*>(data);
            if (offset < 0)
                e->ended = true;
            else if (e->damage.isEmpty())
                e->damage = QStringLiteral("damaged data near byte %1").arg(offset);
        },
        &errors);
    // Each stage of the development tells that it goes on.
    raw->set_progress_handler(
        [](void*, LibRaw_progress, int done, int expected) {
            ReportProgress(expected > 0 ? double(done) / expected : -1.0);
            return 0;
        },
        nullptr);
    auto fail = [&](int code) {
        // Read from memory, the data can only fail to be there.
        if (errors.ended || code == LIBRAW_IO_ERROR)
            FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
        if (code == LIBRAW_UNSUFFICIENT_MEMORY)
            throw std::bad_alloc();
        FailToLoad(path, QStringLiteral("the camera RAW data cannot be developed (%1).")
                             .arg(LibraryText(libraw_strerror(code)) +
                                  (errors.damage.isEmpty() ? QString() : QStringLiteral("; ") + errors.damage)));
    };
    int code = raw->open_buffer(const_cast<char*>(bytes.constData()), std::size_t(bytes.size()));
    if (code != LIBRAW_SUCCESS)
        fail(code);
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    CheckPhotoSize(path, sizes.width, sizes.height);
    auto bitsOf = [](unsigned maximum) { return maximum > 0 ? int(std::ceil(std::log2(double(maximum) + 1))) : 8; };
    CheckDecodeMemory(path, sizes.width, sizes.height, bitsOf(raw->imgdata.color.maximum), DevelopMemory(*raw));
    if ((code = raw->unpack()) != LIBRAW_SUCCESS)
        fail(code);
    if (errors.ended)
        fail(LIBRAW_IO_ERROR);
    libraw_output_params_t& params = raw->imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1;  // sRGB
    params.output_bps = 8;
    params.no_auto_bright = 1;
    params.gamm[0] = 1 / 2.4;  // sRGB's curve, not the default BT.709-like one
    params.gamm[1] = 12.92;
    if ((code = raw->dcraw_process()) != LIBRAW_SUCCESS)
        fail(code);
    const std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> image(
        raw->dcraw_make_mem_image(&code), LibRaw::dcraw_clear_mem);
    if (!image || image->type != LIBRAW_IMAGE_BITMAP || image->bits != 8 || (image->colors != 3 && image->colors != 1))
        fail(code != LIBRAW_SUCCESS ? code : LIBRAW_UNSPECIFIED_ERROR);
    CheckPhotoSize(path, image->width, image->height);

    Photo photo;
    const QString ending = QFileInfo(path).suffix().toUpper();
    photo.info.format = ending.isEmpty() ? QStringLiteral("camera RAW") : QStringLiteral("camera RAW (%1)").arg(ending);
    photo.info.bitDepth = bitsOf(raw->imgdata.color.maximum);
    photo.info.orientation = OrientationOfFlip(sizes.flip);
    photo.info.profile = ColourProfile::Srgb();
    photo.pixels = HugePageImage(image->width, image->height);
    const int channels = image->colors;
    for (int y = 0; y < image->height; ++y) {
        const unsigned char* in = image->data + std::size_t(y) * image->width * channels;
        auto* out = reinterpret_cast<Argb*>(photo.pixels.scanLine(y));
        for (int x = 0; x < image->width; ++x) {
            const unsigned char* p = in + x * channels;
            out[x] = 0xFF000000u | Argb(p[0]) << 16 | Argb(p[channels == 3 ? 1 : 0]) << 8 | Argb(p[channels == 3 ? 2 : 0]);
        }
    }
    return photo;
}
