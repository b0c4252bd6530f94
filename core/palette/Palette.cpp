#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <mutex>
#include <random>

#include "ColourMath.h"
#include "KMeans.h"

DistinctColours CountDistinct(const PixelView& picture, const RealColours* real) {
    DistinctColours out;
    if (!picture.hasPixels())
        return out;
    std::vector<std::uint32_t> histogram(std::size_t(1) << 24);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const Argb* row = picture.row(y);
        // Runs of one colour, as photos have, cost one add.
        Argb last = row[0] & 0xFFFFFFu;
        std::uint32_t run = 0;
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const Argb c = row[x] & 0xFFFFFFu;
            if (c != last) {
                histogram[last] += run;
                last = c;
                run = 0;
            }
            ++run;
        }
        histogram[last] += run;
    }
    out.total = std::uint64_t(picture.width) * std::uint64_t(picture.height);
    for (std::uint32_t c = 0; c < histogram.size(); ++c)
        if (histogram[c]) {
            out.colours.push_back(c);
            out.pixels.push_back(histogram[c]);
        }
    out.oklab.resize(3 * out.colours.size());
    std::uint8_t shown[3 * 256];
    std::uint32_t row = ~0u;
    for (std::size_t i = 0; i < out.colours.size(); ++i) {
        Argb c = out.colours[i];
        if (real) {
            if (c >> 8 != row) {
                row = c >> 8;
                real->SrgbRow(int(row >> 8), int(row & 0xFF), shown);
            }
            const std::uint8_t* s = &shown[3 * (c & 0xFF)];
            c = Argb(s[0]) << 16 | Argb(s[1]) << 8 | s[2];
        }
        const LabColor lab = OklabOf(c);
        out.oklab[3 * i] = float(lab.L);
        out.oklab[3 * i + 1] = float(lab.a);
        out.oklab[3 * i + 2] = float(lab.b);
    }
    return out;
}

namespace {

// How many of the runs over the coarsest summary are judged again over the finer one.
constexpr std::size_t Finalists = 3;

}  // namespace

Palette MainColours(const DistinctColours& colours, int k, std::uint64_t seed, int runs) {
    Palette palette;
    if (colours.size() == 0)
        return palette;
    k = std::clamp(k, 1, MaxPaletteSize);
    Clustering best;
    if (colours.size() <= std::size_t(k)) {
        // A swatch a colour.
        std::vector<double> centres;
        for (std::size_t i = 0; i < colours.size(); ++i)
            centres.insert(centres.end(), {double(colours.oklab[3 * i]), double(colours.oklab[3 * i + 1]),
                                           double(colours.oklab[3 * i + 2])});
        best = Refine(colours, std::move(centres));
    } else {
        // Many colours: the runs are made on a summary of them, and the
        // best is refined over a finer summary and then over every colour,
        // each from where the last ended, so that few rounds remain for all.
        std::vector<DistinctColours> levels;
        if (colours.size() > SummaryAbove)
            // The coarser made of the finer: one pass over all the colours.
            if (DistinctColours fine = Summary(colours, 6); fine.size() > std::size_t(k)) {
                if (DistinctColours coarse = Summary(fine, 5); coarse.size() > std::size_t(k))
                    levels.push_back(std::move(coarse));
                levels.push_back(std::move(fine));
            }
        const DistinctColours& judged = levels.empty() ? colours : levels.front();
        std::vector<Clustering> tried;
        // Each seed twice: drawn plainly and greedily, which find different optima.
        for (int run = 0; run < std::max(1, runs); ++run)
            for (const bool greedy : {false, true})
                tried.push_back(Refine(judged, Seeds(judged, k, seed + std::uint64_t(run), greedy)));
        std::stable_sort(tried.begin(), tried.end(),
                         [](const Clustering& x, const Clustering& y) { return x.cost < y.cost; });
        // A summary's best need not stay the best over finer colours: the
        // few best go on to the next level, which judges them again.
        if (levels.size() > 1) {
            tried.resize(std::min<std::size_t>(tried.size(), Finalists));
            for (Clustering& c : tried)
                c = Refine(levels[1], std::move(c.centres));
            std::stable_sort(tried.begin(), tried.end(),
                             [](const Clustering& x, const Clustering& y) { return x.cost < y.cost; });
        }
        best = std::move(tried.front());
        for (std::size_t level = levels.size() > 1 ? 2 : 1; level <= levels.size(); ++level)
            best = Refine(level < levels.size() ? levels[level] : colours, std::move(best.centres));
    }
    const int clusters = int(best.centres.size() / 3);
    std::vector<std::uint64_t> pixels(clusters, 0);
    for (std::size_t i = 0; i < colours.size(); ++i)
        pixels[best.cluster[i]] += colours.pixels[i];
    std::vector<int> order;
    for (int j = 0; j < clusters; ++j)
        if (pixels[j] > 0)
            order.push_back(j);
    std::vector<Swatch> swatches(clusters);
    for (const int j : order) {
        const double* c = &best.centres[3 * j];
        Swatch& s = swatches[j];
        s.colour = SrgbOfOklab({c[0], c[1], c[2]}) & 0xFFFFFFu;
        s.pixels = pixels[j];
        s.share = double(pixels[j]) / double(colours.total);
        s.L = c[0];
        s.C = std::hypot(c[1], c[2]);
        s.h = colourmath::HueDegrees(c[1], c[2]);
    }
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return swatches[x].pixels != swatches[y].pixels ? swatches[x].pixels > swatches[y].pixels
                                                        : swatches[x].colour < swatches[y].colour;
    });
    std::vector<std::uint8_t> rank(clusters, 0);
    for (std::size_t r = 0; r < order.size(); ++r) {
        rank[order[r]] = std::uint8_t(r);
        palette.swatches.push_back(swatches[order[r]]);
    }
    palette.swatchOf.resize(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i)
        palette.swatchOf[i] = rank[best.cluster[i]];
    palette.cost = best.cost;
    palette.rounds = best.rounds;
    return palette;
}

std::vector<Argb> ColoursOf(const DistinctColours& colours, const Palette& palette, int swatch) {
    std::vector<Argb> out;
    for (std::size_t i = 0; i < palette.swatchOf.size() && i < colours.size(); ++i)
        if (palette.swatchOf[i] == swatch)
            out.push_back(colours.colours[i]);
    return out;
}
