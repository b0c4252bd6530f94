#pragma once
#include <vector>

#include "ColorSpace.h"
#include "GamutTarget.h"
#include "SceneModel.h"

// The outline of a target's gamut in the 3D view of a perceptual space: the
// six faces of its RGB cube, each a grid of lines, or for a CMYK or table
// target the surface it reaches, placed as the shapes of that space are.
// Empty in RGB and HSV.
std::vector<LineSet> GamutMesh(const GamutTarget& target, ColorSpace space);

// Whether a space draws the outline, and why not where it does not.
bool SpaceDrawsGamut(ColorSpace space);
