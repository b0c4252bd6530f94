#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ColourProfile.h"
#include "GamutTarget.h"
#include "PixelView.h"
#include "PresentColours.h"

// How much of a photo lies outside a target.
struct GamutFigures {
    std::uint64_t pixels = 0;
    std::uint64_t outside = 0;
    double meanDeltaE = 0;  // over the pixels outside; 0 where none is
    double maxDeltaE = 0;
    double ShareOutside() const { return pixels ? 100.0 * double(outside) / double(pixels) : 0.0; }
};

// The verdict of a target on each colour of a photo: judged once for each
// distinct colour, then read a pixel at a time.
class GamutVerdict {
public:
    // For the colours present (the photo's file values), real as the photo's
    // profile makes them (null: sRGB's numbers).
    GamutVerdict(const ColourSet& present, const std::shared_ptr<const ColourProfile>& profile,
                 const GamutTarget& target);

    // Whether a colour of the photo lies outside; false for one not judged.
    bool Outside(Argb colour) const {
        const std::uint32_t c = colour & 0xFFFFFFu;
        return outside_[c >> 6] >> (c & 63) & 1;
    }
    double DeltaE(Argb colour) const;
    // The colours outside, a bit each (colour >> 6, bit colour & 63).
    const std::uint64_t* OutsideSet() const { return outside_.data(); }
    // The figures of the pixels of a view of the photo, on both cores.
    GamutFigures Figures(const PixelView& view) const;
    // Sets the bytes of rows out (the view's size) to 255 where its pixel is outside.
    void MarkOutside(const PixelView& view, std::uint8_t* out, std::ptrdiff_t outBytesPerLine) const;

private:
    ColourSet outside_;
    std::vector<std::uint32_t> before_;  // how many colours outside in the words before each
    std::vector<float> deltaE_;          // of the colours outside, in their order
};

// The verdict for the whole photo, its colours found as the lookups find them.
std::shared_ptr<const GamutVerdict> JudgePhoto(const PixelView& photo,
                                               const std::shared_ptr<const ColourProfile>& profile,
                                               const GamutTarget& target);
