#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "PixelView.h"

// The colours present in a picture, a bit each: colour >> 6, bit colour & 63.
using ColourSet = std::vector<std::uint64_t>;
inline constexpr std::size_t ColourWords = (std::size_t(1) << 24) / 64;

// The colours of a picture, kept for the last pictures of known source
// (each colour space chosen for a photo needs them, and they do not change).
std::shared_ptr<const ColourSet> PresentColours(const PixelView& photo);

// Finds them on a thread of its own, for the lookups a photo's colour
// spaces will need; keep holds its pixels until done.
void FindColoursAhead(const PixelView& photo, std::shared_ptr<const void> keep);
