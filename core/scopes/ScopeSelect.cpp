// Which pixels a rectangle on a scope takes in.
#include <algorithm>

#include "ColourMath.h"
#include "PresentColours.h"
#include "ScopePicture.h"

namespace {

// Whether each column of bins (or row) has its centre in [low, high].
std::vector<bool> Inside(double first, double step, int bins, double low, double high) {
    // Both ends count as inside. With first 0 and step 1, a range of 10.2 to 12.5 takes bins 10,
    // 11 and 12, whose centres are 10.5, 11.5 and 12.5.
    std::vector<bool> in(static_cast<std::size_t>(bins));
    for (int i = 0; i < bins; ++i) {
        const double centre = first + (i + 0.5) * step;
        in[std::size_t(i)] = centre >= low && centre <= high;
    }
    return in;
}

// The colour must come without its alpha, which would index past the 2^24 bits.
void Set(std::vector<std::uint64_t>& bits, std::uint32_t colour) { bits[colour >> 6] |= std::uint64_t(1) << (colour & 63); }

}  // namespace

std::vector<std::uint64_t> ColoursWithin(ScopeKind kind, const QRectF& rect, const PixelView& picture,
                                         const RealColours* colours, int columns, bool oklab) {
    std::vector<std::uint64_t> bits(ColourWords, 0);
    if (!picture.hasPixels())
        return bits;
    const ScopeFrame f = FrameOf(kind, std::max(1, columns));
    // A rectangle drawn leftwards or upwards has a negative size; unnormalized, its low end would
    // exceed its high end and no bin would pass.
    const QRectF r = rect.normalized();
    std::vector<std::vector<bool>> across;
    for (int p = 0; p < f.panels; ++p) {
        const QRectF panel = f.Panel(p);
        across.push_back(Inside(panel.left(), panel.width() / f.across, f.across, r.left(), r.right()));
    }
    // Bins count upwards while the picture's y grows downwards, so both are negated. With a plot
    // of height 256 ending at y 256 and 256 bins, a rectangle from y 100 to 110 takes bins 146 to
    // 155.
    const std::vector<bool> up = Inside(-f.plot.bottom(), f.plot.height() / f.up, f.up, -r.bottom(), -r.top());
    // The 101 bins share the width that the 256 values take, so L* 50 is centred at 50.5 / 101,
    // the middle of the plot.
    const std::vector<bool> lightness =
        Inside(f.plot.left(), f.plot.width() / 101, 101, r.left(), r.right());  // the histogram's L*
    auto within = [&](const ColourKeys& k, std::uint32_t c) {
        const int rgb[3] = {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
        switch (kind) {
        case ScopeKind::Vectorscope:
            return across[0][std::size_t(k.a + 128)] && up[std::size_t(k.b + 128)];
        case ScopeKind::YCbCr:
            return across[0][std::size_t(k.cb)] && up[std::size_t(k.cr)];
        case ScopeKind::Chromaticity:
            // The keys run to 200 whatever the frame's size, so they are checked against it before
            // they index the masks.
            return k.x < f.across && k.y < f.up && across[0][std::size_t(k.x)] && up[std::size_t(k.y)];
        default:  // the histogram: any of its four points, however high
            return across[0][std::size_t(rgb[0])] || across[0][std::size_t(rgb[1])] || across[0][std::size_t(rgb[2])] ||
                   lightness[std::size_t(k.lightness)];
        }
    };
    constexpr int Batch = 256;
    std::uint32_t batch[Batch];
    double xyz[3 * Batch];
    int m = 0;
    if (kind == ScopeKind::Vectorscope || kind == ScopeKind::YCbCr || kind == ScopeKind::Chromaticity ||
        kind == ScopeKind::Histogram) {
        // Of the colours present, each once.
        const std::shared_ptr<const ColourSet> present = PresentColours(picture);
        auto flush = [&] {
            colourmath::XyzOfColours(colours, batch, m, xyz);
            for (int i = 0; i < m; ++i)
                if (within(KeysOf(batch[i], xyz + 3 * i, oklab), batch[i]))
                    Set(bits, batch[i]);
            m = 0;
        };
        // w & (w - 1) drops the lowest set bit, so the inner loop runs once for each colour
        // present; bit 5 of word 2 is colour 133.
        for (std::size_t word = 0; word < ColourWords; ++word)
            for (std::uint64_t w = (*present)[word]; w; w &= w - 1) {
                batch[m++] = std::uint32_t(word * 64 + std::size_t(std::countr_zero(w)));
                if (m == Batch)
                    flush();
            }
        flush();
        return bits;
    }
    // The waveforms: a pixel's point depends on its column too.
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const Argb* row = picture.row(y);
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const int column = ColumnOf(x, picture.width, f.across);
            const std::uint32_t c = row[x] & 0xFFFFFFu;
            if (kind == ScopeKind::Lightness) {
                // The column is tested first, so that pixels beside the rectangle are not
                // converted to L*.
                if (across[0][std::size_t(column)])
                    batch[m++] = c;
                // The end of a row empties the batch too, so nothing is left in it when the loops
                // end.
                if (m == Batch || (x == picture.width - 1 && m)) {
                    colourmath::XyzOfColours(colours, batch, m, xyz);
                    for (int i = 0; i < m; ++i)
                        if (up[std::size_t(KeysOf(batch[i], xyz + 3 * i, false).lightness)])
                            Set(bits, batch[i]);
                    m = 0;
                }
                continue;
            }
            const int rgb[3] = {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
            bool in = false;
            if (kind == ScopeKind::Waveform)
                in = across[0][std::size_t(column)] && up[std::size_t(LumaKeyOf(c))];
            // The parade has a panel for each channel, otherwise all three are tested in panel 0;
            // one channel inside is enough.
            for (int ch = 0; ch < 3 && kind != ScopeKind::Waveform; ++ch)
                in = in || (across[kind == ScopeKind::Parade ? std::size_t(ch) : 0][std::size_t(column)] &&
                            up[std::size_t(rgb[ch])]);
            // The answer is a set of colours: one pixel inside brings in its colour, wherever else
            // in the picture that colour occurs.
            if (in)
                Set(bits, c);
        }
    }
    return bits;
}
