/*
 * Builds the scene that compares two pictures' colours cell by cell. Each picture is counted on
 * the same grid, the cells' counts are replaced by shares or differences of shares, and the
 * ordinary shape code places solids from them. ShapeComparison then corrects those solids and
 * returns the outlines that stand for the second picture.
 */
#include "CompareScene.h"

#include <cmath>

namespace {

// |a / ta - b / tb| in ten-thousandths, truncated, from whole numbers.
std::uint64_t ShareDifference(std::uint64_t a, std::uint64_t ta, std::uint64_t b, std::uint64_t tb) {
    // Cross-multiplied in 128 bits, so no precision is lost. 1 of 4 against 1 of 2 gives |2 - 4| *
    // 10000 / 8 = 2500. Both totals must be above zero, which the caller checks.
    const unsigned __int128 x = (unsigned __int128)a * tb, y = (unsigned __int128)b * ta;
    const unsigned __int128 d = x > y ? x - y : y - x;
    return std::uint64_t(d * 10000 / ((unsigned __int128)ta * tb));
}

}  // namespace

void StoreComparisonShares(const CellCounts& a, const CellCounts& b, ComparisonView view, ColorCell* cells,
                           std::int32_t cellCount) {
    // A total of 1 stands in for an empty picture so that the share has a valid divisor; its cells
    // have no pixels and are taken as 0.
    const ShareOfTotal shareA(a.total ? a.total : 1), shareB(b.total ? b.total : 1);
    const std::size_t n = std::min({std::size_t(std::max(cellCount, 0)), a.perCell.size(), b.perCell.size()});
    for (std::size_t c = 0; c < n; ++c) {
        const std::uint32_t pa = a.perCell[c], pb = b.perCell[c];
        std::uint64_t drawn = 0;
        if (view == ComparisonView::Both)
            drawn = std::max(pa ? shareA(pa) : 0, pb ? shareB(pb) : 0);
        else if (a.total && b.total)
            drawn = ShareDifference(pa, a.total, pb, b.total);
        // From here on Count holds a share or a difference, not pixels. It stays 0 for a
        // difference when either picture is empty, and ShapeComparison skips such cells.
        cells[c].Count = std::int32_t(drawn);
    }
}

std::vector<Outline> ShapeComparison(const ColorGrid& grid, const CellCounts& a, const CellCounts& b,
                                     ComparisonView view, SceneModel& scene, std::int32_t useCubes,
                                     const ShapeLook& look) {
    std::vector<Outline> outlines;
    if (!grid.Cells)
        return outlines;
    const ShareOfTotal shareA(a.total ? a.total : 1), shareB(b.total ? b.total : 1);
    auto size = [&look](std::uint64_t share) {
        // The cube root makes a shape's volume, not its width, follow the share: eight times the
        // share is twice the size.
        return static_cast<float>(std::pow(double(share), 0.3333333333333333) * look.SizeFactor);
    };
    const std::int32_t n = grid.Resolution;
    for (std::int32_t c = 0; c < grid.CellCount; ++c) {
        const ColorCell& cell = grid.Cells[c];
        const SceneHandle handle = useCubes ? cell.Cube : cell.Sphere;
        if (cell.Count <= 0 || handle == NoHandle)
            continue;
        const std::uint32_t pa = a.perCell[c], pb = b.perCell[c];
        const std::uint64_t sa = pa ? shareA(pa) : 0, sb = pb ? shareB(pb) : 0;
        Shape& shape = scene.EditShape(handle);
        LightMaterial& material = scene.EditMaterial(cell.Material);
        const Argb colourB = DrawnColor(grid.Space, c, n, b);
        if (view == ComparisonView::Both) {
            // A solid at A's share; B as an outline at B's, or alone (only picked) where A has none.
            if (sa > 0) {
                const float s = size(sa);
                shape.Scale = {s, s, s};
            } else {
                // The solid is not drawn, but its scale is left as placed and its colour becomes
                // B's.
                shape.Solid = false;
                material.Ambient = colourB;
            }
            if (sb > 0)
                outlines.push_back({shape.Kind, shape.Position, size(sb), colourB});
        } else {
            // Sized by the difference (as placed); B having more: an outline only.
            const bool bMore = std::uint64_t(pb) * a.total > std::uint64_t(pa) * b.total;
            if (bMore) {
                shape.Solid = false;
                material.Ambient = colourB;
                outlines.push_back({shape.Kind, shape.Position, shape.Scale.X, colourB});
            }
        }
    }
    return outlines;
}

CellCounts CountCompared(const ComparedPicture& photo, ColorSpace space, std::int32_t resolution) {
    // The lookup is held in a local until the count is done, since its table is used there.
    // Without a lookup a null table is passed.
    const auto lookup = CellLookup::For(space, resolution, photo.colours, {photo.picture});
    // Means of the colours as shown: the other spaces' shapes and the mean colour are of those.
    return CountCells(photo.picture, resolution, 0, lookup ? lookup->Table() : nullptr, CellMeans::Compute,
                      &photo.shown);
}

bool RebuildComparisonScene(ColorGrid& grid, SceneModel& scene, std::int32_t& builtCubes, const ComparedPicture& a,
                            const ComparedPicture& b, const RebuildSettings& settings, ComparisonView view,
                            const std::function<void(const QString&)>& reportCell, CellCounts* keepA,
                            CellCounts* keepB) {
    // The order matters: the grid is reset, then filled with shares, and shapes are created and
    // placed before the outlines are made, because ShapeComparison reads the positions and scales
    // already set.
    ResetGrid(grid, scene, builtCubes, settings, a.colours);
    const CellCounts countsA = CountCompared(a, settings.Space, settings.Resolution);
    const CellCounts countsB = CountCompared(b, settings.Space, settings.Resolution);
    // Must come before the shapes are made, so that a cell found only in B has a count above zero
    // as well.
    StoreComparisonShares(countsA, countsB, view, grid.Cells.get(), grid.CellCount);
    CreateSpheres(grid, scene, settings.UseCubes);
    builtCubes = settings.UseCubes;
    const ShapeLook look = ComputeLook(settings.Scale, grid.Resolution, settings.DiffuseLevel, settings.SpecularLevel);
    PlaceShapes(grid, countsA, scene, settings.UseCubes, look, reportCell);
    scene.SetOutlines(OutlineSet::Comparison, ShapeComparison(grid, countsA, countsB, view, scene, settings.UseCubes, look));
    // False when either picture had nothing counted; the scene has been rebuilt all the same.
    const bool counted = countsA.total > 0 && countsB.total > 0;
    // Both results are optional: a null pointer means the caller does not want that picture's
    // counts.
    if (keepA)
        *keepA = countsA;
    if (keepB)
        *keepB = countsB;
    return counted;
}
