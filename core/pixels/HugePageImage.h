#pragma once
#include <cstdint>
#include <cstdlib>
#include <new>

#include <QImage>

#include "HugePageBuffer.h"

// A 32-bit ARGB picture in memory of huge pages (see HugePageBuffer), for
// the parts that draw or decode large pictures; needs Qt Gui.
inline QImage HugePageImage(std::int32_t width, std::int32_t height) {
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    HugePageBuffer buffer(std::size_t(bytesPerLine) * std::size_t(height));
    QImage image(buffer.data, width, height, bytesPerLine, QImage::Format_ARGB32, [](void* p) { std::free(p); },
                 buffer.data);
    if (image.isNull())
        throw std::bad_alloc();
    buffer.Release();
    return image;
}
