/*
 * Judges each distinct colour of a photo against a gamut target, then answers for pixels from the
 * stored result. The constructor walks the colours present, one band for each red value, and
 * leaves a bit set of those outside, running counts of its bits, and a packed list of delta E
 * values in ascending colour order. A colour's place in that list is its rank among the set bits,
 * so the three must stay in step. The pixel methods only read them, in bands of rows.
 */
#include "GamutVerdict.h"

#include <algorithm>
#include <bit>
#include <mutex>

#include "ColourMath.h"
#include "Threads.h"

GamutVerdict::GamutVerdict(const ColourSet& present, const std::shared_ptr<const ColourProfile>& profile,
                           const GamutTarget& target)
    : outside_(ColourWords, 0), before_(ColourWords + 1, 0) {
    const auto real = RealColoursOf(profile);
    const RealColours* colours = real.get();
    const auto check = target.CheckFrom(colours ? profile->Icc() : QByteArray());
    // Each band of colours judged apart, then joined in order.
    struct Band {
        std::vector<float> deltaE;
    };
    // One list for each red value: threads append without a lock, and the joined order does not
    // depend on which finishes first.
    std::vector<Band> bands(256);
    ForRowBands(256, present.size() * 64, [&](std::int32_t r0, std::int32_t r1) {
        constexpr int Batch = 256;
        std::uint32_t batch[Batch];
        double xyz[3 * Batch], deltaE[Batch];
        bool outside[Batch];
        for (std::int32_t r = r0; r < r1; ++r) {
            int m = 0;
            auto judge = [&] {
                colourmath::XyzOfColours(colours, batch, m, xyz);
                target.Judge(batch, xyz, m, check.get(), outside, deltaE);
                for (int i = 0; i < m; ++i)
                    if (outside[i]) {
                        outside_[batch[i] >> 6] |= std::uint64_t(1) << (batch[i] & 63);
                        bands[std::size_t(r)].deltaE.push_back(float(deltaE[i]));
                    }
                m = 0;
            };
            // The words of one red value: 1024 of them, none shared with another band.
            for (std::size_t w = std::size_t(r) << 10; w < std::size_t(r + 1) << 10; ++w)
                for (std::uint64_t word = present[w]; word; word &= word - 1) {
                    // The lowest set bit is taken first, so a band's delta E values are appended
                    // in ascending colour order.
                    batch[m++] = std::uint32_t(w << 6) + std::uint32_t(std::countr_zero(word));
                    if (m == Batch)
                        judge();
                }
            // The last, partly filled batch is judged before r moves on, because judge files its
            // values under bands[r].
            judge();
        }
    });
    // Words with 2, 0 and 3 bits set give 0, 2, 2, 5; the last entry is the total.
    for (std::size_t w = 0; w < ColourWords; ++w)
        before_[w + 1] = before_[w] + std::uint32_t(std::popcount(outside_[w]));
    for (Band& band : bands)
        deltaE_.insert(deltaE_.end(), band.deltaE.begin(), band.deltaE.end());
}

double GamutVerdict::DeltaE(Argb colour) const {
    if (!Outside(colour))
        return 0;
    const std::uint32_t c = colour & 0xFFFFFFu;
    // Colour 0x010203 is word 1032, bit 3: the mask is 7 and keeps bits 0 to 2. With 5 colours
    // counted in earlier words and 2 below it here, its delta E is entry 7.
    const std::uint64_t lower = outside_[c >> 6] & ((std::uint64_t(1) << (c & 63)) - 1);
    return deltaE_[before_[c >> 6] + std::uint32_t(std::popcount(lower))];
}

GamutFigures GamutVerdict::Figures(const PixelView& view) const {
    GamutFigures figures;
    figures.pixels = PixelTotal(view.width, view.height);
    // No colour of the photo outside: no pixel either.
    if (!view.hasPixels() || deltaE_.empty())
        return figures;
    std::mutex adding;
    double sum = 0;
    ForRowBands(view.height, figures.pixels, [&](std::int32_t y0, std::int32_t y1) {
        std::uint64_t outside = 0;
        double bandSum = 0, bandMax = 0;
        for (std::int32_t y = y0; y < y1; ++y) {
            const Argb* row = view.row(y);
            for (std::int32_t x = 0; x < view.width; ++x)
                if (Outside(row[x])) {
                    const double d = DeltaE(row[x]);
                    ++outside;
                    // The mean is weighted by pixels: a colour on ten pixels adds its delta E ten
                    // times.
                    bandSum += d;
                    bandMax = std::max(bandMax, d);
                }
        }
        const std::lock_guard<std::mutex> lock(adding);
        figures.outside += outside;
        sum += bandSum;
        figures.maxDeltaE = std::max(figures.maxDeltaE, bandMax);
    });
    figures.meanDeltaE = figures.outside ? sum / double(figures.outside) : 0.0;
    return figures;
}

// Bytes of pixels not outside keep what they held, so a mask of only 0 and 255 needs out zeroed
// beforehand.
void GamutVerdict::MarkOutside(const PixelView& view, std::uint8_t* out, std::ptrdiff_t outBytesPerLine) const {
    ForRowBands(view.height, PixelTotal(view.width, view.height), [&](std::int32_t y0, std::int32_t y1) {
        for (std::int32_t y = y0; y < y1; ++y) {
            const Argb* row = view.row(y);
            std::uint8_t* marks = out + std::ptrdiff_t(y) * outBytesPerLine;
            for (std::int32_t x = 0; x < view.width; ++x)
                if (Outside(row[x]))
                    marks[x] = 255;
        }
    });
}

std::shared_ptr<const GamutVerdict> JudgePhoto(const PixelView& photo,
                                               const std::shared_ptr<const ColourProfile>& profile,
                                               const GamutTarget& target) {
    return std::make_shared<const GamutVerdict>(*PresentColours(photo), profile, target);
}
