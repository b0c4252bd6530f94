// The gamut's verdict on a 24-megapixel photo with camera-like noise, against
// one count of it into the grid (the goal: no slower than the count).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <QFile>
#include <QImage>

#include "BenchPhotos.h"
#include "ColorCount.h"
#include "ColourProfile.h"
#include "GamutMesh.h"
#include "GamutVerdict.h"
#ifdef KELVARO_BENCH_PRINTER
#include "IccFiles.h"
#endif
#include "ImageView.h"

namespace {

std::shared_ptr<const ColourProfile> DisplayP3() {
    return ColourProfile::FromIcc(IccFromPrimaries({0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290},
                                                   Transfer::Srgb, 0, QStringLiteral("Display P3")));
}

void BM_CountForComparison(benchmark::State& state) {
    const PixelView view = ViewOf(NoisyPhotos()[0]);
    for (auto _ : state)
        benchmark::DoNotOptimize(CountCells(view, 50, 0, nullptr).total);
}

// range 0: the photo's profile (0 none, 1 Display P3); range 1: the target
// (0 sRGB, 1 Display P3); range 2: its colours kept from before (as when
// the target changes), or found anew (a new photo).
void BM_JudgePhoto(benchmark::State& state) {
    const auto profile = state.range(0) ? DisplayP3() : ColourProfile::Untagged();
    const auto target = GamutTarget::Named(state.range(1) ? "display-p3" : "srgb");
    const bool kept = state.range(2) != 0;
    int at = 0;
    std::uint64_t outside = 0;
    for (auto _ : state) {
        at = kept ? 0 : (at + 1) % 3;
        const PixelView view = ViewOf(NoisyPhotos()[std::size_t(at)]);
        outside = JudgePhoto(view, profile, *target)->Figures(view).outside;
        benchmark::DoNotOptimize(outside);
    }
    state.SetLabel(std::string(state.range(0) ? "P3 photo" : "sRGB photo") + " against " +
                   target->Name().toStdString() + (kept ? ", colours kept" : "") + ", " +
                   std::to_string(outside) + " outside");
}

void BM_Outline(benchmark::State& state) {
    const auto target = GamutTarget::Named("display-p3");
    for (auto _ : state)
        benchmark::DoNotOptimize(GamutMesh(*target, ColorSpace::Lab).size());
}

#ifdef KELVARO_BENCH_PRINTER
// A printer's surface, found through LittleCMS's gamut check: once a target.
void BM_PrinterOutline(benchmark::State& state) {
    QString why;
    const QByteArray icc = iccfiles::PrinterCmyk(QStringLiteral("Press"));
    for (auto _ : state) {
        const auto target = GamutTarget::FromIcc(icc, QString(), why);
        benchmark::DoNotOptimize(GamutMesh(*target, ColorSpace::Lab).size());
    }
}
BENCHMARK(BM_PrinterOutline)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK(BM_CountForComparison)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JudgePhoto)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Outline)->Unit(benchmark::kMillisecond);
