// Comparing two 24-megapixel photos once both are decoded (both counted, the
// intersection and the mean colours' difference) against counting one, as
// the 3D window counts a photo: medians and their ratio from one run.
// build/rel/bench/compare_bench [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchPhotos.h"
#include "ColorGrid.h"
#include "CompareScene.h"
#include "Comparison.h"
#include "Median.h"
#include "PhotoLoader.h"

namespace {

// Another photo of smooth colours, lighter and bluer, half of its cells A's.
QImage OtherPhoto(const QImage& a) {
    QImage b = a.copy();
    for (int y = 0; y < b.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(b.scanLine(y));
        for (int x = 0; x < b.width(); ++x)
            if ((x / 500 + y / 500) % 2)
                row[x] = (row[x] + 0x00181830u) | 0xFF000000u;
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 11;
    const QImage& a = CoherentPhoto();
    const QImage b = OtherPhoto(a);
    std::printf("two 6000x4000 photos, %d runs, median in ms\n", runs);
    for (const ColorSpace space : {ColorSpace::Rgb, ColorSpace::Lab}) {
        for (const int n : {50, 100}) {
            ColorGrid grid;
            grid.Resolution = n;
            grid.CellCount = n * n * n;
            grid.Space = space;
            const ComparedPicture pa{ViewOf(a), ViewOf(a), nullptr}, pb{ViewOf(b), ViewOf(b), nullptr};
            std::vector<double> one, two;
            double alike = 0;
            for (int i = 0; i < runs; ++i) {
                one.push_back(Ms([&] {
                    grid.InitSpheres();
                    CellCounts counts;
                    AnalyzeImage(grid, pa.picture, &counts, &pa.shown);
                }));
                two.push_back(Ms([&] {
                    const CellCounts ca = CountCompared(pa, space, n), cb = CountCompared(pb, space, n);
                    alike = Intersection(ca, cb) + MeanDifference(MeanOf(ca), MeanOf(cb));
                }));
            }
            const double m1 = Median(one), m2 = Median(two);
            std::printf("%-6s n=%-3d one count %.1f  comparison %.1f  ratio %.2f  (%.2f)\n", InfoOf(space).name, n, m1,
                        m2, m2 / m1, alike);
        }
    }
    return 0;
}
