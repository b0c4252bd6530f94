#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "PixelView.h"

// The distinct colours of a picture, in the order of their values, with the
// pixels of each and where each lies in Oklab: counted once for a photo (or
// region) and kept, for palettes of any size.
struct DistinctColours {
    std::vector<Argb> colours;  // 0xRRGGBB
    std::vector<std::uint32_t> pixels;
    std::vector<float> oklab;  // L, a, b of each
    std::uint64_t total = 0;
    std::size_t size() const { return colours.size(); }
    // Room the clustering reuses for every palette of these colours (one
    // palette at a time).
    mutable std::shared_ptr<struct RefineRoom> room;
};
