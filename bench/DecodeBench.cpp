// Decoding a 24-megapixel photo: a JPEG through Qt's reader as before,
// straight from libjpeg into ARGB rows, and counted while it is decoded
// without keeping a picture; the whole load of a JPEG and a PNG file.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include "BenchPhotos.h"
#include "ColorCount.h"
#include "JpegCount.h"
#include "PhotoLoader.h"

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// The photo written as a file once: JPEG (quality 90, 4:2:0), progressive JPEG, or PNG.
const QString& PhotoFile(const char* kind) {
    static std::map<std::string, QString> files;
    QString& path = files[kind];
    if (path.isEmpty()) {
        const bool png = std::string(kind) == "png";
        path = Folder().filePath(QString::fromLatin1(kind) + (png ? ".png" : ".jpg"));
        QImageWriter writer(path, png ? "png" : "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(std::string(kind) == "progressive");
        writer.write(CoherentPhoto());
    }
    return path;
}

QByteArray Bytes(const char* kind) {
    QFile file(PhotoFile(kind));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void QtsReader(benchmark::State& state, const char* kind) {
    const QByteArray bytes = Bytes(kind);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void Direct(benchmark::State& state, const char* kind) {
    const QByteArray bytes = Bytes(kind);
    for (auto _ : state) {
        QImage image = LoadJpegDirect(QStringLiteral("bench.jpg"), bytes);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void CountedWhileDecoding(benchmark::State& state, const char* kind) {
    const QByteArray bytes = Bytes(kind);
    for (auto _ : state) {
        CellCounts counts;
        std::string error;
        CountJpeg(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), 50, counts,
                  error);
        benchmark::DoNotOptimize(counts.perCell.data());
    }
}

void WholeLoad(benchmark::State& state, const char* kind) {
    for (auto _ : state) {
        QImage image = LoadPhoto(PhotoFile(kind));
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A Display P3 photo of 24 megapixels shown on an sRGB screen: its pixels
// brought into sRGB once it is loaded.
void ShownInSrgb(benchmark::State& state) {
    Photo photo;
    photo.pixels = CoherentPhoto();
    photo.info.profile = ColourProfile::FromIcc(IccFromPrimaries(
        {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}, Transfer::Srgb, 0, QStringLiteral("Display P3")));
    for (auto _ : state) {
        QImage shown = ShownColours(photo);
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(ShownInSrgb)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

#define DECODE(f, kind) BENCHMARK_CAPTURE(f, kind, #kind)->Unit(benchmark::kMillisecond)->UseRealTime()
DECODE(QtsReader, baseline);
DECODE(Direct, baseline);
DECODE(CountedWhileDecoding, baseline);
DECODE(QtsReader, progressive);
DECODE(Direct, progressive);
DECODE(CountedWhileDecoding, progressive);
DECODE(WholeLoad, baseline);
DECODE(WholeLoad, png);
