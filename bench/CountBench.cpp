// Counting a 24-megapixel photo into the colour grid (decoding: decode_bench).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include <QImage>
#include <QTemporaryDir>

#include "BenchPhotos.h"
#include "ColorCount.h"
#include "ColorGrid.h"
#include "CellLookup.h"
#include "ColorSpace.h"
#include "ColourProfile.h"
#include "PhotoLoader.h"

namespace {

constexpr int Width = 6000, Height = 4000;

const QImage& Coherent() { return CoherentPhoto(); }

const QImage& Random() {
    static const QImage image = [] {
        QImage im(Width, Height, QImage::Format_ARGB32);
        std::mt19937 random(5);
        for (int y = 0; y < Height; ++y) {
            auto* row = reinterpret_cast<quint32*>(im.scanLine(y));
            for (int x = 0; x < Width; ++x)
                row[x] = 0xFF000000u | (random() & 0xFFFFFF);
        }
        return im;
    }();
    return image;
}

void Count(benchmark::State& state, const QImage& image, int threads, CellMeans means = CellMeans::Skip) {
    const int resolution = int(state.range(0));
    const PixelView view = ViewOf(image);
    for (auto _ : state) {
        CellCounts counts = CountCells(view, resolution, threads, nullptr, means);
        benchmark::DoNotOptimize(counts.perCell.data());
    }
    state.counters["Gpx/s"] =
        benchmark::Counter(double(Width) * Height * state.iterations() / 1e9, benchmark::Counter::kIsRate);
}

void Analyze(benchmark::State& state, const QImage& image) {
    const int resolution = int(state.range(0));
    ColorGrid grid;
    grid.Resolution = resolution;
    grid.CellCount = resolution * resolution * resolution;
    for (auto _ : state) {
        grid.InitSpheres();
        AnalyzeImage(grid, ViewOf(image));
        benchmark::DoNotOptimize(grid.Cells.get());
    }
}

void BM_CountCoherent(benchmark::State& s) { Count(s, Coherent(), 0); }
void BM_CountRandom(benchmark::State& s) { Count(s, Random(), 0); }
void BM_CountCoherentOneThread(benchmark::State& s) { Count(s, Coherent(), 1); }
// As the window counts: each cell's mean colour found on the way.
void BM_CountCoherentWithMeans(benchmark::State& s) { Count(s, Coherent(), 0, CellMeans::Compute); }
void BM_CountRandomWithMeans(benchmark::State& s) { Count(s, Random(), 0, CellMeans::Compute); }
void BM_CountRandomOneThread(benchmark::State& s) { Count(s, Random(), 1); }
// The whole analysis: fresh grid, count, shares.
void BM_AnalyzeCoherent(benchmark::State& s) { Analyze(s, Coherent()); }
void BM_AnalyzeRandom(benchmark::State& s) { Analyze(s, Random()); }

// Counting in a colour space once its lookup is made: a look-up a pixel.
void BM_CountInSpace(benchmark::State& state) {
    const auto space = ColorSpace(state.range(0));
    const auto lookup = CellLookup::For(space, 50);
    const PixelView view = ViewOf(Coherent());
    const auto means = CellMeans(state.range(1));
    for (auto _ : state) {
        CellCounts counts = CountCells(view, 50, 0, lookup ? lookup->Table() : nullptr, means);
        benchmark::DoNotOptimize(counts.perCell.data());
    }
    state.SetLabel(std::string(InfoOf(space).name) + (means == CellMeans::Compute ? " with means" : ""));
    state.counters["Gpx/s"] =
        benchmark::Counter(double(Width) * Height * state.iterations() / 1e9, benchmark::Counter::kIsRate);
}

// Making a space's lookup of 16.7 million colours, in memory it filled before.
void BM_MakeLookup(benchmark::State& state) {
    const auto space = ColorSpace(state.range(0));
    // Three resolutions in turn: two lookups are kept, so each call makes one anew.
    int n = 50;
    for (auto _ : state) {
        n = n == 52 ? 50 : n + 1;
        benchmark::DoNotOptimize(CellLookup::For(space, n).get());
    }
    state.SetLabel(InfoOf(space).name);
}

// The same for the real colours of a photo in Display P3: every colour
// through its profile's channels, then the space's formulas.
void BM_MakeManagedLookup(benchmark::State& state) {
    const auto space = ColorSpace(state.range(0));
    const auto p3 = ColourProfile::FromIcc(IccFromPrimaries(
        {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}, Transfer::Srgb, 0, QStringLiteral("Display P3")));
    int n = 50;
    for (auto _ : state) {
        n = n == 52 ? 50 : n + 1;
        benchmark::DoNotOptimize(CellLookup::For(space, n, p3).get());
    }
    state.SetLabel(InfoOf(space).name);
}

// Making it for one photo's colours alone, as a count of that photo does:
// finding the colours present (range 1: kept from before, as when they
// were found ahead), then their cells.
void BM_MakePhotoLookup(benchmark::State& state) {
    const auto space = ColorSpace(state.range(0));
    // Three photos in turn, each its own copy: the colours of two are kept.
    static const std::vector<QImage> photos = [] {
        std::vector<QImage> copies;
        for (int i = 0; i < 3; ++i)
            copies.push_back(Coherent().copy());
        return copies;
    }();
    const bool kept = state.range(1) != 0;
    int n = 50, at = 0;
    for (auto _ : state) {
        n = n == 52 ? 50 : n + 1;
        at = kept ? 0 : (at + 1) % 3;
        benchmark::DoNotOptimize(CellLookup::For(space, n, nullptr, {ViewOf(photos[std::size_t(at)])}).get());
    }
    state.SetLabel(std::string(InfoOf(space).name) + (kept ? ", colours kept" : ""));
}

}  // namespace

BENCHMARK(BM_MakePhotoLookup)->ArgsProduct({{1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MakeManagedLookup)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountInSpace)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MakeLookup)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

#define RESOLUTIONS ->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_CountCoherent) RESOLUTIONS;
BENCHMARK(BM_CountRandom) RESOLUTIONS;
BENCHMARK(BM_CountCoherentOneThread) RESOLUTIONS;
BENCHMARK(BM_CountCoherentWithMeans) RESOLUTIONS;
BENCHMARK(BM_CountRandomWithMeans) RESOLUTIONS;
BENCHMARK(BM_CountRandomOneThread) RESOLUTIONS;
BENCHMARK(BM_AnalyzeCoherent) RESOLUTIONS;
BENCHMARK(BM_AnalyzeRandom) RESOLUTIONS;
