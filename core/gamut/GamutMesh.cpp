#include "GamutMesh.h"

#include <cmath>
#include <vector>

#include "ColourMath.h"

namespace {

// A place in the scene of a colour given as XYZ (D65): the continuous form
// of where the shapes of CIELAB and Oklab stand, L upwards, a to the right
// and b away from the viewer, the box from -128 to 128.
// In LCh and Oklch the same, a and b scaled so that the greatest chroma
// lies at 128, as their shapes stand.
Vec3f PlaceOf(ColorSpace space, const double xyz[3]) {
    if (space == ColorSpace::Lab || space == ColorSpace::Lch) {
        const LabColor c = colourmath::LabOfXyz(xyz[0], xyz[1], xyz[2]);
        const double scale = space == ColorSpace::Lab ? 1.0 : 128 / LchChromaMax;
        return {float(c.a * scale), float(128 - 2.56 * c.L), float(c.b * scale)};
    }
    const LabColor c = colourmath::OklabOfXyz(xyz[0], xyz[1], xyz[2]);
    const double scale = space == ColorSpace::Oklab ? 320.0 : 128 / OklchChromaMax;
    return {float(c.a * scale), float(128 - 256 * c.L), float(c.b * scale)};
}

// A profile without an RGB cube (a printer's CMYK, a table): the surface it
// reaches, joined around every third lightness and up every third hue.
LineSet ReachedSurface(const GamutTarget& target, ColorSpace space) {
    using Surface = GamutTarget::Surface;
    const Surface& surface = target.ReachedSurface();
    auto place = [&](int l, int h) {
        const double chroma = surface.chroma[std::size_t(l * Surface::Hues + h)], angle = 2 * M_PI * h / Surface::Hues;
        double at[3];
        colourmath::XyzOfLab({100.0 * (l + 1) / (Surface::Levels + 1), chroma * std::cos(angle), chroma * std::sin(angle)},
                             at[0], at[1], at[2]);
        return PlaceOf(space, at);
    };
    LineSet lines;
    for (int l = 1; l < Surface::Levels; l += 3)
        for (int h = 0; h < Surface::Hues; ++h) {
            lines.Ends.push_back(place(l, h));
            lines.Ends.push_back(place(l, (h + 1) % Surface::Hues));
        }
    for (int h = 0; h < Surface::Hues; h += 3)
        for (int l = 0; l + 1 < Surface::Levels; ++l) {
            lines.Ends.push_back(place(l, h));
            lines.Ends.push_back(place(l + 1, h));
        }
    return lines;
}

}  // namespace

bool SpaceDrawsGamut(ColorSpace space) { return space != ColorSpace::Rgb && space != ColorSpace::Hsv; }

std::vector<LineSet> GamutMesh(const GamutTarget& target, ColorSpace space) {
    // One colour seen on white, on black and on every grey between.
    std::vector<LineSet> mesh(1);
    mesh[0].Color = 0xFFE000E0u;
    double probe[3];
    if (!SpaceDrawsGamut(space))
        return {};
    if (!target.CubeXyz(1, 1, 1, probe)) {
        mesh[0].Ends = ReachedSurface(target, space).Ends;
        return mesh;
    }
    // Lines at even steps of the encoded value (as a gamma of 2.2 spaces
    // them), so that the dark colours are not crowded out; each line in pieces.
    constexpr int Lines = 6, Pieces = 24;
    auto linear = [](double v) { return std::pow(v, 2.2); };
    auto place = [&](int fixedAxis, double fixedValue, double u, double v) {
        double rgb[3];
        rgb[fixedAxis] = fixedValue;
        rgb[(fixedAxis + 1) % 3] = linear(u);
        rgb[(fixedAxis + 2) % 3] = linear(v);
        double xyz[3];
        target.CubeXyz(rgb[0], rgb[1], rgb[2], xyz);
        return PlaceOf(space, xyz);
    };
    for (int axis = 0; axis < 3; ++axis)
        for (const double side : {0.0, 1.0})
            for (int line = 0; line <= Lines; ++line) {
                const double at = double(line) / Lines;
                for (int piece = 0; piece < Pieces; ++piece) {
                    const double from = double(piece) / Pieces, to = double(piece + 1) / Pieces;
                    // Both directions across the face.
                    for (const bool across : {false, true}) {
                        LineSet& dashes = mesh[0];
                        dashes.Ends.push_back(across ? place(axis, side, at, from) : place(axis, side, from, at));
                        dashes.Ends.push_back(across ? place(axis, side, at, to) : place(axis, side, to, at));
                    }
                }
            }
    return mesh;
}
