/*
 * Turns the counted colour cells of a grid into shapes and materials of the scene, and takes them
 * away again. RebuildColorScene drives the path: ResetGrid releases the old shapes and sizes the
 * grid anew, AnalyzeImage counts, CreateSpheres stores new handles in the occupied cells, and
 * PlaceShapes writes position, size and colour through those handles. The cells' Count ties the
 * steps together: creating, placing and releasing skip cells without pixels, so a count must not
 * drop to zero while its shape lives. MarkOutlines reads the size and place of finished shapes, so
 * it belongs after PlaceShapes.
 */
#include "SceneBuild.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "ColorCount.h"

ShapeLook ComputeLook(double scaleValue, std::int32_t resolution, double diffuseLevel, double specularLevel) {
    ShapeLook look;
    // The edge or diameter for a cell of one pixel: scale 50 at resolution 50 gives 0.5 * 256 / 50
    // = 2.56.
    look.SizeFactor = scaleValue * 0.01 * 256 / resolution;
    look.DiffuseColor = GreyOf(static_cast<std::int32_t>(diffuseLevel));
    look.SpecularColor = GreyOf(static_cast<std::int32_t>(specularLevel));
    return look;
}

void DeleteSpheres(ColorGrid& grid, SceneModel& scene, std::int32_t builtCubes) {
    if (grid.Cells) {
        for (std::int32_t i = 0; i < grid.CellCount; ++i) {
            ColorCell& cell = grid.Cells[i];
            if (cell.Count <= 0)
                continue;
            // A creation that failed part-way leaves cells without a shape or
            // material; the rest must still be released.
            SceneHandle& shape = builtCubes ? cell.Cube : cell.Sphere;
            if (shape != NoHandle)
                scene.DestroyShape(shape);
            // The cleared handle keeps a later pass from releasing the shape twice, which
            // DestroyShape answers with an exception.
            shape = NoHandle;
            if (cell.Material != NoHandle)
                scene.DestroyMaterial(cell.Material);
            cell.Material = NoHandle;
        }
    }
    grid.ReleaseCells();
}

void CreateSpheres(ColorGrid& grid, SceneModel& scene, std::int32_t useCubes) {
    for (std::int32_t i = 0; i < grid.CellCount; ++i) {
        ColorCell& cell = grid.Cells[i];
        if (cell.Count <= 0)
            continue;
        cell.Material = scene.CreateMaterial();
        SceneHandle& shape = useCubes ? cell.Cube : cell.Sphere;
        shape = scene.CreateShape(useCubes ? ShapeKind::Cube : ShapeKind::Sphere);
        // This reference holds only until the next CreateShape, which may move the pool's records,
        // so it is not kept beyond this pass.
        Shape& created = scene.EditShape(shape);
        created.Material = cell.Material;
        created.Cell = i;
    }
}

Vec3f SpacePosition(ColorSpace space, std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t n) {
    switch (space) {
    case ColorSpace::Rgb:
        break;
    case ColorSpace::Hsv: {
        // Hue on N steps of the circle; saturation on N - 1 steps, its last
        // index full saturation alone; value as RGB's channels index.
        const double angle = (i + 0.5) / n * 2 * M_PI;
        // With n = 10, index 0 gives 0.5 / 9 = 0.056 and index 8 gives 0.944, while index 9 gives
        // exactly 1.
        const double saturation = j + 1 < n ? (j + 0.5) / (n - 1) : 1.0;
        const double value = (ChannelLow(k, n) + ChannelHigh(k, n)) / 2.0 / 255.0;
        const double radius = 128.0 * saturation;
        // Y points down, so value 1 lies at -128, the top of the box, and value 0 at 128.
        return {float(radius * std::cos(angle)), float(128 - 256.0 * value), float(radius * std::sin(angle))};
    }
    case ColorSpace::Lab:
    case ColorSpace::Oklab: {
        // With n = 10 the centres run from 0.5 * 25.6 - 128 = -115.2 to 115.2, half a cell inside
        // the box. Lightness is negated below because Y points down.
        auto along = [n](std::int32_t index) { return (index + 0.5) * 256 / n - 128; };
        return {float(along(j)), float(-along(i)), float(along(k))};
    }
    case ColorSpace::Lch:
    case ColorSpace::Oklch: {
        // Lightness up, chroma out to the greatest at 128, hue from +a
        // towards +b as CIELAB's box has them.
        const double angle = (k + 0.5) / n * 2 * M_PI, radius = 128.0 * (j + 0.5) / n;
        return {float(radius * std::cos(angle)), float(128 - 256.0 * (i + 0.5) / n), float(radius * std::sin(angle))};
    }
    }
    // RGB arrives here by its break. Its end indices lie on the box's faces: with n = 50, index 0
    // gives -128 and index 49 gives 128. The divisor is n - 1, so n must be at least 2.
    return {AxisPosition(i, n), AxisPosition(j, n), AxisPosition(k, n)};
}

std::vector<AxisCylinder> SpaceAxes(ColorSpace space) {
    std::vector<AxisCylinder> axes;
    if (space == ColorSpace::Rgb)
        return axes;
    // From black at the bottom to white at the top: dashes of a dark and a
    // light grey, so that some of it shows on every grey of the background.
    constexpr int Dashes = 16;
    for (int d = 0; d < Dashes; ++d) {
        // Each dash is 16 long and the centres run from -120 to 120 in steps of 16, so the dashes
        // meet end to end over the box's whole height.
        AxisCylinder dash{d % 2 ? 0xFFC8C8C8u : 0xFF383838u, {0, float(-128 + (d + 0.5) * 256 / Dashes), 0}, {0, 0, 0}};
        dash.Length = 256.0f / Dashes;
        axes.push_back(dash);
    }
    // A cylinder along its own Y laid from a to b in the XZ plane, at height y.
    auto lying = [&axes](Argb color, double ax, double az, double bx, double bz, double y) {
        const double angle = std::atan2(bz - az, bx - ax) * 180 / M_PI;
        // With the turns taken about Z first and then Y, as in ProjectToView, 90 degrees about Z
        // lays the cylinder along -X, and 180 - angle about Y then swings it to the direction from
        // a to b.
        AxisCylinder c{color, {float((ax + bx) / 2), float(y), float((az + bz) / 2)}, {0, float(180 - angle), 90}};
        c.Length = float(std::hypot(bx - ax, bz - az));
        axes.push_back(c);
    };
    if (space == ColorSpace::Hsv) {
        // The hue circle at full value, at the top, each piece in its hue.
        constexpr int Pieces = 72;
        for (int p = 0; p < Pieces; ++p) {
            // Each piece is a straight chord of 5 degrees. Its end is the next piece's start, so
            // the ring closes.
            const double a0 = 2 * M_PI * p / Pieces, a1 = 2 * M_PI * (p + 1) / Pieces;
            // The colour of the cell of that hue at full saturation and value.
            const std::int32_t h = p * 100 / Pieces;
            // Cell numbers are (hue * n + saturation) * n + value, the order PlaceShapes counts
            // in. Piece 36 gives h = 50 and so cell 509999.
            const Argb hue = SpaceCellColor(ColorSpace::Hsv, (h * 100 + 99) * 100 + 99, 100);
            lying(hue, 128 * std::cos(a0), 128 * std::sin(a0), 128 * std::cos(a1), 128 * std::sin(a1), -128);
        }
        return axes;
    }
    // a from green to red, b from blue to yellow, crossing the lightness axis halfway up.
    lying(0xFF00A000u, -128, 0, 0, 0, 0);
    // Each axis is laid in two halves that meet at the centre, because a cylinder has a single
    // colour.
    lying(0xFFFF0000u, 0, 0, 128, 0, 0);
    lying(0xFF0000FFu, 0, -128, 0, 0, 0);
    lying(0xFFE0C000u, 0, 0, 0, 128, 0);
    return axes;
}

void ShowSpaceAxes(SceneModel& scene, ColorSpace space) {
    // The two fields are set together so that only one kind of axes shows: the list is empty for
    // RGB, and the flag is off for the other spaces.
    scene.RgbAxes = space == ColorSpace::Rgb;
    scene.SpaceAxes = SpaceAxes(space);
}

Argb DrawnColor(ColorSpace space, std::int32_t cell, std::int32_t n, const CellCounts& counts) {
    // A mean of 0 counts as none. The size test comes before the read, so an empty meanColor falls
    // through to the cell's own colour.
    if (space != ColorSpace::Rgb && std::size_t(cell) < counts.meanColor.size() && counts.meanColor[cell] != 0)
        return counts.meanColor[cell];
    return SpaceCellColor(space, cell, n);
}

void PlaceShapes(const ColorGrid& grid, const CellCounts& counts, SceneModel& scene, std::int32_t useCubes,
                 const ShapeLook& look, const std::function<void(const QString&)>& reportCell) {
    const std::int32_t n = grid.Resolution;
    const std::int32_t m = n - 1;
    const ColorSpace space = grid.Space;
    // The cell number advances in the innermost loop's header, so skipped cells count too. At n =
    // 10, indices (1, 2, 3) are cell 123.
    std::int32_t p = 0;
    for (std::int32_t r = 0; r <= m; ++r) {
        for (std::int32_t g = 0; g <= m; ++g) {
            for (std::int32_t b = 0; b <= m; ++b, ++p) {
                const ColorCell& cell = grid.Cells[p];
                if (cell.Count <= 0)
                    continue;
                try {
                    // A dead handle throws here before anything is written. If the material fails
                    // further down, the shape keeps its new place and size and only the colours
                    // are missing.
                    Shape& shape = scene.EditShape(useCubes ? cell.Cube : cell.Sphere);
                    const Vec3f at = SpacePosition(space, r, g, b, n);
                    shape.Position.X = at.X;
                    shape.Position.Y = at.Y;
                    shape.Position.Z = at.Z;
                    // The cube root makes the volume follow the count, so eight times the pixels
                    // double the edge. With a size factor of 2.56, 1000 pixels give 25.6.
                    const auto s = static_cast<float>(std::pow(double(cell.Count), 0.3333333333333333) * look.SizeFactor);
                    shape.Scale = {s, s, s};
                    LightMaterial& material = scene.EditMaterial(cell.Material);
                    material.Ambient = DrawnColor(space, p, n, counts);
                    material.Diffuse = look.DiffuseColor;
                    material.Specular = look.SpecularColor;
                } catch (...) {
                    reportCell(QStringLiteral("p=%1 Count=%2").arg(p).arg(cell.Count));
                }
            }
        }
    }
}

std::vector<Outline> MarkOutlines(const ColorGrid& grid, const SceneModel& scene, std::int32_t builtCubes,
                                  const std::vector<std::uint32_t>& held) {
    std::vector<Outline> outlines;
    if (!grid.Cells)
        return outlines;
    // held may be shorter or longer than the grid, so the smaller size rules. A negative CellCount
    // is taken as 0, since the cast would make it huge.
    const std::size_t cells = std::min(held.size(), std::size_t(std::max(grid.CellCount, 0)));
    std::vector<std::int32_t> drawn;
    for (std::size_t p = 0; p < cells; ++p) {
        const ColorCell& cell = grid.Cells[p];
        if (held[p] > 0 && cell.Count > 0 && (builtCubes ? cell.Cube : cell.Sphere) != NoHandle)
            drawn.push_back(std::int32_t(p));
    }
    // Beyond that many the outlines hide the shapes they point at: those holding the most marked pixels.
    if (drawn.size() > MaxMarkOutlines) {
        // This only splits the chosen cells from the rest and leaves them in no set order. Ties go
        // to the lower cell number, so the same marks give the same choice.
        std::nth_element(drawn.begin(), drawn.begin() + MaxMarkOutlines, drawn.end(),
                         [&](std::int32_t a, std::int32_t b) { return held[a] > held[b] || (held[a] == held[b] && a < b); });
        drawn.resize(MaxMarkOutlines);
    }
    outlines.reserve(drawn.size() * 2);
    for (const std::int32_t p : drawn) {
        const ColorCell& cell = grid.Cells[p];
        const Shape& shape = scene.ShapeAt(builtCubes ? cell.Cube : cell.Sphere);
        const float size = shape.Scale.X;
        // The fixed part keeps both outlines clear of very small shapes. Size 10 gives 12 and 15,
        // while size 0.1 still gives 1.11 and 2.625.
        outlines.push_back({shape.Kind, shape.Position, size * 1.1f + 1.0f, 0xFF000000u});
        outlines.push_back({shape.Kind, shape.Position, size * 1.25f + 2.5f, 0xFFFFFFFFu});
    }
    return outlines;
}

void ResetGrid(ColorGrid& grid, SceneModel& scene, std::int32_t builtCubes, const RebuildSettings& settings,
               std::shared_ptr<const RealColours> colours) {
    // Releasing must come before the new sizes are set, because it walks the cells by the old
    // CellCount and needs the kind last built.
    DeleteSpheres(grid, scene, builtCubes);
    scene.SetOutlines(OutlineSet::Marks, {});
    // The Gamut set is left as it stands.
    scene.SetOutlines(OutlineSet::Comparison, {});
    grid.Resolution = settings.Resolution;
    // Resolution 100 gives 1,000,000 cells. The product fits 32 bits up to a resolution of 1290.
    grid.CellCount = grid.Resolution * grid.Resolution * grid.Resolution;
    grid.Space = settings.Space;
    grid.Colours = std::move(colours);
    ShowSpaceAxes(scene, settings.Space);
    grid.InitSpheres();
}

bool RebuildColorScene(ColorGrid& grid, SceneModel& scene, std::int32_t& builtCubes, const PixelView& picture,
                       const RebuildSettings& settings, const std::function<void(const QString&)>& reportCell,
                       CellCounts* keep, const PixelView* shown) {
    ResetGrid(grid, scene, builtCubes, settings, settings.Colours);
    CellCounts counts;
    // Counting must precede creation, which makes shapes only where Count is above zero. A false
    // result does not stop the later steps; it is only handed back at the end.
    const bool counted = AnalyzeImage(grid, picture, &counts, shown);
    CreateSpheres(grid, scene, settings.UseCubes);
    builtCubes = settings.UseCubes;
    PlaceShapes(grid, counts, scene, settings.UseCubes,
                ComputeLook(settings.Scale, grid.Resolution, settings.DiffuseLevel, settings.SpecularLevel), reportCell);
    // The counts are moved out only now, because PlaceShapes reads the mean colours from them.
    if (keep)
        *keep = std::move(counts);
    return counted;
}
