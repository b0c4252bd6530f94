#pragma once
#include <cstdint>
#include <vector>

#include "ColorSpace.h"
#include "PixelView.h"
#include "RealColours.h"

// Every scope's bins of one picture, found together: one pass over the
// pixels on both cores for what depends on the file's values and on the
// place, then once for each colour present for what depends on its real
// colour. Dense: a scope is drawn from these and its CSV read from them.
struct ScopeSet {
    static constexpr int Plane = 256;          // keys -128..127 (vectors) or 0..255 (Cb, Cr)
    static constexpr int ChromaBins = 201;     // x, y from 0 to 1 in steps of 0.005
    static constexpr double ChromaStep = 0.005;
    static constexpr double OklabStep = 0.004;  // an Oklab bin: a and b from -0.512 to 0.512
    std::int32_t columns = 256;
    bool oklab = false;  // the vectorscope's plane is Oklab's, not CIELAB's
    std::uint64_t pixels = 0;
    // [(b + 128) * 256 + (a + 128)]: the vectorscope's bins of a and b.
    std::vector<std::uint32_t> vectors;
    // [cr * 256 + cb].
    std::vector<std::uint32_t> ycbcr;
    // [column * 256 + Y'], [column * 101 + L*], [(channel * columns + column) * 256 + value].
    std::vector<std::uint32_t> luma, lightness, parade;
    // [channel * 256 + value]: R, G, B of the file, then L* (0..100).
    std::vector<std::uint64_t> histogram;
    // [y * 201 + x].
    std::vector<std::uint32_t> chromaticity;
};

// The vectorscope's plane follows the colour space: Oklab's in Oklab and
// Oklch, CIELAB's elsewhere.
inline bool VectorscopeInOklab(ColorSpace space) { return space == ColorSpace::Oklab || space == ColorSpace::Oklch; }

// The scopes of a picture (or a region's view of it). colours: its real
// colours, null for sRGB's numbers; columns: the waveforms' (S).
ScopeSet ScopeSetOf(const PixelView& picture, const RealColours* colours, std::int32_t columns = 256,
                    bool oklab = false);

// A colour's keys on the planes and in L*, as the set bins it; xyz its real
// colour (D65).
struct ColourKeys {
    std::int32_t a, b;    // vectorscope, -128..127
    std::int32_t cb, cr;  // Y'CbCr, 0..255
    std::int32_t x, y;    // chromaticity, 0..200
    std::int32_t lightness;  // L*, 0..100
    std::int32_t luma;       // Y', 0..255
};
ColourKeys KeysOf(Argb colour, const double* xyz, bool oklab);
// Its Y' alone, which needs no real colour.
std::int32_t LumaKeyOf(Argb colour);
// The column of the waveforms that x of a width falls in.
inline std::int32_t ColumnOf(std::int32_t x, std::int32_t width, std::int32_t columns) {
    return std::int32_t(std::int64_t(x) * columns / width);
}
