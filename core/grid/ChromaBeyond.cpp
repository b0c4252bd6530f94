/*
 * Counts the pixels whose real colour has more chroma than the CIE LCh or Oklch scale reaches. The
 * distinct colours are gathered first, turned to XYZ in batches of up to 256, and marked in a bit
 * set when beyond. Only if one was marked are the pixels read, in bands of rows, each looked up in
 * that set by its low 24 bits.
 */
#include "ChromaBeyond.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "ColourMath.h"
#include "PresentColours.h"
#include "Threads.h"

using namespace colourmath;

std::uint64_t PixelsBeyondChroma(const PixelView& picture, ColorSpace space, const RealColours* colours) {
    const bool oklch = space == ColorSpace::Oklch;
    if ((space != ColorSpace::Lch && !oklch) || !colours || !picture.hasPixels())
        return 0;
    // The photo's few hundred thousand colours judged, not its pixels: most
    // photos have none beyond, and then no pass over the pixels is made.
    const auto present = PresentColours(picture);
    ColourSet beyond(ColourWords, 0);
    bool any = false;
    constexpr int Batch = 256;
    std::uint32_t batch[Batch];
    double xyz[3 * Batch];
    int m = 0;
    auto judge = [&] {
        colours->XyzOf(batch, m, xyz);
        for (int i = 0; i < m; ++i) {
            const double* v = xyz + 3 * i;
            double chroma;
            if (oklch) {
                const LabColor c = OklabOfXyz(v[0], v[1], v[2]);
                chroma = std::hypot(c.a, c.b) / OklchChromaMax;
            } else {
                const LabColor c = LabOfXyz(v[0], v[1], v[2]);
                chroma = std::hypot(c.a, c.b) / LchChromaMax;
            }
            // Chroma is by now a share of the space's greatest, so one test serves both spaces;
            // exactly 1 is still within.
            if (chroma > 1) {
                beyond[batch[i] >> 6] |= std::uint64_t(1) << (batch[i] & 63);
                any = true;
            }
        }
        m = 0;
    };
    for (std::size_t w = 0; w < ColourWords; ++w)
        for (std::uint64_t word = (*present)[w]; word; word &= word - 1) {
            batch[m++] = std::uint32_t(w << 6) + std::uint32_t(std::countr_zero(word));
            if (m == Batch)
                judge();
        }
    // Up to 255 colours can be left over; without this call they would never be marked.
    if (m > 0)
        judge();
    if (!any)
        return 0;
    std::atomic<std::uint64_t> total{0};
    ForRowBands(picture.height, PixelTotal(picture.width, picture.height), [&](std::int32_t y0, std::int32_t y1) {
        std::uint64_t count = 0;
        for (std::int32_t y = y0; y < y1; ++y) {
            const Argb* row = picture.row(y);
            for (std::int32_t x = 0; x < picture.width; ++x) {
                const std::uint32_t c = row[x] & 0xFFFFFFu;
                count += beyond[c >> 6] >> (c & 63) & 1;
            }
        }
        // One atomic addition for each band, not for each pixel, keeps the threads from waiting on
        // each other.
        total += count;
    });
    return total;
}
