/*
 * Places colours in an n by n by n grid cut along the axes of six colour spaces, and gives a
 * colour back for a cell number. Single colours, rows of 256 and lists share the inline index
 * functions, so one formula per space decides where a cell begins. The six axis triples all end as
 * (i * n + j) * n + k. Colours with a profile enter as XYZ, or as sRGB bytes for HSV; the others
 * start from their 8-bit sRGB numbers. RowsOf picks the vector routines for the four spaces built
 * on L, a and b, while RGB and HSV take their own branches.
 */
#include "ColorSpace.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "CellIndex.h"
#include "Threads.h"
#include "ColourMath.h"
#include "PresentColours.h"

using namespace colourmath;

namespace {

// InfoOf indexes this table by the enum's value, so the rows must stay in the order of ColorSpace.
const ColorSpaceInfo Infos[] = {
    {"RGB", "rgb", {"r", "g", "b"}},
    {"HSV", "hsv", {"h", "s", "v"}},
    {"CIELAB", "lab", {"l", "a", "b"}},
    {"Oklab", "oklab", {"l", "a", "b"}},
    {"CIE LCh", "lch", {"l", "c", "h"}},
    {"Oklch", "oklch", {"l", "c", "h"}},
};

using colourmath::SnappedToGrey;

// Where L, a and b fall along the axes, in units of cells.
[[gnu::always_inline]] inline void LabUnits(const LabColor& c, std::int32_t n, double x[3]) {
    // L runs from 0 to 100, so with n = 10 an L of 50 gives 5.0, and 100 gives 10.0, which
    // IndexOfUnits brings back to cell 9.
    x[0] = c.L * (n / 100.0);
    // With n = 10, an a of 0 gives 128 * 10 / 256 = 5.0, the very edge between cells 4 and 5.
    // Rounding noise around 0 would split the greys over both, hence the snap before scaling.
    x[1] = (SnappedToGrey(c.a) + 128) * (n / 256.0);
    x[2] = (SnappedToGrey(c.b) + 128) * (n / 256.0);
}

[[gnu::always_inline]] inline void OklabUnits(const LabColor& c, std::int32_t n, double x[3]) {
    x[0] = c.L * n;
    // The axis spans -0.4 to 0.4, so 0 lies on a cell edge here too for an even n: 0.4 * (10 /
    // 0.8) = 5.0.
    x[1] = (SnappedToGrey(c.a) + 0.4) * (n / 0.8);
    x[2] = (SnappedToGrey(c.b) + 0.4) * (n / 0.8);
}

// Lightness, chroma and hue: a grey's hue is 0, a hue a hair below 0 is
// one a hair below 360, in the last cell.
[[gnu::always_inline]] inline void CylinderUnits(const LabColor& c, double lightSpan, double chromaMax, std::int32_t n,
                                                 double x[3]) {
    const double a = SnappedToGrey(c.a), b = SnappedToGrey(c.b);
    const double hue = colourmath::HueDegrees(a, b);
    x[0] = c.L * (n / lightSpan);
    // A chroma above chromaMax gives more than n and ends in the outermost cell, through the clamp
    // in IndexOfUnits.
    x[1] = std::sqrt(a * a + b * b) * (n / chromaMax);
    x[2] = hue * (n / 360.0);
}

// Tells which conversion must feed UnitsOf: Oklch is Oklab in cylinder form, as LCh is CIELAB, so
// each pair shares one.
template <ColorSpace S>
inline constexpr bool OfOklab = S == ColorSpace::Oklab || S == ColorSpace::Oklch;

template <ColorSpace S>
[[gnu::always_inline]] inline void UnitsOf(const LabColor& c, std::int32_t n, double x[3]) {
    // The last branch takes whatever is left, which is meant to be Oklch: RGB and HSV would
    // compile here too and be placed wrongly, so callers must branch them off first.
    if constexpr (S == ColorSpace::Lab)
        LabUnits(c, n, x);
    else if constexpr (S == ColorSpace::Oklab)
        OklabUnits(c, n, x);
    else if constexpr (S == ColorSpace::Lch)
        CylinderUnits(c, 100.0, LchChromaMax, n, x);
    else
        CylinderUnits(c, 1.0, OklchChromaMax, n, x);
}

// An index from a place in units of cells: its floor, clamped; for values
// clamped first, truncation is the floor, and both go into vectors.
[[gnu::always_inline]] inline std::int32_t IndexOfUnits(double v, std::int32_t n) {
    // With n = 10, -0.3 becomes 0 and 10.0 becomes 9. The lower clamp also matters because
    // truncation rounds negative values up towards 0.
    const double c = v < 0 ? 0.0 : v > n - 1 ? double(n - 1) : v;
    return static_cast<std::int32_t>(c);
}

// HSV's indices, exactly: the integer quotients as doubles, which for such
// small integers are exact before their floor.
[[gnu::always_inline]] inline SpaceIndices HsvIndices(int r, int g, int b, std::int32_t n) {
    const int mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b)), d = mx - mn;
    // The hue in steps of which 6 * d make a full turn, measured from red, with green at 2 * d and
    // blue at 4 * d. For (255, 0, 128), d is 255 and t is -128, which the next line wraps to 1402;
    // with n = 10 that is 14020 / 1530, cell 9.
    int t = mx == r ? g - b : mx == g ? b - r + 2 * d : r - g + 4 * d;
    t = t < 0 ? t + 6 * d : t;
    // t ends between 0 and 6 * d - 1, so the index stays below n without a clamp. For a grey, a
    // divisor of 1 stands in for 0, and the return picks index 0.
    const double hue = double(n) * t / double(6 * (d > 0 ? d : 1));
    // Saturation and value are cut on n - 1 steps, so the last index is kept for the full value
    // alone: with n = 10, 255 gives 9 but 254 gives 2286 / 255, cell 8.
    const double saturation = double(d) * (n - 1) / double(mx > 0 ? mx : 1);
    return {d == 0 ? 0 : static_cast<std::int32_t>(hue), mx == 0 ? 0 : static_cast<std::int32_t>(saturation),
            mx * (n - 1) / 255};
}

template <ColorSpace S>
[[gnu::always_inline]] inline SpaceIndices IndicesOfLinear(double R, double G, double B, std::int32_t n) {
    double x[3];
    UnitsOf<S>(OfOklab<S> ? OklabOfLinear(R, G, B) : LabOfLinear(R, G, B), n, x);
    return {IndexOfUnits(x[0], n), IndexOfUnits(x[1], n), IndexOfUnits(x[2], n)};
}

// The cells of the 256 colours (r, g, b) for every b, in vectors.
template <ColorSpace S>
[[gnu::always_inline]] inline void RowCells(int r, int g, std::int32_t n, std::uint32_t* out) {
    const auto& lin = SrgbLinear();
    for (int b = 0; b < 256; ++b) {
        SpaceIndices x;
        if constexpr (S == ColorSpace::Hsv)
            x = HsvIndices(r, g, b, n);
        else
            x = IndicesOfLinear<S>(lin[r], lin[g], lin[b], n);
        // The first axis counts most: with n = 10, indices 2, 3 and 4 make cell 234.
        // SpaceCellColor takes the number apart the same way.
        out[b] = std::uint32_t((x.i * n + x.j) * n + x.k);
    }
}

// The cell of a colour given as X, Y and Z (D65), unclipped.
template <ColorSpace S>
[[gnu::always_inline]] inline std::uint32_t XyzCell(double X, double Y, double Z, std::int32_t n) {
    double x[3];
    if constexpr (OfOklab<S>) {
        UnitsOf<S>(OklabOfXyz(X, Y, Z), n, x);
    } else {
        UnitsOf<S>(LabOfXyz(X, Y, Z), n, x);
    }
    return std::uint32_t((IndexOfUnits(x[0], n) * n + IndexOfUnits(x[1], n)) * n + IndexOfUnits(x[2], n));
}

template <ColorSpace S>
[[gnu::always_inline]] inline void XyzCells(const double* xyz, int count, std::int32_t n, std::uint32_t* out) {
    for (int i = 0; i < count; ++i)
        out[i] = XyzCell<S>(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], n);
}

// The cells of up to 256 colours given as linear sRGB.
template <ColorSpace S>
[[gnu::always_inline]] inline void LinearCells(const double* lin, int count, std::int32_t n, std::uint32_t* out) {
    for (int i = 0; i < count; ++i) {
        const SpaceIndices x = IndicesOfLinear<S>(lin[3 * i], lin[3 * i + 1], lin[3 * i + 2], n);
        out[i] = std::uint32_t((x.i * n + x.j) * n + x.k);
    }
}

// The rows of each space, compiled for the machine's widest vectors too.
// AVX2 brings no fused multiply-add, so every bit is as in the plain code.
#define KELVARO_SPACE_ROWS(S)                                                                                       \
    __attribute__((target_clones("avx2", "default"))) void S##Row(int r, int g, std::int32_t n, std::uint32_t* out) { \
        RowCells<ColorSpace::S>(r, g, n, out);                                                                      \
    }                                                                                                               \
    __attribute__((target_clones("avx2", "default"))) void S##XyzCells(const double* xyz, int count,                \
                                                                       std::int32_t n, std::uint32_t* out) {         \
        XyzCells<ColorSpace::S>(xyz, count, n, out);                                                                \
    }                                                                                                               \
    __attribute__((target_clones("avx2", "default"))) void S##LinearCells(const double* lin, int count,              \
                                                                          std::int32_t n, std::uint32_t* out) {      \
        LinearCells<ColorSpace::S>(lin, count, n, out);                                                             \
    }
// HSV is left out because the XYZ and linear routines go through UnitsOf, which has no branch for
// it; its two row functions follow separately.
KELVARO_SPACE_ROWS(Lab)
KELVARO_SPACE_ROWS(Oklab)
KELVARO_SPACE_ROWS(Lch)
KELVARO_SPACE_ROWS(Oklch)
#undef KELVARO_SPACE_ROWS

__attribute__((target_clones("avx2", "default"))) void HsvRow(int r, int g, std::int32_t n, std::uint32_t* out) {
    RowCells<ColorSpace::Hsv>(r, g, n, out);
}

// HSV's cells of 256 colours given in sRGB's 8 bits, in vectors.
__attribute__((target_clones("avx2", "default"))) void HsvSrgbRow(const std::uint8_t* rgb, std::int32_t n,
                                                                   std::uint32_t* out) {
    // Here b is only the position in the row: all three channels come from rgb, which must hold
    // 768 bytes.
    for (int b = 0; b < 256; ++b) {
        const SpaceIndices x = HsvIndices(rgb[3 * b], rgb[3 * b + 1], rgb[3 * b + 2], n);
        out[b] = std::uint32_t((x.i * n + x.j) * n + x.k);
    }
}

// The spaces placed from L, a and b, by their kinds of input.
struct LabRows {
    // Writes 256 cells, one for each blue from 0 to 255 beside a fixed r and g, all sRGB bytes.
    void (*row)(int r, int g, std::int32_t n, std::uint32_t* out);
    // Takes three doubles per colour, X, Y and Z, for colours placed by a profile.
    void (*xyzCells)(const double* xyz, int count, std::int32_t n, std::uint32_t* out);
    // Takes three doubles per colour, linear red, green and blue, for colours without a profile.
    void (*linearCells)(const double* lin, int count, std::int32_t n, std::uint32_t* out);
};
// Null means that the space isn't placed from L, a and b. SpaceCellsOf chooses its branch by that;
// SpaceRowCells handles RGB and HSV before it asks. The table is static, so the pointers stay
// valid.
const LabRows* RowsOf(ColorSpace space) {
    static const LabRows rows[] = {{LabRow, LabXyzCells, LabLinearCells},
                                   {OklabRow, OklabXyzCells, OklabLinearCells},
                                   {LchRow, LchXyzCells, LchLinearCells},
                                   {OklchRow, OklchXyzCells, OklchLinearCells}};
    switch (space) {
    case ColorSpace::Rgb:
    case ColorSpace::Hsv:
        return nullptr;
    case ColorSpace::Lab:
        return &rows[0];
    case ColorSpace::Oklab:
        return &rows[1];
    case ColorSpace::Lch:
        return &rows[2];
    case ColorSpace::Oklch:
        return &rows[3];
    }
    return nullptr;
}

}  // namespace

namespace {

// The colour at a cell's centre, brought into the sRGB gamut by clamping.
Argb CentreColor(ColorSpace space, std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t n) {
    // The centre as a fraction of each axis: index 2 of 10 gives 0.25.
    const double ci = (i + 0.5) / n, cj = (j + 0.5) / n, ck = (k + 0.5) / n;
    switch (space) {
    // SpaceCellColor sends RGB to CellColor instead, so the opaque black at the end is only a
    // fallback.
    case ColorSpace::Rgb:
        break;
    // On n - 1 steps the last cell's centre lies past the end, 9.5 / 9 for n = 10, so saturation
    // and value are held to 1.
    case ColorSpace::Hsv: {
        // Saturation and value index on N - 1 steps, hue on N.
        const double h = ci * 6, sat = std::min(1.0, (j + 0.5) / (n - 1)), val = std::min(1.0, (k + 0.5) / (n - 1));
        // c is the spread between the largest and smallest channel, x the middle channel above the
        // smallest, and m the smallest, added back to all three in byte. At h = 0.3, red gets c,
        // green 0.3 * c and blue 0, each before m.
        const double c = val * sat, x = c * (1 - std::abs(std::fmod(h, 2.0) - 1)), m = val - c;
        const int sector = int(h) % 6;
        const double rgb[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
        auto byte = [&](double v) { return Argb(std::clamp(int(std::lround((v + m) * 255)), 0, 255)); };
        return 0xFF000000u | byte(rgb[sector][0]) << 16 | byte(rgb[sector][1]) << 8 | byte(rgb[sector][2]);
    }
    case ColorSpace::Lab:
        // Undoes the scaling of LabUnits: index 5 of 10 on the a axis gives 0.55 * 256 - 128 =
        // 12.8, half a cell from neutral.
        return SrgbOfCieLab({ci * 100, cj * 256 - 128, ck * 256 - 128});
    case ColorSpace::Oklab:
        return SrgbOfOklab({ci, cj * 0.8 - 0.4, ck * 0.8 - 0.4});
    case ColorSpace::Lch:
        // Undoes CylinderUnits: the radius is the chroma, and ck of a full turn is the hue angle,
        // so cosine and sine give a and b back.
        return SrgbOfCieLab({ci * 100, cj * LchChromaMax * std::cos(ck * 2 * M_PI), cj * LchChromaMax * std::sin(ck * 2 * M_PI)});
    case ColorSpace::Oklch:
        return SrgbOfOklab({ci, cj * OklchChromaMax * std::cos(ck * 2 * M_PI), cj * OklchChromaMax * std::sin(ck * 2 * M_PI)});
    }
    return 0xFF000000u;
}

}  // namespace

const ColorSpaceInfo& InfoOf(ColorSpace space) { return Infos[int(space)]; }

// Compares with the short ids, exactly and with case: "lab" is found, while the display name
// "CIELAB" gives nullopt.
std::optional<ColorSpace> ColorSpaceFromId(std::string_view id) {
    for (const ColorSpace s : AllColorSpaces)
        if (id == InfoOf(s).id)
            return s;
    return std::nullopt;
}

// Alpha plays no part. The colour is read as plain sRGB; one with a profile goes through
// RealCellOf instead.
SpaceIndices IndicesOf(ColorSpace space, Argb c, std::int32_t n) {
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    const auto& lin = SrgbLinear();
    switch (space) {
    case ColorSpace::Rgb:
        return {ChannelIndex(r, n), ChannelIndex(g, n), ChannelIndex(b, n)};
    case ColorSpace::Hsv:
        return HsvIndices(r, g, b, n);
    case ColorSpace::Lab:
        return IndicesOfLinear<ColorSpace::Lab>(lin[r], lin[g], lin[b], n);
    case ColorSpace::Oklab:
        return IndicesOfLinear<ColorSpace::Oklab>(lin[r], lin[g], lin[b], n);
    case ColorSpace::Lch:
        return IndicesOfLinear<ColorSpace::Lch>(lin[r], lin[g], lin[b], n);
    case ColorSpace::Oklch:
        return IndicesOfLinear<ColorSpace::Oklch>(lin[r], lin[g], lin[b], n);
    }
    return {};
}

std::int32_t RealCellOf(ColorSpace space, Argb color, std::int32_t n, const RealColours& colours) {
    // SpaceCellsOf hands its input to the profile's conversion as it stands, so alpha is taken off
    // here.
    const std::uint32_t c = color & 0xFFFFFFu;
    std::uint32_t cell = 0;
    SpaceCellsOf(space, n, &colours, &c, 1, &cell);
    return std::int32_t(cell);
}

Argb SpaceCellColor(ColorSpace space, std::int32_t cell, std::int32_t n) {
    // Splits the number from the last axis up: with n = 10, cell 234 gives 2, 3 and 4.
    const std::int32_t i = cell / (n * n), j = cell / n % n, k = cell % n;
    return space == ColorSpace::Rgb ? CellColor(i, j, k, n) : CentreColor(space, i, j, k, n);
}


// Fills out with 256 cells, one per blue, so it must have room for them. For RGB the profile is
// not used: its cells cut the photo's own numbers.
void SpaceRowCells(ColorSpace space, std::int32_t n, const RealColours* colours, int r, int g, std::uint32_t* out) {
    if (space == ColorSpace::Rgb) {
        for (int b = 0; b < 256; ++b)
            out[b] = std::uint32_t(CellIndex(0xFF000000u | Argb(r) << 16 | Argb(g) << 8 | Argb(b), n));
    } else if (space == ColorSpace::Hsv) {
        std::uint8_t rgb[3 * 256];
        if (!colours)
            return HsvRow(r, g, n, out);
        // r and g are the photo's own numbers, so the row is turned into sRGB before HSV is taken
        // from it; the blues then no longer run evenly from 0 to 255.
        colours->SrgbRow(r, g, rgb);
        HsvSrgbRow(rgb, n, out);
    } else if (!colours) {
        // RowsOf can't give null here, as RGB and HSV were dealt with above.
        RowsOf(space)->row(r, g, n, out);
    } else {
        double xyz[3 * 256];
        colours->XyzRow(r, g, xyz);
        RowsOf(space)->xyzCells(xyz, 256, n, out);
    }
}

void SpaceCellsOf(ColorSpace space, std::int32_t n, const RealColours* colours, const std::uint32_t* in, int count,
                  std::uint32_t* out) {
    // Bounds the stack buffers, 768 values each, whatever the count. A list of 600 goes in batches
    // of 256, 256 and 88, and an empty one writes nothing.
    constexpr int Batch = 256;
    const LabRows* rows = RowsOf(space);
    if (!rows) {
        // RGB counts the numbers themselves; HSV takes real colours' sRGB.
        std::uint8_t rgb[3 * Batch];
        for (int at = 0; at < count; at += Batch) {
            const int m = std::min(Batch, count - at);
            for (int i = 0; i < m; ++i) {
                rgb[3 * i] = std::uint8_t(in[at + i] >> 16), rgb[3 * i + 1] = std::uint8_t(in[at + i] >> 8);
                rgb[3 * i + 2] = std::uint8_t(in[at + i]);
            }
            // Replaces the bytes just unpacked; for RGB, or HSV without a profile, those bytes are
            // used as they are.
            if (colours && space == ColorSpace::Hsv)
                colours->SrgbOf(in + at, m, rgb);
            for (int i = 0; i < m; ++i) {
                const Argb c = 0xFF000000u | Argb(rgb[3 * i]) << 16 | Argb(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
                const SpaceIndices x = IndicesOf(space, c, n);
                out[at + i] = std::uint32_t((x.i * n + x.j) * n + x.k);
            }
        }
        return;
    }
    double batch[3 * Batch];
    const auto& srgb = SrgbLinear();
    for (int at = 0; at < count; at += Batch) {
        const int m = std::min(Batch, count - at);
        // The batch holds either XYZ or linear sRGB, in the same layout of three doubles, so each
        // filling must go with its own routine.
        if (colours) {
            colours->XyzOf(in + at, m, batch);
            rows->xyzCells(batch, m, n, out + at);
        } else {
            for (int i = 0; i < m; ++i) {
                const std::uint32_t c = in[at + i];
                // The table is indexed by an 8-bit channel, and the masks also drop any alpha bits
                // left in the input.
                batch[3 * i] = srgb[c >> 16 & 0xFF];
                batch[3 * i + 1] = srgb[c >> 8 & 0xFF];
                batch[3 * i + 2] = srgb[c & 0xFF];
            }
            rows->linearCells(batch, m, n, out + at);
        }
    }
}
