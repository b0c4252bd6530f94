#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "ColorCount.h"
#include "ColorGrid.h"
#include "SceneBuild.h"
#include "SceneModel.h"

// How the 3D view shows two photos: "A and B", each occupied cell once, A's
// share as a solid shape and B's as an outline of its size; or their
// "Difference", a shape sized by the difference of the shares, solid where
// A has more, outlined where B has more.
enum class ComparisonView { Both, Difference };

// The share each cell is drawn at, in ten-thousandths, into the cells'
// Count (0: not drawn): the larger of the two shares, or the difference of
// the exact shares, cells within one ten-thousandth of each other left out.
void StoreComparisonShares(const CellCounts& a, const CellCounts& b, ComparisonView view, ColorCell* cells,
                           std::int32_t cellCount);

// After the shapes were made and placed for those Counts: each sized and
// coloured for the photo it stands for, solid or only picked, and the
// outlines that stand for B.
std::vector<Outline> ShapeComparison(const ColorGrid& grid, const CellCounts& a, const CellCounts& b,
                                     ComparisonView view, SceneModel& scene, std::int32_t useCubes,
                                     const ShapeLook& look);

// One of the two photos: its pixels (of its region), as shown (in sRGB), and
// the real colours its numbers stand for (null: sRGB's).
struct ComparedPicture {
    PixelView picture;
    PixelView shown;
    std::shared_ptr<const RealColours> colours;
};

// Counts a compared photo into a grid of that space and resolution, with
// the means the other spaces draw in and the sums its mean colour is of.
CellCounts CountCompared(const ComparedPicture& photo, ColorSpace space, std::int32_t resolution);

// The whole rebuild of the comparison view of a and b (settings.Colours
// are a's), as the 3D window makes it; the counts go to keepA and keepB
// when given. False when a picture had no pixels.
bool RebuildComparisonScene(ColorGrid& grid, SceneModel& scene, std::int32_t& builtCubes, const ComparedPicture& a,
                            const ComparedPicture& b, const RebuildSettings& settings, ComparisonView view,
                            const std::function<void(const QString&)>& reportCell, CellCounts* keepA = nullptr,
                            CellCounts* keepB = nullptr);
