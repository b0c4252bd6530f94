#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "DistinctColours.h"
#include "PixelView.h"
#include "RealColours.h"

// colours: the real colours of the picture's numbers (null: sRGB's); each
// is placed by the sRGB colour it is shown in.
DistinctColours CountDistinct(const PixelView& picture, const RealColours* colours = nullptr);

// One colour of a palette: the mean of its cluster brought into sRGB, how
// much of the picture the cluster covers, and the mean in Oklch (L 0 to 1,
// C, h in degrees from 0 to 360).
struct Swatch {
    Argb colour = 0;
    std::uint64_t pixels = 0;
    double share = 0;  // of the picture, 0 to 1
    double L = 0, C = 0, h = 0;
};

struct Palette {
    // Largest share first.
    std::vector<Swatch> swatches;
    // The swatch of each of the distinct colours, in their order.
    std::vector<std::uint8_t> swatchOf;
    // The weighted sum of squared Oklab distances to the cluster means.
    double cost = 0;
    // The rounds of refinement over all the distinct colours.
    int rounds = 0;
};

inline constexpr int MinPaletteSize = 2, MaxPaletteSize = 16, DefaultPaletteSize = 6;
inline constexpr std::uint64_t PaletteSeed = 1;
inline constexpr int PaletteRuns = 4;
// Above this many distinct colours the runs are made on a summary of them.
inline constexpr std::size_t SummaryAbove = 16384;

// Weighted k-means in Oklab over the distinct colours (each weighted by its
// pixels): k-means++ seeds from seed, seed + 1, ... (runs of them), each
// drawn plainly and greedily, each run refined until no colour changes
// cluster, the cheapest kept and, where the runs were made on a summary of
// many colours, the three cheapest judged again over a finer summary and
// the best refined again over all of them until no colour changes cluster. Fewer distinct colours than k
// give one swatch each. The same on every machine.
Palette MainColours(const DistinctColours& colours, int k, std::uint64_t seed = PaletteSeed, int runs = PaletteRuns);

// The colours of a palette's swatch (for marking them).
std::vector<Argb> ColoursOf(const DistinctColours& colours, const Palette& palette, int swatch);
