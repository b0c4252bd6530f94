#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "ColorSpace.h"
#include "HugePageBuffer.h"
#include "PixelView.h"
#include "RealColours.h"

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
    // Whether it was made for these colours (null: sRGB's numbers).
    bool MadeFor(const RealColours* colours) const {
        return colours_ ? colours && colours_->SameColoursAs(*colours) : !colours;
    }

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
