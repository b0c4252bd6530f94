// Camera RAW files through LibRaw, developed the one way that needs no
// choices: the camera's own white balance, its colours brought into sRGB
// with sRGB's curve, 8 bits, no brightening, turned as the camera was held.
#include <libraw.h>

#include <cmath>
#include <memory>

#include <QFileInfo>

#include "HugePageImage.h"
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

}  // namespace

Photo ReadRaw(const QString& path, const QByteArray& bytes) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    // Each stage of the development tells that it goes on.
    raw->set_progress_handler(
        [](void*, LibRaw_progress, int done, int expected) {
            ReportProgress(expected > 0 ? double(done) / expected : -1.0);
            return 0;
        },
        nullptr);
    auto fail = [&](int code) {
        FailToLoad(path, QStringLiteral("the camera RAW data cannot be developed (%1).")
                             .arg(QString::fromUtf8(libraw_strerror(code))));
    };
    int code = raw->open_buffer(const_cast<char*>(bytes.constData()), std::size_t(bytes.size()));
    if (code != LIBRAW_SUCCESS)
        fail(code);
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    CheckPhotoSize(path, sizes.width, sizes.height);
    if ((code = raw->unpack()) != LIBRAW_SUCCESS)
        fail(code);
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
    const unsigned maximum = raw->imgdata.color.maximum;
    photo.info.bitDepth = maximum > 0 ? int(std::ceil(std::log2(double(maximum) + 1))) : 8;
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
