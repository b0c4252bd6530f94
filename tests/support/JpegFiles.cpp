/*
 * Encodes and decodes JPEGs in memory through libjpeg, and draws synthetic pictures to feed it.
 * Encode sets up the compressor, then turns one scanline at a time into the component layout asked
 * for; DecodeCmyk reads four-component files back without going to RGB. Both use libjpeg's
 * standard error manager, which ends the process on a fatal error, so there is no failure value to
 * test for.
 */
#include "JpegFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace jpegfiles {

QByteArray Encode(const QImage& source, const Encoding& e) {
    // One known layout, so that each scanline can be read as QRgb whatever the source's format.
    const QImage picture = source.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    // Starting from null and 0, libjpeg allocates the buffer and grows it as needed; it stays ours
    // to free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    const bool grey = e.colours == Colours::Grey, four = e.colours == Colours::Cmyk || e.colours == Colours::Ycck;
    info.input_components = grey ? 1 : four ? 4 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : four ? JCS_CMYK : JCS_RGB;
    // The defaults follow from the input colour space, which must be set before this call.
    jpeg_set_defaults(&info);
    if (e.colours == Colours::Ycck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    jpeg_set_quality(&info, e.quality, TRUE);
    if (!grey) {
        // Set after the colour space, which resets these factors. With 2,2 here and 1 elsewhere
        // the other components, K included, have half the resolution each way.
        info.comp_info[0].h_samp_factor = e.hSampling;
        info.comp_info[0].v_samp_factor = e.vSampling;
        for (int c = 1; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    // The scan script depends on the components, so it comes after they are settled.
    if (e.progressive)
        jpeg_simple_progression(&info);
    info.restart_in_rows = e.restartRows;
    jpeg_start_compress(&info, TRUE);
    // The profile's markers can go only between the start of compression and the first scanline.
    if (!e.icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(e.icc.constData()), unsigned(e.icc.size()));
    // Four bytes a pixel, enough for the widest layout.
    std::vector<unsigned char> row(std::size_t(picture.width()) * 4);
    while (info.next_scanline < info.image_height) {
        const auto* p = reinterpret_cast<const QRgb*>(picture.constScanLine(int(info.next_scanline)));
        for (int x = 0; x < picture.width(); ++x) {
            const int r = qRed(p[x]), g = qGreen(p[x]), b = qBlue(p[x]);
            if (grey) {
                row[x] = (unsigned char)qGray(p[x]);
            } else if (four) {
                // The brightest channel is the inverted K and the others are scaled by it: 200,
                // 100, 50 become 255, 127, 63 with K 200. Black would divide by zero and gets
                // zeros.
                const int k = std::max({r, g, b});
                row[4 * x] = (unsigned char)(k ? 255 * r / k : 0);
                row[4 * x + 1] = (unsigned char)(k ? 255 * g / k : 0);
                row[4 * x + 2] = (unsigned char)(k ? 255 * b / k : 0);
                row[4 * x + 3] = (unsigned char)k;
            } else {
                row[3 * x] = (unsigned char)r, row[3 * x + 1] = (unsigned char)g, row[3 * x + 2] = (unsigned char)b;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Flushes the last data and sets out and size, so it must come before they are read.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

QByteArray DecodeCmyk(const QByteArray& jpeg) {
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Takes effect only between reading the header and starting; libjpeg turns YCCK into CMYK
    // itself.
    info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&info);
    QByteArray out(qsizetype(info.output_width) * info.output_height * 4, '\0');
    while (info.output_scanline < info.output_height) {
        // Points into the result, so libjpeg writes each row straight to its place.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.data()) + std::size_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

QImage PhotoLike(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_ARGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // From -20 to 20, drawn once a pixel, added to red and taken from blue.
            const int n = int(random() % 41) - 20;
            const int r = std::clamp(int(128 + 100 * std::sin(x * 0.05 + y * 0.02)) + n, 0, 255);
            // Green gets hard edges instead of noise: cells of 7 by 5 pixels, in turn 20 lighter
            // and 20 darker.
            const int g = std::clamp(int(120 + 90 * std::cos(y * 0.07)) + ((x / 7 + y / 5) % 2) * 40 - 20, 0, 255);
            const int b = std::clamp(int(110 + 80 * std::sin((x - y) * 0.04)) - n, 0, 255);
            row[x] = 0xFF000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
        }
    }
    return image;
}

}  // namespace jpegfiles
