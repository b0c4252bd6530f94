// Every scope of a 24-megapixel photo with camera-like noise, found
// together, against one count of it into the grid (the goal: no slower);
// a region's, as a drag on the photo gives, against the region's count;
// and the pointer's mark, which draws nothing again.
#include <benchmark/benchmark.h>

#include "BenchPhotos.h"
#include "ColorCount.h"
#include "ColourMath.h"
#include "ColourProfile.h"
#include "ImageView.h"
#include "ScopePicture.h"

namespace {

PixelView Region(const PixelView& whole) {
    // 2000 x 1500 pixels from the middle.
    PixelView view = whole;
    view.bits += std::ptrdiff_t(1250) * view.bytesPerLine + 2000 * 4;
    view.width = 2000;
    view.height = 1500;
    return view;
}

// range 0: the whole photo (0) or a region (1).
void BM_Count(benchmark::State& state) {
    const PixelView whole = ViewOf(NoisyPhotos()[0]), view = state.range(0) ? Region(whole) : whole;
    for (auto _ : state)
        benchmark::DoNotOptimize(CountCells(view, 50, 0, nullptr).total);
}

// range 0 as BM_Count; range 1: sRGB's numbers (0) or a Display P3 profile (1).
void BM_AllScopes(benchmark::State& state) {
    const PixelView whole = ViewOf(NoisyPhotos()[0]), view = state.range(0) ? Region(whole) : whole;
    const auto profile = ColourProfile::FromIcc(
        IccFromPrimaries({0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}, Transfer::Srgb, 0,
                         QStringLiteral("Display P3")));
    const auto colours = state.range(1) ? RealColoursOf(profile) : nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScopeSetOf(view, colours.get()).pixels);
    state.SetLabel(std::string(state.range(0) ? "region" : "whole photo") + (state.range(1) ? ", Display P3" : ", sRGB"));
}

// What the pointer's mark costs: the colour's keys and its points.
void BM_PointerMark(benchmark::State& state) {
    const ScopeFrame frame = FrameOf(ScopeKind::Waveform, 256);
    std::uint32_t colour = 0x123456;
    for (auto _ : state) {
        double xyz[3];
        colourmath::XyzOfSrgbNumbers(&colour, 1, xyz);
        benchmark::DoNotOptimize(PointsOf(ScopeKind::Waveform, frame, KeysOf(colour, xyz, false), colour, 17));
        colour = (colour * 2654435761u) & 0xFFFFFF;
    }
}

}  // namespace

BENCHMARK(BM_Count)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllScopes)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointerMark)->Unit(benchmark::kMicrosecond);
