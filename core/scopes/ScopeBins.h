#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "PixelView.h"
#include "RealColours.h"
#include "ScopeSet.h"

// The 2D scopes photographers read, as counts of pixels in bins: what the
// scopes draw, and what the command line prints for checking.
enum class ScopeKind { Vectorscope, YCbCr, Waveform, Parade, Histogram, Chromaticity, Lightness, Overlay };
inline constexpr int ScopeKinds = 8;

struct ScopeKindInfo {
    const char* id;      // as the command line names it: "vectorscope", ...
    const char* header;  // its CSV header: "a,b,pixels", ...
    const char* title;   // as the Scopes window offers it
};
const ScopeKindInfo& InfoOf(ScopeKind kind);
std::optional<ScopeKind> ScopeKindFromId(std::string_view id);

// One occupied bin: its keys, first to last as the CSV's columns, and its pixels.
//   Vectorscope: floor(a*), floor(b*) of the real colour in CIELAB D65, each
//     in -128..127 (beyond: the edge bin); in Oklab, of a / 0.004, b / 0.004.
//   YCbCr: Rec. 709 Cb and Cr of the file's 8-bit values, full range, rounded.
//   Waveform: column floor(x S / width) of S, Rec. 709 Y' of the file's
//     values, rounded; Lightness: the same column, L* of the real colour
//     rounded to 0..100.
//   Parade, Overlay: channel (0 R, 1 G, 2 B), column as the waveform's, the value.
//   Histogram: channel (0 R, 1 G, 2 B, 3 L), the file's value, or L* of the
//     real colour rounded to 0..100.
//   Chromaticity: floor(x / 0.005), floor(y / 0.005) of the real colour's CIE
//     1931 xy (D65); black, which has none, at D65's white as the greys.
struct ScopeBin {
    std::int32_t key[3] = {0, 0, 0};
    std::uint64_t pixels = 0;
};

// The occupied bins of one scope of a set, in ascending order of their keys.
std::vector<ScopeBin> BinsOf(ScopeKind kind, const ScopeSet& set);
// The same of a picture (or a region's view of it). colours: the photo's
// real colours, null for sRGB's numbers; size: the waveforms' columns (S).
std::vector<ScopeBin> ScopeBinsOf(ScopeKind kind, const PixelView& picture, const RealColours* colours,
                                  std::int32_t size = 256, bool oklab = false);

// As CSV: the kind's header and a row a bin (chromaticity's and Oklab's
// keys as the bins' low edges with three decimals, channels by their letters).
void WriteScopeCsv(ScopeKind kind, const std::vector<ScopeBin>& bins, std::ostream& out, bool oklab = false);
