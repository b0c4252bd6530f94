// Building the 3D scene from a counted grid: what the rebuild does after the
// count, for 10,000 occupied cells at resolution 100.
#include <benchmark/benchmark.h>

#include <vector>

#include "ColorCount.h"
#include "Animation.h"
#include "SceneBuild.h"
#include "ViewStatus.h"

namespace {

// 10,000 pixels in 10,000 different cells: every cell holds one ten-thousandth.
std::vector<Argb> TenThousandCells() {
    std::vector<Argb> pixels;
    for (int i = 0; i < 10000; ++i) {
        // Pixel 205 has the indexes 5, 2 and 35, which become the levels 13, 6 and 91. The pair of
        // red and green alone already differs for each pixel.
        const int r = i % 100, g = (i / 100) % 100, b = (i * 7) % 100;
        auto level = [](int index) { return Argb((index * 255 + 98) / 99); };
        pixels.push_back(0xFF000000u | level(r) << 16 | level(g) << 8 | level(b));
    }
    return pixels;
}

// The picture and an empty scene to build from it.
struct Bench {
    // Must be declared before the view, which takes this vector's address as the members are
    // initialised in order. A copied Bench would have a view into the pixels of the one it was
    // copied from.
    std::vector<Argb> pixels = TenThousandCells();
    PixelView view{reinterpret_cast<const std::uint8_t*>(pixels.data()), 100, 100, 400};
    ColorGrid grid;
    SceneModel scene;
    std::int32_t builtCubes = 0;
    Bench() { grid.SetPlaceholder(); }
    void Rebuild() { RebuildColorScene(grid, scene, builtCubes, view, {100, 50, 0, 20, 20}, [](const QString&) {}); }
};

void Construct(benchmark::State& state, std::int32_t useCubes) {
    Bench b;
    ColorGrid& grid = b.grid;
    SceneModel& scene = b.scene;
    int shapes = 0;
    for (auto _ : state) {
        // Each round starts from a freshly counted grid without shapes, prepared off the clock.
        // The old shapes go first, while the grid's cells still have their handles.
        state.PauseTiming();
        DeleteSpheres(grid, scene, b.builtCubes);
        grid.Resolution = 100;
        // The cube of the resolution, 100 x 100 x 100. Both are set by hand here, so they must be
        // changed together, and before InitSpheres.
        grid.CellCount = 1000000;
        grid.InitSpheres();
        AnalyzeImage(grid, b.view);
        state.ResumeTiming();
        CreateSpheres(grid, scene, useCubes);
        // Tells the next round's DeleteSpheres which kind of shape to delete.
        b.builtCubes = useCubes;
        PlaceShapes(grid, CellCounts(), scene, useCubes, ComputeLook(50, 100, 20, 20), [](const QString&) {});
        shapes = scene.ShapeCount();
    }
    state.counters["shapes"] = shapes;
}

void Release(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        state.PauseTiming();
        // Built anew off the clock each round, since a release leaves no shapes for the next one
        // to release.
        b.Rebuild();
        state.ResumeTiming();
        DeleteSpheres(b.grid, b.scene, b.builtCubes);
    }
}

// One animation tick without drawing: blink, day-night, rotation and the
// status texts, with 10,000 shapes at resolution 100.
void BM_Tick(benchmark::State& state) {
    Bench b;
    b.Rebuild();
    const std::vector<Argb>& pixels = b.pixels;
    ColorGrid& grid = b.grid;
    SceneModel& scene = b.scene;
    // The blink, speed, background and rotation carry over from tick to tick, as in a running
    // animation, rather than starting afresh.
    BlinkState blink;
    std::int32_t speed = 1;
    Argb background = 0xFFFFFFFFu;
    for (auto _ : state) {
        // A colour taken from the picture itself, so its cell is an occupied one.
        BlinkStep(blink, pixels[17], grid, scene, 0);
        DayNightStep(speed, background);
        RotationStep(scene.Dummy1.RotationAngle, 50, 0, 2);
        QString a = ViewStatusLabel1(grid.Resolution, 50, scene.Dummy1.RotationAngle);
        // Hides the Bench of the same name until the end of the loop body; the steps above reach
        // it through the references taken before the loop.
        QString b = ViewStatusLabel2();
        QString c = ViewStatusLabel3(0, 0, 400);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
    }
}

void BM_ConstructSpheres(benchmark::State& s) { Construct(s, 0); }
void BM_ConstructCubes(benchmark::State& s) { Construct(s, 1); }
void BM_ReleaseShapes(benchmark::State& s) { Release(s); }

}  // namespace

// Measured by the wall clock, so that work on other threads would count too.
BENCHMARK(BM_ConstructSpheres)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConstructCubes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReleaseShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
