/*
 * Supplies the fixed landmarks that the scopes draw over their pixel counts: places of known
 * colours, the skin hue, the spectral and Planckian curves and the gamut triangles. VectorOf and
 * CbCrOf convert single colours, and SkinHue averages over them. The tables are built on first use
 * and returned by reference, so callers share one copy. Points come back in the units of their
 * plane, not as bin keys.
 */
#include "ScopeGuides.h"

#include <cmath>
#include <numbers>

#include "ColourMath.h"

using namespace colourmath;

namespace scopeguides {

Point VectorOf(Argb srgb, bool oklab) {
    const std::uint32_t colour = srgb & 0xFFFFFFu;
    double xyz[3];
    XyzOfSrgbNumbers(&colour, 1, xyz);
    const LabColor lab = oklab ? OklabOfXyz(xyz[0], xyz[1], xyz[2]) : LabOfXyz(xyz[0], xyz[1], xyz[2]);
    return {lab.a, lab.b};
}

Point CbCrOf(Argb srgb) {
    const Rec709 video = Rec709Of(int(srgb >> 16 & 0xFF), int(srgb >> 8 & 0xFF), int(srgb & 0xFF));
    return {video.cb, video.cr};
}

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"R", 0xFFFF0000u, 0xFFBF0000u}, {"Yl", 0xFFFFFF00u, 0xFFBFBF00u}, {"G", 0xFF00FF00u, 0xFF00BF00u},
        {"Cy", 0xFF00FFFFu, 0xFF00BFBFu}, {"B", 0xFF0000FFu, 0xFF0000BFu}, {"Mg", 0xFFFF00FFu, 0xFFBF00BFu},
    };
    return targets;
}

// For Y'CbCr the neutral point is moved from 128 to 0 first, since atan2 measures the angle about
// the origin. The plain mean of the two angles holds only as long as they do not lie on either
// side of the 180 degree cut.
double SkinHue(bool ycbcr, bool oklab) {
    double sum = 0;
    for (const Argb patch : {0xFF735244u, 0xFFC29682u}) {
        Point p = ycbcr ? CbCrOf(patch) : VectorOf(patch, oklab);
        if (ycbcr)
            p = {p.x - 128, p.y - 128};
        sum += std::atan2(p.y, p.x);
    }
    return sum / 2 * 180 / std::numbers::pi;
}

// The entries must stay in order of wavelength, because the drawing joins them one to the next.
// They are 5 nm apart from 470 to 530 and 10 nm elsewhere.
const std::vector<Spectral>& SpectralLocus() {
    // The CIE's tabled chromaticities of the spectral colours (1931, 2 degrees).
    static const std::vector<Spectral> locus = {
        {380, 0.1741, 0.0050}, {390, 0.1738, 0.0049}, {400, 0.1733, 0.0048}, {410, 0.1726, 0.0048},
        {420, 0.1714, 0.0051}, {430, 0.1689, 0.0069}, {440, 0.1644, 0.0109}, {450, 0.1566, 0.0177},
        {460, 0.1440, 0.0297}, {470, 0.1241, 0.0578}, {475, 0.1096, 0.0868}, {480, 0.0913, 0.1327},
        {485, 0.0687, 0.2007}, {490, 0.0454, 0.2950}, {495, 0.0235, 0.4127}, {500, 0.0082, 0.5384},
        {505, 0.0039, 0.6548}, {510, 0.0139, 0.7502}, {515, 0.0389, 0.8120}, {520, 0.0743, 0.8338},
        {525, 0.1142, 0.8262}, {530, 0.1547, 0.8059}, {540, 0.2296, 0.7543}, {550, 0.3016, 0.6923},
        {560, 0.3731, 0.6245}, {570, 0.4441, 0.5547}, {580, 0.5125, 0.4866}, {590, 0.5752, 0.4242},
        {600, 0.6270, 0.3725}, {610, 0.6658, 0.3340}, {620, 0.6915, 0.3083}, {630, 0.7079, 0.2920},
        {640, 0.7190, 0.2809}, {650, 0.7260, 0.2740}, {660, 0.7300, 0.2700}, {670, 0.7320, 0.2680},
        {680, 0.7334, 0.2666}, {690, 0.7344, 0.2656}, {700, 0.7347, 0.2653},
    };
    return locus;
}

// y is a polynomial in x, so x has to come first. The two pieces for x meet at 4000 K, where both
// give about 0.3805.
Point PlanckianXy(double t) {
    // Kim et al.'s cubic fit of the Planckian locus (2002).
    const double x = t <= 4000 ? -0.2661239e9 / (t * t * t) - 0.2343589e6 / (t * t) + 0.8776956e3 / t + 0.179910
                               : -3.0258469e9 / (t * t * t) + 2.1070379e6 / (t * t) + 0.2226347e3 / t + 0.240390;
    const double y = t <= 2222   ? -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683
                     : t <= 4000 ? -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867
                                 : 3.0817580 * x * x * x - 5.87338670 * x * x + 3.75112997 * x - 0.37001483;
    return {x, y};
}

// The chromaticity drawing has colours for these three and one more, and takes index 3 for the
// photo's own triangle; a change in the number of entries must be matched there.
const std::vector<Triangle>& KnownTriangles() {
    static const std::vector<Triangle> triangles = {
        {"sRGB", {0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}},
        {"Display P3", {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}},
        {"Rec. 2020", {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}},
    };
    return triangles;
}

Triangle TriangleOf(const RealColours& colours) {
    // One call converts all three colours; xyz then holds three triples, and xy(i) reads the one
    // that starts at 3 * i.
    const std::uint32_t primaries[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    double xyz[9];
    colours.XyzOf(primaries, 3, xyz);
    auto xy = [&](int i) {
        Point p;
        ChromaticityOf(xyz + 3 * i, p.x, p.y);
        return p;
    };
    return {"Photo", xy(0), xy(1), xy(2)};
}

}  // namespace scopeguides
