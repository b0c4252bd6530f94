/*
 * Converts between 8-bit sRGB, linear light, XYZ, CIELAB and Oklab. Forward conversions decode the
 * channels and pass them to the header's inline formulas; the way back undoes each step and ends
 * in SrgbOfLinear, which rounds and clamps. The one piece of shared state is the decoding table,
 * built on first use and constant afterwards.
 */
#include "ColourMath.h"

#include <algorithm>

#include "RealColours.h"

namespace colourmath {

double SrgbDecode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

const std::array<double, 256>& SrgbLinear() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[std::size_t(v)] = SrgbDecode(v / 255.0);
        return t;
    }();
    return table;
}

int SrgbEncode8(double linear) {
    // Linear 0.5 encodes to about 0.7354, times 255 is 187.5 and a little, so 188. Values outside
    // 0 to 1 are clamped after rounding.
    const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(std::max(linear, 0.0), 1 / 2.4) - 0.055;
    return std::clamp(int(std::lround(c * 255)), 0, 255);
}

Argb SrgbOfLinear(double R, double G, double B) {
    return 0xFF000000u | Argb(SrgbEncode8(R)) << 16 | Argb(SrgbEncode8(G)) << 8 | Argb(SrgbEncode8(B));
}

void XyzOfLab(const LabColor& c, double& X, double& Y, double& Z) {
    const double fy = (c.L + 16) / 116, fx = fy + c.a / 500, fz = fy - c.b / 200;
    constexpr double d = 6.0 / 29.0;
    // Undoes LabF. Its two pieces meet at f = d, where both give d cubed.
    auto inverse = [](double f) { return f > d ? f * f * f : 3 * d * d * (f - 4.0 / 29.0); };
    X = WhiteX * inverse(fx), Y = WhiteY * inverse(fy), Z = WhiteZ * inverse(fz);
}

void LinearOfOklab(const LabColor& c, double& R, double& G, double& B) {
    // Undoes OklabOfLinear: first the matrix, then the cube root. L = 1 with a = b = 0 gives l, m
    // and s of 1, and so white.
    const double l = c.L + 0.3963377774 * c.a + 0.2158037573 * c.b, m = c.L - 0.1055613458 * c.a - 0.0638541728 * c.b,
                 s = c.L - 0.0894841775 * c.a - 1.2914855480 * c.b;
    const double l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
    R = 4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3;
    G = -1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3;
    B = -0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3;
}

void XyzOfSrgbNumbers(const std::uint32_t* colours, int count, double* xyz) {
    const auto& lin = SrgbLinear();
    for (int i = 0; i < count; ++i) {
        const std::uint32_t c = colours[i];
        XyzOfLinear(lin[c >> 16 & 0xFF], lin[c >> 8 & 0xFF], lin[c & 0xFF], xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    }
}

void XyzOfColours(const RealColours* colours, const std::uint32_t* numbers, int count, double* xyz) {
    if (colours)
        colours->XyzOf(numbers, count, xyz);
    else
        XyzOfSrgbNumbers(numbers, count, xyz);
}

}  // namespace colourmath

using namespace colourmath;

LabColor CieLabOf(Argb c) {
    const auto& lin = SrgbLinear();
    return LabOfLinear(lin[(c >> 16) & 0xFF], lin[(c >> 8) & 0xFF], lin[c & 0xFF]);
}

LabColor OklabOf(Argb c) {
    const auto& lin = SrgbLinear();
    return OklabOfLinear(lin[(c >> 16) & 0xFF], lin[(c >> 8) & 0xFF], lin[c & 0xFF]);
}

LabColor CieLabOfSrgb(double r, double g, double b) {
    // Channels that are not whole cannot index the table, so each is decoded directly.
    return LabOfLinear(SrgbDecode(r / 255.0), SrgbDecode(g / 255.0), SrgbDecode(b / 255.0));
}

Argb SrgbOfCieLab(const LabColor& c) {
    double X, Y, Z, R, G, B;
    XyzOfLab(c, X, Y, Z);
    LinearOfXyz(X, Y, Z, R, G, B);
    // Colours beyond sRGB are clamped channel by channel, so they do not convert back to the same
    // Lab values.
    return SrgbOfLinear(R, G, B);
}

Argb SrgbOfOklab(const LabColor& c) {
    double R, G, B;
    LinearOfOklab(c, R, G, B);
    return SrgbOfLinear(R, G, B);
}
