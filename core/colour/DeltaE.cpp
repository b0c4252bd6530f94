/*
 * Computes the CIEDE2000 difference by turning both colours into lightness, chroma and hue,
 * weighting each difference by where the pair lies, and adding a term that couples chroma and hue.
 * The helpers work in degrees, as the formula's constants do, and convert only for the sine and
 * cosine.
 */
#include "DeltaE.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
double Radians(double degrees) { return degrees * Pi / 180.0; }

// The hue angle in degrees, 0 to 360; 0 for a colour without chroma.
double Hue(double b, double a) {
    if (a == 0 && b == 0)
        return 0;
    const double h = std::atan2(b, a) * 180.0 / Pi;
    return h < 0 ? h + 360.0 : h;
}

double Pow7(double v) {
    const double v2 = v * v;
    return v2 * v2 * v2 * v;
}

}  // namespace

double DeltaE2000(const LabColor& x, const LabColor& y) {
    const double twentyFive7 = Pow7(25.0);
    const double meanC = (std::hypot(x.a, x.b) + std::hypot(y.a, y.b)) / 2;
    // a stretched so that near-neutral colours of opposite a keep their hue apart.
    const double g = 0.5 * (1 - std::sqrt(Pow7(meanC) / (Pow7(meanC) + twentyFive7)));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double c1 = std::hypot(a1, x.b), c2 = std::hypot(a2, y.b);
    const double h1 = Hue(x.b, a1), h2 = Hue(y.b, a2);

    const double dL = y.L - x.L;
    const double dC = c2 - c1;
    double dh = 0;
    // A colour without chroma has no hue, so the hue difference stays 0.
    if (c1 * c2 != 0) {
        dh = h2 - h1;
        // Takes the shorter way round the circle: hues 350 and 10 differ by -340, which becomes
        // 20.
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(Radians(dh / 2));

    const double meanL = (x.L + y.L) / 2;
    const double meanCp = (c1 + c2) / 2;
    // With one neutral colour, whose Hue is 0, the sum is simply the other colour's hue, so it is
    // not halved.
    double meanH = h1 + h2;
    if (c1 * c2 != 0) {
        // Hues 350 and 4 add up to 354, so the mean is (354 + 360) / 2 = 357, not 177.
        if (std::abs(h1 - h2) <= 180)
            meanH = (h1 + h2) / 2;
        else
            meanH = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Radians(meanH - 30)) + 0.24 * std::cos(Radians(2 * meanH)) +
                     0.32 * std::cos(Radians(3 * meanH + 6)) - 0.20 * std::cos(Radians(4 * meanH - 63));
    // A bell around hue 275, in the blues; far from it the coupling term rt fades to nothing.
    const double dTheta = 30 * std::exp(-((meanH - 275) / 25) * ((meanH - 275) / 25));
    const double rc = 2 * std::sqrt(Pow7(meanCp) / (Pow7(meanCp) + twentyFive7));
    const double l50 = (meanL - 50) * (meanL - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * meanCp;
    const double sh = 1 + 0.015 * meanCp * t;
    const double rt = -std::sin(Radians(2 * dTheta)) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}
