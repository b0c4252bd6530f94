/*
 * Builds the 3D scene from a picture: one shape and one material for each cell with a share above
 * zero. RebuildColorScene sets the order: release the old shapes, resize the grid, count the
 * picture, create the shapes, then place and colour them. The steps are tied together by each
 * cell's Count, which decides whether it has a shape, and by the handles stored in the cell.
 */
#include "SceneBuild.h"

#include <cmath>

#include "ColorCount.h"
#include <exception>

ShapeLook ComputeLook(double scaleValue, std::int32_t resolution, double diffuseLevel, double specularLevel) {
    ShapeLook look;
    // A finer grid gets smaller shapes: scale 100 gives a factor of 4 at resolution 64 and 8 at
    // resolution 32.
    look.SizeFactor = scaleValue * 0.01 * 256 / resolution;
    look.DiffuseColor = GreyOf(static_cast<std::int32_t>(diffuseLevel));
    look.SpecularColor = GreyOf(static_cast<std::int32_t>(specularLevel));
    return look;
}

// builtCubes must be the kind the shapes were built with, as it selects the handle to release.
// Count must still be the value from that build, because cells at zero are skipped.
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
        // Shares are rounded down, so a colour with 99 of 1,000,000 pixels has Count 0 and gets no
        // shape.
        if (cell.Count <= 0)
            continue;
        // Each handle goes into the cell at once, so DeleteSpheres can find it if a later creation
        // throws.
        cell.Material = scene.CreateMaterial();
        SceneHandle& shape = useCubes ? cell.Cube : cell.Sphere;
        shape = scene.CreateShape(useCubes ? ShapeKind::Cube : ShapeKind::Sphere);
        Shape& created = scene.EditShape(shape);
        created.Material = cell.Material;
        created.Cell = i;
    }
}

void PlaceShapes(const ColorGrid& grid, SceneModel& scene, std::int32_t useCubes, const ShapeLook& look,
                 const std::function<void(const QString&)>& reportCell) {
    const std::int32_t n = grid.Resolution;
    const std::int32_t m = n - 1;
    std::int32_t p = 0;
    for (std::int32_t r = 0; r <= m; ++r) {
        const float x = AxisPosition(r, n);
        for (std::int32_t g = 0; g <= m; ++g) {
            const float y = AxisPosition(g, n);
            // p advances with b even for skipped cells, which keeps it equal to r * n * n + g * n
            // + b.
            for (std::int32_t b = 0; b <= m; ++b, ++p) {
                const ColorCell& cell = grid.Cells[p];
                if (cell.Count <= 0)
                    continue;
                try {
                    Shape& shape = scene.EditShape(useCubes ? cell.Cube : cell.Sphere);
                    shape.Position.X = x;
                    shape.Position.Y = y;
                    shape.Position.Z = AxisPosition(b, n);
                    // The cube root makes volume follow the share: eight times the Count gives
                    // twice the edge or diameter.
                    const auto s = static_cast<float>(std::pow(double(cell.Count), 0.3333333333333333) * look.SizeFactor);
                    shape.Scale = {s, s, s};
                    LightMaterial& material = scene.EditMaterial(cell.Material);
                    material.Ambient = CellColor(r, g, b, n);
                    material.Diffuse = look.DiffuseColor;
                    material.Specular = look.SpecularColor;
                } catch (...) {
                    // A cell that fails is reported and the loop goes on with the next one.
                    reportCell(QStringLiteral("p=%1 Count=%2").arg(p).arg(cell.Count));
                }
            }
        }
    }
}

bool RebuildColorScene(ColorGrid& grid, SceneModel& scene, std::int32_t& builtCubes, const PixelView& picture,
                       const RebuildSettings& settings, const std::function<void(const QString&)>& reportCell) {
    // Must come first, while the grid still has the old cells, size and handles.
    DeleteSpheres(grid, scene, builtCubes);
    grid.Resolution = settings.Resolution;
    grid.CellCount = grid.Resolution * grid.Resolution * grid.Resolution;
    grid.InitSpheres();
    // The shares must be in place before CreateSpheres, which goes by Count.
    const bool counted = AnalyzeImage(grid, picture);
    CreateSpheres(grid, scene, settings.UseCubes);
    builtCubes = settings.UseCubes;
    PlaceShapes(grid, scene, settings.UseCubes,
                ComputeLook(settings.Scale, grid.Resolution, settings.DiffuseLevel, settings.SpecularLevel), reportCell);
    return counted;
}
