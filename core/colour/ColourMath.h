#pragma once
// Every colour formula of the program, once: sRGB's transfer both ways,
// CIE XYZ (D65), CIELAB and Oklab both ways. The functions marked inline
// are the lookups' inner loops: written once for a single colour and for
// rows of them, so both give the same bits, and plain enough for the
// compiler to put in vectors.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "PixelView.h"

class RealColours;

// L, a and b of a colour: CIELAB (D65) or Oklab.
struct LabColor {
    double L = 0, a = 0, b = 0;
};

namespace colourmath {

// The white every space divides by: the sums of the rows of sRGB's matrix.
inline constexpr double WhiteX = 0.95047, WhiteY = 1.0000001, WhiteZ = 1.08883;

// sRGB's decoding of an 8-bit value to linear light, and of any value 0..1.
const std::array<double, 256>& SrgbLinear();
double SrgbDecode(double encoded);
// sRGB's encoding of linear light, rounded and clamped to 8 bits.
int SrgbEncode8(double linear);

// The cube root to within a few ulps, without a branch: 1 / cbrt estimated
// from float's bits and set right by four of Newton's steps in float (no
// division), then one of Halley's steps in double. Plain arithmetic that the
// compiler puts in vectors, where the library's cbrt would cost the lookup
// most of a second.
[[gnu::always_inline]] inline double Cbrt(double x) {
    const double safe = x > 0 ? x : 1.0;
    const float xf = static_cast<float>(safe);
    std::uint32_t bits;
    std::memcpy(&bits, &xf, 4);
    bits = 0x548C2B4Bu - bits / 3;
    float r;
    std::memcpy(&r, &bits, 4);
    auto newton = [xf](float v) { return v * (4.0f - xf * v * v * v) * (1.0f / 3.0f); };
    r = newton(newton(newton(newton(r))));
    double y = safe * double(r) * double(r);
    const double y3 = y * y * y;
    y = y * (y3 + safe + safe) / (y3 + y3 + safe);
    return x > 0 ? y : 0.0;
}

// The cube root of either sign: what lies outside every gamut has
// negative linear values, which the colours of a photo in sRGB never have.
[[gnu::always_inline]] inline double SignedCbrt(double x) { return std::copysign(Cbrt(std::abs(x)), x); }

[[gnu::always_inline]] inline double LabF(double t) {
    constexpr double d = 6.0 / 29.0;
    // Both computed, so that the choice is a select and not a branch.
    const double root = Cbrt(t);
    const double line = t * (1 / (3 * d * d)) + 4.0 / 29.0;
    return t > d * d * d ? root : line;
}

[[gnu::always_inline]] inline LabColor LabOfXyz(double X, double Y, double Z) {
    const double fx = LabF(X / WhiteX), fy = LabF(Y / WhiteY), fz = LabF(Z / WhiteZ);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// X, Y, Z of linear sRGB, and linear sRGB (unclipped) of X, Y, Z.
[[gnu::always_inline]] inline void XyzOfLinear(double R, double G, double B, double& X, double& Y, double& Z) {
    X = 0.4124564 * R + 0.3575761 * G + 0.1804375 * B;
    Y = 0.2126729 * R + 0.7151522 * G + 0.0721750 * B;
    Z = 0.0193339 * R + 0.1191920 * G + 0.9503041 * B;
}
[[gnu::always_inline]] inline void LinearOfXyz(double X, double Y, double Z, double& R, double& G, double& B) {
    R = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z;
    G = -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z;
    B = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z;
}

[[gnu::always_inline]] inline LabColor LabOfLinear(double R, double G, double B) {
    double X, Y, Z;
    XyzOfLinear(R, G, B, X, Y, Z);
    return LabOfXyz(X, Y, Z);
}

template <bool AnySign = false>
[[gnu::always_inline]] inline LabColor OklabOfLinear(double R, double G, double B) {
    auto root = [](double v) { return AnySign ? SignedCbrt(v) : Cbrt(v); };
    const double l = root(0.4122214708 * R + 0.5363325363 * G + 0.0514459929 * B);
    const double m = root(0.2119034982 * R + 0.6806995451 * G + 0.1073969566 * B);
    const double s = root(0.0883024619 * R + 0.2817188376 * G + 0.6299787005 * B);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Oklab of X, Y, Z (D65), through linear sRGB unclipped.
[[gnu::always_inline]] inline LabColor OklabOfXyz(double X, double Y, double Z) {
    double R, G, B;
    LinearOfXyz(X, Y, Z, R, G, B);
    return OklabOfLinear<true>(R, G, B);
}

// A grey's a and b are zero, whatever the last bits of the arithmetic.
[[gnu::always_inline]] inline double SnappedToGrey(double v) { return std::abs(v) < 1e-6 ? 0.0 : v; }

// The hue of a and b in degrees, 0 up to 360 from +a towards +b; a grey's
// (a and b snapped to zero) is 0, and a hair below 0 is a hair below 360.
[[gnu::always_inline]] inline double HueDegrees(double a, double b) {
    const double hue = std::atan2(SnappedToGrey(b), SnappedToGrey(a)) * (180 / M_PI);
    return hue < 0 ? hue + 360 : hue;
}

// CIE 1931 x and y of X, Y, Z; black, which has none, at D65's white as the greys.
inline void ChromaticityOf(const double* xyz, double& x, double& y) {
    const double sum = xyz[0] + xyz[1] + xyz[2];
    x = sum > 0 ? xyz[0] / sum : 0.3127;
    y = sum > 0 ? xyz[1] / sum : 0.3290;
}

// Rec. 709's Y' of 8-bit values and its colour differences, full range:
// Cb and Cr about 128.
struct Rec709 {
    double luma, cb, cr;
};
inline Rec709 Rec709Of(int r, int g, int b) {
    const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return {luma, 128 + (b - luma) / 1.8556, 128 + (r - luma) / 1.5748};
}

// The inverses, for colours placed by their coordinates.
void XyzOfLab(const LabColor& c, double& X, double& Y, double& Z);
void LinearOfOklab(const LabColor& c, double& R, double& G, double& B);

// An opaque sRGB colour of linear R, G and B, each channel clamped into
// its gamut and rounded.
Argb SrgbOfLinear(double R, double G, double B);

// X, Y, Z (D65) of count colours whose numbers are sRGB's (their low 24
// bits) into xyz[3 * count].
void XyzOfSrgbNumbers(const std::uint32_t* colours, int count, double* xyz);
// The same of a photo's colours: through its real colours where its
// numbers are not sRGB's (colours null: they are).
void XyzOfColours(const RealColours* colours, const std::uint32_t* numbers, int count, double* xyz);

}  // namespace colourmath

// CIELAB and Oklab of an 8-bit sRGB colour (alpha ignored), in double precision.
LabColor CieLabOf(Argb color);
LabColor OklabOf(Argb color);
// CIELAB of an sRGB colour whose channels (0 to 255) need not be whole,
// such as the mean colour of a photo.
LabColor CieLabOfSrgb(double r, double g, double b);
// The sRGB colours of a CIELAB and an Oklab colour, clamped into its gamut and rounded.
Argb SrgbOfCieLab(const LabColor& c);
Argb SrgbOfOklab(const LabColor& c);
