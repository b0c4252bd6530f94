#pragma once
#include <functional>

#include <QString>

#include "ColorCount.h"
#include "ColorGrid.h"
#include "SceneModel.h"

// The opaque grey whose red, green and blue all equal level.
constexpr Argb GreyOf(std::int32_t level) {
    return 0xFF000000u + static_cast<Argb>(level) * 0x010101u;
}

// What every shape of a rebuild shares.
struct ShapeLook {
    double SizeFactor = 0;
    Argb DiffuseColor = 0;
    Argb SpecularColor = 0;
};

// scaleValue 0..100, resolution 10..100, the two grey levels 0..50 (truncated).
ShapeLook ComputeLook(double scaleValue, std::int32_t resolution, double diffuseLevel, double specularLevel);

// Releases the shape (of the kind last built) and material of every occupied
// cell, then the array.
void DeleteSpheres(ColorGrid& grid, SceneModel& scene, std::int32_t builtCubes);

// One material and one shape of the kind to use for every occupied cell.
void CreateSpheres(ColorGrid& grid, SceneModel& scene, std::int32_t useCubes);

// Where the shape of cell (i, j, k) stands in a colour space's box, which
// fills the same 256-unit cube as RGB's: RGB as described; HSV a cylinder
// (hue the angle about the vertical axis, red to the right, saturation the
// distance from it, value the height, light at the top); CIELAB and Oklab
// with lightness up, a to the right (towards red) and b away (towards yellow).
// Outside RGB a shape stands at its cell's centre, so no two cells share a
// point (greys of different hue included).
Vec3f SpacePosition(ColorSpace space, std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t resolution);

// The colour a cell's shape is drawn in: RGB's described cell colour; in the
// other spaces the mean colour of the cell's pixels (so a grey is grey), or
// the colour at the cell's centre where the count kept no means.
Argb DrawnColor(ColorSpace space, std::int32_t cell, std::int32_t resolution, const CellCounts& counts);

// The axes a colour space is drawn with in place of RGB's three cylinders:
// a grey lightness axis, and HSV's hue circle in the hues, or the a and b
// axes in their colours.
std::vector<AxisCylinder> SpaceAxes(ColorSpace space);

// The scene's axes for the space: RGB's cylinders, or the space's own.
void ShowSpaceAxes(SceneModel& scene, ColorSpace space);

// Places, sizes and colours the shapes, visiting every cell in number order,
// in the grid's colour space, colouring them by DrawnColor with counts.
// A cell whose writes fail is reported through reportCell ("p=... Count=...")
// and the loop goes on with the next cell.
void PlaceShapes(const ColorGrid& grid, const CellCounts& counts, SceneModel& scene, std::int32_t useCubes,
                 const ShapeLook& look, const std::function<void(const QString&)>& reportCell);

// Wire outlines about the shapes of the cells that hold marked pixels
// (held[cell] > 0): a dark one close about each shape and a light one
// further out, so that a mark shows on any background and beside any colour;
// of at most MaxMarkOutlines cells, those that hold the most marked pixels.
inline constexpr std::size_t MaxMarkOutlines = 10000;
std::vector<Outline> MarkOutlines(const ColorGrid& grid, const SceneModel& scene, std::int32_t builtCubes,
                                  const std::vector<std::uint32_t>& held);

// X, Y or Z of axis index i at resolution n: i * 256 / (n - 1) - 128.
inline float AxisPosition(std::int32_t i, std::int32_t resolution) {
    return static_cast<float>(i * 256.0 / (resolution - 1) - 128.0);
}

struct RebuildSettings {
    std::int32_t Resolution = 50;
    double Scale = 50;
    std::int32_t UseCubes = 0;
    double DiffuseLevel = 20;
    double SpecularLevel = 20;
    ColorSpace Space = ColorSpace::Rgb;
    // The photo's colours where its numbers are not sRGB's (see ColorGrid).
    std::shared_ptr<const RealColours> Colours;
};

// Empties the grid and the scene for a new count in settings' space and
// resolution, of a photo in the given real colours.
void ResetGrid(ColorGrid& grid, SceneModel& scene, std::int32_t builtCubes, const RebuildSettings& settings,
               std::shared_ptr<const RealColours> colours);

// The whole rebuild of the 3D window for one picture, in the window's order:
// release, allocate, count, create, place. builtCubes is read and updated.
// Returns false when the picture had no pixels (the window says "Oops!").
// The raw counts go to keep, when given; shown is the picture as drawn, for
// the shapes' colours (see AnalyzeImage).
bool RebuildColorScene(ColorGrid& grid, SceneModel& scene, std::int32_t& builtCubes, const PixelView& picture,
                       const RebuildSettings& settings, const std::function<void(const QString&)>& reportCell,
                       CellCounts* keep = nullptr, const PixelView* shown = nullptr);
