#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "PixelView.h"
#include "Threads.h"

// Scales a picture of sourceWidth x sourceHeight to width x height into out
// (32-bit ARGB rows, opaque): each pixel of out is the mean of the pixels it
// covers, or the one under it where out is larger. rowOf(y, scratch) gives
// the colours of row y (scratch may hold them). On both cores. False when a
// pixel read was not opaque (its alpha is not in out).
template <class RowOf>
bool BoxScale(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height,
              std::uint8_t* out, std::ptrdiff_t outBytesPerLine, RowOf&& rowOf) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0)
        return true;
    std::atomic<bool> opaque{true};
    // The source columns and rows under each pixel of out: at least one.
    auto span = [](std::int32_t i, std::int32_t outSize, std::int32_t size) {
        const auto lo = static_cast<std::int32_t>(std::int64_t(i) * size / outSize);
        const auto hi = static_cast<std::int32_t>(std::int64_t(i + 1) * size / outSize);
        return std::pair{lo, std::max(hi, lo + 1)};
    };
    std::vector<std::pair<std::int32_t, std::int32_t>> columns(width);
    for (std::int32_t ox = 0; ox < width; ++ox)
        columns[ox] = span(ox, width, sourceWidth);
    ForRowBands(height, PixelTotal(sourceWidth, sourceHeight), [&](std::int32_t oy0, std::int32_t oy1) {
        std::vector<Argb> scratch(static_cast<std::size_t>(sourceWidth));
        std::vector<std::uint32_t> sums(std::size_t(width) * 3);
        Argb all = 0xFFFFFFFFu;
        for (std::int32_t oy = oy0; oy < oy1; ++oy) {
            const auto [y0, y1] = span(oy, height, sourceHeight);
            std::fill(sums.begin(), sums.end(), 0);
            for (std::int32_t y = y0; y < y1; ++y) {
                const Argb* row = rowOf(y, scratch);
                for (std::int32_t ox = 0; ox < width; ++ox) {
                    std::uint32_t* s = &sums[std::size_t(ox) * 3];
                    for (std::int32_t x = columns[ox].first; x < columns[ox].second; ++x) {
                        const Argb c = row[x];
                        all &= c;
                        s[0] += (c >> 16) & 0xFF;
                        s[1] += (c >> 8) & 0xFF;
                        s[2] += c & 0xFF;
                    }
                }
            }
            Argb* o = reinterpret_cast<Argb*>(out + oy * outBytesPerLine);
            for (std::int32_t ox = 0; ox < width; ++ox) {
                const std::uint32_t count =
                    std::uint32_t(columns[ox].second - columns[ox].first) * std::uint32_t(y1 - y0);
                const std::uint32_t* s = &sums[std::size_t(ox) * 3];
                auto mean = [count](std::uint32_t sum) { return (sum + count / 2) / count; };
                o[ox] = 0xFF000000u | mean(s[0]) << 16 | mean(s[1]) << 8 | mean(s[2]);
            }
        }
        if ((all >> 24) != 0xFF)
            opaque = false;
    });
    return opaque;
}

// The photo scaled to width x height by BoxScale; false when the photo is
// not opaque (and out lacks its alpha).
bool ScalePicture(const PixelView& photo, std::int32_t width, std::int32_t height, std::uint8_t* out,
                  std::ptrdiff_t outBytesPerLine);
