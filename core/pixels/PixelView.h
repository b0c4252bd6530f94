#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

using Argb = std::uint32_t;  // 0xAARRGGBB

// width * height, which never overflows.
inline std::uint64_t PixelTotal(std::int32_t width, std::int32_t height) {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

// Read-only view of 32-bit ARGB pixel rows in native byte order.
struct PixelView {
    const std::uint8_t* bits = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t bytesPerLine = 0;
    // Which picture the rows are of (a QImage's cacheKey, which no other
    // picture or change of this one shares); 0: not known.
    std::int64_t source = 0;

    bool hasPixels() const { return bits != nullptr && width > 0 && height > 0; }
    const Argb* row(std::int32_t y) const {
        return reinterpret_cast<const Argb*>(bits + y * bytesPerLine);
    }
    Argb pixel(std::int32_t x, std::int32_t y) const { return row(y)[x]; }
};
