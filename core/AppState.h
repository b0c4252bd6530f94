#pragma once
#include <cstdint>
#include <memory>

#include <QString>

#include "ColorCount.h"
#include "ColorGrid.h"
#include "ColourMarks.h"
#include "ColourProfile.h"
#include "CompareScene.h"
#include "Comparison.h"
#include "ImageFitMapper.h"
#include "PhotoMarks.h"
#include "ViewAids.h"

inline constexpr double RotateStep = 2.0;
inline constexpr double ShiftStep = 5.0;
inline constexpr double ShiftLimit = 250.0;
inline constexpr double MaxDistance = 400.0;
inline constexpr double ZoomStep = 5.0;

// The second photo of a comparison (File > Compare with...), B; its pixels
// are in the compared photo's window. None while Path is empty.
struct ComparedPhoto {
    QString Path;
    std::shared_ptr<const ColourProfile> Profile = ColourProfile::Untagged();
    // As the grid's Colours: null where the numbers are sRGB's.
    std::shared_ptr<const RealColours> Colours;
    PhotoRegion Region;
    ColourMarks Marks;
    MarkedCounts MarkedCells;
    // B in the grid of the last rebuild.
    CellCounts Counts;
    ComparisonView View = ComparisonView::Both;
    Likeness Alike;
    bool Active() const { return !Path.isEmpty(); }
};

// Program-wide state shared by the windows; user-interface thread only.
struct AppState {
    QString AppDir;
    std::unique_ptr<ImageFitMapper> ImageFit;
    std::int32_t CurrentIndex = 0;
    bool SceneReady = false;
    // The photo whose picture and scene are shown: the last one that loaded.
    // A failed load leaves it, as it leaves the picture and the scene.
    QString ShownPhoto;
    // The colour profile of the photo in the main window.
    std::shared_ptr<const ColourProfile> PhotoProfile = ColourProfile::Untagged();
    // Navigation > Browse every photo format: the folder's list holds every
    // format the program reads, not only the five described endings.
    bool BrowseEveryFormat = false;
    bool SyncingTrackBars = false;
    bool AnimationPaused = false;
    std::int32_t UseCubes = 0;
    std::int32_t BuiltCubes = 0;
    std::int32_t DayNightSpeed = 1;
    // The colour space the next rebuild cuts; kept while photos change.
    ColorSpace Space = ColorSpace::Rgb;
    // The shape scale of the last rebuild, which the size legend tells of.
    double BuiltScale = 50;
    ViewAidOptions Aids;
    ColorGrid Grid;
    // The raw pixel count of every cell at the last rebuild, and its total.
    CellCounts GridCounts;
    // The part of the photo whose colours the grid counts; empty: all of it.
    PhotoRegion Region;
    // The colours whose pixels the main window shows; empty: none. They
    // outlast rebuilds; MarkedCells counts them in the grid of the last one.
    ColourMarks Marks;
    MarkedCounts MarkedCells;
    ComparedPhoto Compared;
};

// Brackets a write into one of the 3D window's mirroring track bars, so that
// its change handler leaves the scene alone; cleared even if the write throws.
class SyncingTrackBarsScope {
public:
    explicit SyncingTrackBarsScope(AppState& state) : state_(state) { state_.SyncingTrackBars = true; }
    ~SyncingTrackBarsScope() { state_.SyncingTrackBars = false; }
    SyncingTrackBarsScope(const SyncingTrackBarsScope&) = delete;
    SyncingTrackBarsScope& operator=(const SyncingTrackBarsScope&) = delete;

private:
    AppState& state_;
};
