// libFuzzer target for the photo readers: whatever the bytes, decoding ends
// in a photo or in the program's own error naming the file, never a crash,
// a sanitizer's report or a hang. The first byte picks the name the bytes
// arrive under, so camera RAW endings reach LibRaw too.
#include <cstdint>
#include <cstdlib>

#include "Error.h"
#include "PhotoLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const names[] = {"photo.jpg", "photo.png", "photo.heic", "photo.avif",
                                        "photo.jxl", "photo.dng", "photo.nef", "photo.tif"};
    if (size < 1)
        return 0;
    const QString name = QString::fromLatin1(names[data[0] % 8]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        const Photo photo = DecodePhotoData(name, bytes);
        if (photo.pixels.isNull() || photo.pixels.format() != QImage::Format_ARGB32)
            std::abort();
    } catch (const KelvaroError& e) {
        if (!e.message().contains(name))
            std::abort();
    }
    return 0;
}
