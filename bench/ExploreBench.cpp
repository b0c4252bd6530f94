// Asking the distribution: picking a shape among 10,000 under the pointer,
// marking a cell's colours on a 24-megapixel photo, and counting a region
// against the whole photo (per pixel).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <QImage>

#include "BenchPhotos.h"
#include "ColorCount.h"
#include "ColourMarks.h"
#include "Picking.h"
#include "PhotoLoader.h"
#include "PhotoMarks.h"
#include "SceneBuild.h"

namespace {

constexpr int Width = 6000, Height = 4000;

const QImage& Photo() { return CoherentPhoto(); }

// 10,000 spheres or cubes, one a cell, as at resolution 100 with 10,000 colours.
struct TenThousand {
    ColorGrid grid;
    SceneModel scene;
    explicit TenThousand(std::int32_t cubes) {
        std::vector<Argb> pixels;
        for (int i = 0; i < 10000; ++i) {
            auto level = [](int index) { return Argb((index * 255 + 98) / 99); };
            pixels.push_back(0xFF000000u | level(i % 100) << 16 | level((i / 100) % 100) << 8 | level((i * 7) % 100));
        }
        const PixelView view{reinterpret_cast<const std::uint8_t*>(pixels.data()), 100, 100, 400};
        grid.SetPlaceholder();
        std::int32_t built = 0;
        RebuildColorScene(grid, scene, built, view, {100, 50, cubes, 20, 20}, [](const QString&) {});
        scene.Dummy1.RotationAngle = {30, -40, 10};
        scene.Dummy1.Position = {10, -20, 150};
    }
};

void PickAmongTenThousand(benchmark::State& state) {
    const TenThousand shapes(std::int32_t(state.range(0)));
    int hits = 0, i = 0;
    for (auto _ : state) {
        // Pointer moves across the view.
        const double x = (i * 37) % 1188, y = (i * 53) % 900;
        hits += PickShape(shapes.scene, x, y, 1188, 900).Shape != NoHandle;
        ++i;
    }
    state.counters["hit share"] = double(hits) / double(i);
}
BENCHMARK(PickAmongTenThousand)->Arg(0)->Arg(1)->ArgNames({"cubes"})->Unit(benchmark::kMicrosecond);

// A click on a shape or a pixel, as the windows answer it: the cell's
// colours marked (their pixels are the grid's count of the cell) and the
// dimmed view of the photo at the main window's start size (the photo
// fitted into 1187 x 670: 1005 x 670).
void MarkACell(benchmark::State& state) {
    const PixelView view = ViewOf(Photo());
    const std::int32_t n = 50;
    const auto space = ColorSpace(state.range(0));
    const auto lookup = CellLookup::For(space, n);
    const std::uint32_t* table = lookup ? lookup->Table() : nullptr;
    const Argb middle = Photo().pixel(Width / 2, Height / 2);
    const std::int32_t cell = table ? std::int32_t(table[middle & 0xFFFFFFu]) : CellIndex(middle, n);
    for (auto _ : state) {
        ColourMarks marks;
        marks.SetCell(cell, n, table, true);
        QImage painted(1005, 670, QImage::Format_ARGB32);
        PaintMarkedView(view, {0, 0, Width, Height}, nullptr, marks, 0xFF303030u, 1005, 670, painted.bits(),
                        painted.bytesPerLine());
        benchmark::DoNotOptimize(painted.bits());
    }
}
BENCHMARK(MarkACell)->Arg(int(ColorSpace::Rgb))->Arg(int(ColorSpace::Oklab))->ArgNames({"space"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of it: marking the colours, counting their pixels.
void MarkColours(benchmark::State& state) {
    const auto lookup = CellLookup::For(ColorSpace(state.range(0)), 50);
    const std::uint32_t* table = lookup ? lookup->Table() : nullptr;
    for (auto _ : state) {
        ColourMarks marks;
        marks.SetCell(1234, 50, table, true);
        benchmark::DoNotOptimize(marks.Count());
    }
}
BENCHMARK(MarkColours)->Arg(int(ColorSpace::Rgb))->Arg(int(ColorSpace::Oklab))->ArgNames({"space"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// After a rebuild the marks' pixels are counted again in the new grid.
void CountMarkedPixels(benchmark::State& state) {
    const PixelView view = ViewOf(Photo());
    ColourMarks marks;
    marks.SetCell(CellIndex(Photo().pixel(Width / 2, Height / 2), 50), 50, nullptr, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(CountMarked(view, marks, 50, nullptr).total);
}
BENCHMARK(CountMarkedPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counting per pixel: the whole photo, a region of a quarter of it, and a
// whole photo of the region's size (the same fixed cost a count).
enum class Counted { Whole, Region, Cropped, Band };
void Count(benchmark::State& state, Counted what) {
    const PhotoRegion quarter{Width / 4, Height / 4, Width / 2, Height / 2};
    static const QImage cropped = Photo().copy(quarter.X, quarter.Y, quarter.Width, quarter.Height);
    const PixelView view = what == Counted::Band     ? RegionView(ViewOf(Photo()), {0, 1500, Width, 1000})
                           : what == Counted::Whole    ? ViewOf(Photo())
                           : what == Counted::Region ? RegionView(ViewOf(Photo()), quarter)
                                                     : ViewOf(cropped);
    for (auto _ : state) {
        CellCounts counts = CountCells(view, 50);
        benchmark::DoNotOptimize(counts.perCell.data());
    }
    state.counters["Gpx/s"] =
        benchmark::Counter(double(view.width) * view.height * state.iterations() / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(Count, whole, Counted::Whole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Count, region, Counted::Region)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Count, band, Counted::Band)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Count, whole_of_region_size, Counted::Cropped)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a count costs besides its pixels: one pixel.
void CountOnePixel(benchmark::State& state) {
    const PixelView view = RegionView(ViewOf(Photo()), {10, 10, 1, 1});
    for (auto _ : state) {
        CellCounts counts = CountCells(view, int(state.range(0)));
        benchmark::DoNotOptimize(counts.perCell.data());
    }
}
BENCHMARK(CountOnePixel)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
