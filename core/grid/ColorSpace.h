#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ColourMath.h"
#include "HugePageBuffer.h"
#include "PixelView.h"
#include "RealColours.h"

// The spaces whose N x N x N grid the program counts a photo into. RGB is
// the cube of the described program; the others cut the colours as the eye
// and photographers reason about them.
enum class ColorSpace { Rgb, Hsv, Lab, Oklab };

struct ColorSpaceInfo {
    const char* name;        // as the menu shows it: "RGB", "HSV", "CIELAB", "Oklab"
    const char* id;          // as the command line takes it: "rgb", "hsv", "lab", "oklab"
    const char* columns[3];  // the three axes, slowest first: "r", "g", "b"
};

const ColorSpaceInfo& InfoOf(ColorSpace space);
std::optional<ColorSpace> ColorSpaceFromId(std::string_view id);
inline constexpr ColorSpace AllColorSpaces[] = {ColorSpace::Rgb, ColorSpace::Hsv, ColorSpace::Lab, ColorSpace::Oklab};

// A colour's three axis indices in the space at resolution n (10 to 100),
// slowest first, and its cell (i * n + j) * n + k: RGB and HSV exactly in
// integers, CIELAB and Oklab from their L, a and b, an a or b within 1e-6 of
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

// Finds the colours present in a photo on a thread of its own, for the
// lookups its colour spaces will need; keep holds its pixels until done.
void FindColoursAhead(const PixelView& photo, std::shared_ptr<const void> keep);

// The cell of every 24-bit colour in a space at one resolution, made once
// (on both cores) and kept, so that counting in any space costs a look-up a
// pixel.
class CellLookup {
public:
    // The lookup of that space and resolution for colours whose numbers are
    // sRGB's (colours null) or that real colours gives: one of the two kept,
    // or made now in place of the one used longer ago. Null for RGB, which counts the
    // numbers themselves. Real colours are placed in CIELAB and Oklab by the
    // formulas above from their XYZ, unclipped (a colour outside sRGB lands
    // outside the sRGB part of the box), and in HSV by their sRGB, clipped.
    // Given photos, it holds at least their colours (a photo has a few
    // hundred thousand of the 16.7 million): its Table() is for counting
    // those photos; without, it holds every colour.
    static std::shared_ptr<const CellLookup> For(ColorSpace space, std::int32_t n,
                                                 std::shared_ptr<const RealColours> colours = nullptr,
                                                 std::initializer_list<PixelView> photos = {});

    CellLookup(ColorSpace space, std::int32_t n, std::shared_ptr<const RealColours> colours = nullptr,
               std::unique_ptr<HugePageBuffer> table = nullptr);
    // Makes, on a thread of its own, the memory of the next lookup where
    // none kept can be used again: then a first colour space chosen waits
    // for no fresh pages.
    static void MakeRoomAhead();

    // Indexed by the colour's low 24 bits; see For.
    const std::uint32_t* Table() const { return reinterpret_cast<const std::uint32_t*>(table_->data); }
    // Which colours Table() holds, a bit each (colour >> 6, bit colour & 63);
    // null when it holds all.
    const std::uint64_t* Holds() const { return complete_ ? nullptr : held_.data(); }
    // Any colour's cell, whether the table holds it or not.
    std::uint32_t CellOf(Argb color) const;
    ColorSpace Space() const { return space_; }
    std::int32_t Resolution() const { return n_; }
    std::uint64_t ColoursIdentity() const { return colours_ ? colours_->Identity() : 0; }

private:
    void Fill();
    // Adds the photos' colours that the table does not hold yet.
    void FillFor(std::initializer_list<PixelView> photos);
    // Whether it holds every colour of the photo: one it was filled for, or
    // a part of one.
    bool HoldsAllOf(const PixelView& photo) const;
    void Reset(ColorSpace space, std::int32_t n, std::shared_ptr<const RealColours> colours);

    ColorSpace space_;
    std::int32_t n_;
    std::shared_ptr<const RealColours> colours_;
    std::unique_ptr<HugePageBuffer> table_;
    bool complete_ = false;
    std::vector<std::uint64_t> held_;
    // The pictures of known source it was filled for.
    std::vector<PixelView> filledFor_;
};
