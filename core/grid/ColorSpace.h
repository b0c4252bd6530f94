#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "ColourMath.h"
#include "RealColours.h"

// The spaces whose N x N x N grid the program counts a photo into. RGB is
// the cube of the described program; the others cut the colours as the eye
// and photographers reason about them.
enum class ColorSpace { Rgb, Hsv, Lab, Oklab, Lch, Oklch };

// The chroma at which LCh's and Oklch's outermost ring begins to hold all
// beyond: just above Rec. 2020's greatest (its green, 208.1 and 0.468).
inline constexpr double LchChromaMax = 210.0, OklchChromaMax = 0.47;

struct ColorSpaceInfo {
    const char* name;        // as the menu shows it: "RGB", "HSV", "CIELAB", "Oklab", "CIE LCh", "Oklch"
    const char* id;          // as the command line takes it: "rgb", "hsv", "lab", "oklab", "lch", "oklch"
    const char* columns[3];  // the three axes, slowest first: "r", "g", "b"
};

const ColorSpaceInfo& InfoOf(ColorSpace space);
std::optional<ColorSpace> ColorSpaceFromId(std::string_view id);
inline constexpr ColorSpace AllColorSpaces[] = {ColorSpace::Rgb, ColorSpace::Hsv,  ColorSpace::Lab,
                                                ColorSpace::Oklab, ColorSpace::Lch, ColorSpace::Oklch};

// A colour's three axis indices in the space at resolution n (10 to 100),
// slowest first, and its cell (i * n + j) * n + k: RGB and HSV exactly in
// integers, CIELAB and Oklab (and their LCh forms) from their L, a and b, an a or b within 1e-6 of
// zero counting as zero.
struct SpaceIndices {
    std::int32_t i = 0, j = 0, k = 0;
};
SpaceIndices IndicesOf(ColorSpace space, Argb color, std::int32_t n);
inline std::int32_t SpaceCellOf(ColorSpace space, Argb color, std::int32_t n) {
    const SpaceIndices x = IndicesOf(space, color, n);
    return (x.i * n + x.j) * n + x.k;
}

// The same for a colour that real colours place.
std::int32_t RealCellOf(ColorSpace space, Argb color, std::int32_t n, const RealColours& colours);

// The colour a cell's shape is drawn in: RGB's CellColor; in the other
// spaces the colour at the cell's centre, brought into the sRGB gamut by
// clamping each channel.
Argb SpaceCellColor(ColorSpace space, std::int32_t cell, std::int32_t n);

// The cells of the 256 colours (r, g, b) for every b, of sRGB's numbers
// (colours null) or as real colours place them.
void SpaceRowCells(ColorSpace space, std::int32_t n, const RealColours* colours, int r, int g, std::uint32_t* out);
// The cells of count scattered colours, as their rows would give them.
void SpaceCellsOf(ColorSpace space, std::int32_t n, const RealColours* colours, const std::uint32_t* in, int count,
                  std::uint32_t* out);
