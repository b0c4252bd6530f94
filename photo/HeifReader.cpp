// HEIF (HEIC) through libheif and its HEVC decoder: the
// primary image, turned and mirrored as the file's own boxes say (its Exif
// orientation is a camera's record, not applied), with its profile.
#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QSize>

#include "HugePageImage.h"
#include "IsoBoxes.h"
#include "LibraryMessages.h"
#include "PhotoReaders.h"
#include "Progress.h"
#include "Threads.h"

namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Context = std::unique_ptr<heif_context, Deleter<heif_context, heif_context_free>>;
void ReleaseHandle(heif_image_handle* h) { heif_image_handle_release(h); }
using Handle = std::unique_ptr<heif_image_handle, Deleter<heif_image_handle, ReleaseHandle>>;
void ReleaseImage(heif_image* i) { heif_image_release(i); }
using Image = std::unique_ptr<heif_image, Deleter<heif_image, ReleaseImage>>;

void Check(const QString& path, const heif_error& error) {
    if (error.code == heif_error_Ok)
        return;
    if (error.code == heif_error_Memory_allocation_error)
        throw std::bad_alloc();
    if (error.subcode == heif_suberror_End_of_data)
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
    FailToLoad(path, QStringLiteral("the picture data is damaged or not supported (%1).").arg(LibraryText(error.message)));
}

// The samples a pixel of the item's HEVC picture holds, by the chroma of its
// decoder configuration (hvcC): 1 (grey) to 3 (4:4:4); a picture of tiles
// by its first tile's, and 3 where none is found.
double SamplesAPixel(const QByteArray& bytes, heif_item_id item) {
    auto chromaOf = [&bytes](std::uint32_t id) {
        for (const IsoBox& property : ItemProperties(bytes, id))
            if (property.type == "hvcC" && property.size >= 17)
                return std::uint8_t(property.data[16]) & 3;
        return -1;
    };
    int chroma = chromaOf(item);
    for (std::uint32_t id = 1; chroma < 0 && id < 64; ++id)
        chroma = chromaOf(id);
    static constexpr double samples[4] = {1, 1.5, 2, 3};
    return chroma < 0 ? 3 : samples[chroma];
}

// The memory decoding takes, as libheif and libde265 go about it, grounded
// in measurement: the decoder's picture (planes of 8 bits, or of 16 for
// deeper samples) and libheif's copy of it, the conversion to interleaved
// RGB (by way of RGB planes for deeper samples), and the photo. Alpha is a
// plane of its own in each.
std::uint64_t DecodeMemory(double samples, int bits, bool alpha, std::int64_t width, std::int64_t height) {
    const double sample = bits > 8 ? 2 : 1, channels = alpha ? 4 : 3;
    const double decoded = 2 * (samples + (alpha ? 1 : 0)) * sample;
    const double converted = channels * sample * (bits > 8 ? 2 : 1);
    return std::uint64_t((decoded + converted) * double(width) * double(height)) + PictureBytes(width, height);
}

// The profile the file names: an ICC profile, or one made from the primaries
// and transfer of its nclx box; none without either.
std::shared_ptr<const ColourProfile> ProfileOf(const heif_image_handle* handle) {
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size > MaxIccBytes)
            return ColourProfile::Refused(QString(), QStringLiteral("profile too large"));
        QByteArray icc(qsizetype(size), Qt::Uninitialized);
        if (icc.isEmpty() || heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return ColourProfile::Untagged();
        return ColourProfile::FromIcc(icc);
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
            return ColourProfile::Untagged();
        const std::unique_ptr<heif_color_profile_nclx, Deleter<heif_color_profile_nclx, heif_nclx_color_profile_free>>
            owned(nclx);
        const std::array<double, 8> xy = {nclx->color_primary_red_x,   nclx->color_primary_red_y,
                                          nclx->color_primary_green_x, nclx->color_primary_green_y,
                                          nclx->color_primary_blue_x,  nclx->color_primary_blue_y,
                                          nclx->color_primary_white_x, nclx->color_primary_white_y};
        return ProfileOfCicp(int(nclx->color_primaries), int(nclx->transfer_characteristics), xy);
    }
    default:
        return ColourProfile::Untagged();
    }
}

// The EXIF orientation of what libheif applies to the item: its rotations
// (irot) and mirrorings (imir), in the order the ipma box associates them,
// found by walking meta's iprp box; 1 for none.
int AppliedOrientation(const QByteArray& bytes, heif_item_id item) {
    // A picture of labels, turned and mirrored as the file says, then
    // matched against each orientation as PlaceRow turns it.
    constexpr int W = 3, H = 2;
    std::vector<Argb> picture = {0, 1, 2, 3, 4, 5};
    int w = W, h = H;
    for (const IsoBox& property : ItemProperties(bytes, item)) {
        if (property.size < 1)
            continue;
        const int value = std::uint8_t(property.data[0]);
        std::vector<Argb> next(picture.size());
        if (property.type == "irot") {
            // Quarter turns anticlockwise.
            for (int turn = 0; turn < (value & 3); ++turn) {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        next[std::size_t((w - 1 - x) * h + y)] = picture[std::size_t(y * w + x)];
                std::swap(w, h);
                picture.swap(next);
            }
        } else if (property.type == "imir") {
            // Axis 0: top and bottom exchanged; 1: left and right.
            const bool leftRight = value & 1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    next[std::size_t(y * w + x)] =
                        picture[std::size_t(leftRight ? y * w + (w - 1 - x) : (h - 1 - y) * w + x)];
            picture.swap(next);
        }
    }
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const bool turned = orientation >= 5;
        std::vector<Argb> placed(picture.size());
        for (int y = 0; y < H; ++y) {
            const Argb row[W] = {Argb(y * W), Argb(y * W + 1), Argb(y * W + 2)};
            PlaceRow(row, y, W, H, orientation, reinterpret_cast<std::uint8_t*>(placed.data()),
                     qsizetype(turned ? H : W) * 4);
        }
        if (placed == picture && (turned ? H : W) == w)
            return orientation;
    }
    return 1;
}

// The canvas a derived item is drawn on, which libheif makes the picture's
// size whatever the item's ispe says: a grid's (ISO/IEC 23008-12 6.6.2.3)
// or an overlay's (6.6.2.2) output size; none for a coded picture.
QSize CanvasOf(const QByteArray& bytes, heif_item_id item) {
    const QByteArray type = ItemType(bytes, item);
    if (type != "grid" && type != "iovl")
        return QSize();
    const QByteArray d = ItemData(bytes, item, 64);
    // Version, flags (bit 0: 32-bit sizes), then a grid's rows and columns
    // less one, or an overlay's four 16-bit fill values.
    const qsizetype at = type == "grid" ? 4 : 2 + 8;
    const int field = d.size() >= 2 && (std::uint8_t(d[1]) & 1) ? 4 : 2;
    if (d.size() < at + 2 * field)
        return QSize();
    const std::uint32_t w = BigEndian(d.constData() + at, field), h = BigEndian(d.constData() + at + field, field);
    return QSize(int(std::min<std::uint32_t>(w, 1u << 30)), int(std::min<std::uint32_t>(h, 1u << 30)));
}

}  // namespace

Photo ReadHeif(const QString& path, const QByteArray& bytes) {
    if (!IsoBoxesComplete(bytes, true))
        FailToLoad(path, QStringLiteral("the file is truncated: its picture data ends early."));
    // libheif's decoders (libde265, dav1d for AV1 items) tell of damage on
    // the standard error, with no hook libheif gives.
    LibraryMessages::TakeStandardError();
    Context context(heif_context_alloc());
    if (!context)
        throw std::bad_alloc();
    Check(path, heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), std::size_t(bytes.size()),
                                                           nullptr));
    heif_image_handle* primary = nullptr;
    Check(path, heif_context_get_primary_image_handle(context.get(), &primary));
    const Handle handle(primary);
    heif_item_id id = 0;
    const bool identified = heif_context_get_primary_image_ID(context.get(), &id).code == heif_error_Ok;
    // A grid or an overlay is decoded into its canvas, which may be larger.
    const QSize canvas = identified ? CanvasOf(bytes, id) : QSize();
    const int width = std::max(heif_image_handle_get_width(primary), canvas.width());
    const int height = std::max(heif_image_handle_get_height(primary), canvas.height());
    CheckPhotoSize(path, width, height);
    const bool alpha = heif_image_handle_has_alpha_channel(primary);
    const int bits = heif_image_handle_get_luma_bits_per_pixel(primary);
    const bool wide = bits > 8;
    CheckDecodeMemory(path, width, height, bits,
                      DecodeMemory(identified ? SamplesAPixel(bytes, id) : 3, bits, alpha, width, height));
    const heif_chroma chroma = wide ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* decoded = nullptr;
    // A photo of tiles tells how many it has decoded, to whoever watches.
    struct Tiles {
        int total = 0;
    } tiles;
    const std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    if (options) {
        options->progress_user_data = &tiles;
        options->start_progress = [](heif_progress_step, int most, void* data) { static_cast<Tiles*>(data)->total = most; };
        options->on_progress = [](heif_progress_step, int done, void* data) {
            const int total = static_cast<Tiles*>(data)->total;
            ReportProgress(total > 0 ? double(done) / total : -1.0);
        };
    }
    Check(path, heif_decode_image(primary, &decoded, heif_colorspace_RGB, chroma, options.get()));
    const Image image(decoded);
    const int w = heif_image_get_width(decoded, heif_channel_interleaved);
    const int h = heif_image_get_height(decoded, heif_channel_interleaved);
    CheckPhotoSize(path, w, h);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!plane)
        FailToLoad(path, QStringLiteral("the picture data is damaged."));
    Photo photo;
    photo.info.format = QStringLiteral("HEIF");
    photo.info.bitDepth = bits > 0 ? bits : 8;
    photo.info.orientation = identified ? AppliedOrientation(bytes, id) : 1;
    photo.info.profile = ProfileOf(primary);
    photo.pixels = HugePageImage(w, h);
    const int channels = alpha ? 4 : 3;
    const std::uint32_t max = wide ? (1u << bits) - 1 : 255;
    // libheif keeps its own picture: the one copy into the photo, on both cores.
    std::uint8_t* bitsOut = photo.pixels.bits();
    const qsizetype lineOut = photo.pixels.bytesPerLine();
    ForRowBands(h, PixelTotal(w, h), [&](std::int32_t y0, std::int32_t y1) {
        for (std::int32_t y = y0; y < y1; ++y) {
            const std::uint8_t* in = plane + std::ptrdiff_t(y) * stride;
            auto* out = reinterpret_cast<Argb*>(bitsOut + y * lineOut);
            if (!wide && !alpha) {
                for (int x = 0; x < w; ++x, in += 3)
                    out[x] = 0xFF000000u | Argb(in[0]) << 16 | Argb(in[1]) << 8 | in[2];
                continue;
            }
            for (int x = 0; x < w; ++x) {
                std::uint32_t v[4] = {0, 0, 0, max};
                for (int c = 0; c < channels; ++c)
                    v[c] = wide ? std::uint32_t(in[2 * (x * channels + c)] | in[2 * (x * channels + c) + 1] << 8)
                                : in[x * channels + c];
                out[x] =
                    To8Bits(v[3], max) << 24 | To8Bits(v[0], max) << 16 | To8Bits(v[1], max) << 8 | To8Bits(v[2], max);
            }
        }
    });
    return photo;
}
