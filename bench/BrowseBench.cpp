// Listing a folder of 10,000 files, and the readout of one mouse move over a
// small and a large photo (it should not depend on the photo's size).
#include <benchmark/benchmark.h>

#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FolderImages.h"
#include "PixelReadout.h"

namespace {

// The function's statics are set up in order on the first call: folder, files, path. Later calls
// reuse them, and the folder is removed when the program exits.
const QString& BigFolder() {
    static QTemporaryDir dir;
    static const bool made = [] {
        const char* kinds[] = {".jpg", ".PNG", ".txt", ".tif"};
        for (int i = 0; i < 10000; ++i) {
            // Numbers are padded to five digits and the endings take turns, 2,500 files each: i =
            // 5 gives "photo 00005.PNG".
            QFile f(dir.filePath(QStringLiteral("photo %1%2").arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(kinds[i % 4]))));
            f.open(QIODevice::WriteOnly);
        }
        return true;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

void BM_ListFolder10000(benchmark::State& state) {
    // Fetched before the loop, so creating the files is not timed.
    const QString folder = BigFolder();
    QStringList list;
    for (auto _ : state)
        benchmark::DoNotOptimize(ListFolderImages(folder, list));
    state.counters["photos"] = double(list.size());
}

void BM_Readout(benchmark::State& state) {
    // Sides are 3:2: width 1200 gives 800 rows (0.96 megapixels), 6000 gives 4000 (24).
    const int width = int(state.range(0)), height = width * 2 / 3;
    std::vector<Argb> pixels(std::size_t(width) * height, 0xFF336699u);
    // The view only points into the vector; its last value is the row length in bytes, four a
    // pixel.
    const PixelView photo{reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height, std::ptrdiff_t(width) * 4};
    ImageFitMapper fit;
    int x = 0;
    for (auto _ : state) {
        // 7 and 1187 share no factor, so x visits every column from 0 to 1186 before repeating.
        x = (x + 7) % 1187;
        const auto reading = ReadPixelUnder(fit, photo, 1187, 670, x, 300);
        if (reading) {
            QString a = CursorText(reading->X, reading->Y), b = ColorCodeText(reading->Color);
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
        }
    }
    state.counters["megapixels"] = double(width) * height / 1e6;
}

}  // namespace

BENCHMARK(BM_ListFolder10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Readout)->Arg(1200)->Arg(6000)->Unit(benchmark::kNanosecond);
