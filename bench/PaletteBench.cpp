// The palette of a 24-megapixel photo once it is decoded: its distinct
// colours counted once (kept, as the window keeps them), then the main
// colours for K = 2, 6 and 16. Medians of one run.
// build/rel/bench/palette_bench [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "BenchPhotos.h"
#include "Median.h"
#include "Palette.h"
#include "PhotoLoader.h"

namespace {

// The smooth photo with a camera's grain: about a million distinct colours.
QImage Grainy(const QImage& smooth) {
    QImage image = smooth.copy();
    std::mt19937 random(3);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t n = random();
            auto jitter = [&](int shift, int bits) {
                return std::uint32_t(std::clamp(int(row[x] >> shift & 0xFF) + int(n >> bits & 7) - 4, 0, 255)) << shift;
            };
            row[x] = 0xFF000000u | jitter(16, 0) | jitter(8, 3) | jitter(0, 6);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 7;
    const QImage smooth = CoherentPhoto();
    const QImage grainy = Grainy(smooth);
    std::printf("6000x4000 photos, %d runs, median in ms\n", runs);
    for (const auto& [name, photo] : {std::pair{"smooth", &smooth}, std::pair{"grainy", &grainy}}) {
        DistinctColours colours;
        std::vector<double> counting;
        for (int i = 0; i < 3; ++i)
            counting.push_back(Ms([&] { colours = CountDistinct(ViewOf(*photo)); }));
        std::printf("%s: %zu distinct colours, counted once in %.1f\n", name, colours.size(), Median(counting));
        for (const int k : {2, 6, 16}) {
            std::vector<double> times;
            Palette palette;
            for (int i = 0; i < runs; ++i)
                times.push_back(Ms([&] { palette = MainColours(colours, k); }));
            std::printf("  K=%-2d palette %.1f  (cost %.1f, %d rounds)\n", k, Median(times), palette.cost, palette.rounds);
        }
    }
    return 0;
}
