#pragma once
#include <vector>

#include "PixelView.h"
#include "RealColours.h"

// What the scopes draw besides the pixels: the places of known colours on
// their planes and the curves of the chromaticity diagram.
namespace scopeguides {

struct Point {
    double x, y;
};

// Where a colour of sRGB's numbers lies on the vectorscope (a*, b* of
// CIELAB, or Oklab's a, b) and on the Y'CbCr plane (Cb, Cr, 0..255).
Point VectorOf(Argb srgb, bool oklab);
Point CbCrOf(Argb srgb);

// sRGB's three primaries and three secondaries at 100% and, as video's
// 75% bars, at 191 of 255.
struct Target {
    const char* label;
    Argb full, threeQuarters;
};
const std::vector<Target>& Targets();

// The hue of average skin, in degrees counter-clockwise from the plane's
// first axis: the mean of the hues of the two skin patches of the common
// 24-patch colour chart, (115, 82, 68) and (194, 150, 130) in sRGB.
double SkinHue(bool ycbcr, bool oklab);

// The CIE 1931 2-degree observer's spectral colours from 380 to 700 nm,
// their wavelengths and chromaticities.
struct Spectral {
    int nm;
    double x, y;
};
const std::vector<Spectral>& SpectralLocus();
// A black body's chromaticity at a temperature from 1667 to 25000 K.
Point PlanckianXy(double kelvin);

// The chromaticities of an RGB space's red, green and blue.
struct Triangle {
    const char* name;
    Point red, green, blue;
};
const std::vector<Triangle>& KnownTriangles();  // sRGB, Display P3, Rec. 2020
// A photo's own, as its profile gives the colours of its pure red, green and blue.
Triangle TriangleOf(const RealColours& colours);

}  // namespace scopeguides
