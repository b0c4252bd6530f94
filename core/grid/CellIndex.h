#pragma once
// The numbering of the RGB grid's cells: the axis index of a channel, a
// cell's number, and the colours a cell stands for and holds.
#include <cstdint>

#include "PixelView.h"

// Axis index of an 8-bit component: v * (n - 1) / 255, truncated.
constexpr std::int32_t ChannelIndex(std::int32_t v, std::int32_t resolution) {
    return v * (resolution - 1) / 255;
}

constexpr std::int32_t CellIndex(std::int32_t ri, std::int32_t gi, std::int32_t bi,
                                 std::int32_t resolution) {
    return (ri * resolution + gi) * resolution + bi;
}

// The alpha byte takes no part.
constexpr std::int32_t CellIndex(Argb color, std::int32_t resolution) {
    return CellIndex(ChannelIndex((color >> 16) & 0xFF, resolution),
                     ChannelIndex((color >> 8) & 0xFF, resolution),
                     ChannelIndex(color & 0xFF, resolution), resolution);
}

// The colour a cell stands for: index i of n gives i * 255 / (n - 1).
constexpr Argb CellColor(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t resolution) {
    const std::int32_t m = resolution - 1;
    return 0xFF000000u + static_cast<Argb>(r * 255 / m) * 0x10000u + static_cast<Argb>(g * 255 / m) * 0x100u +
           static_cast<Argb>(b * 255 / m);
}

// The lowest and highest 8-bit value whose axis index is i at that resolution.
constexpr std::int32_t ChannelLow(std::int32_t i, std::int32_t resolution) {
    return (i * 255 + resolution - 2) / (resolution - 1);
}
constexpr std::int32_t ChannelHigh(std::int32_t i, std::int32_t resolution) {
    return i + 1 >= resolution ? 255 : ChannelLow(i + 1, resolution) - 1;
}
