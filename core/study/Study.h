#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include <QImage>
#include <QTimer>
#include <QObject>
#include <QString>

#include "ColorCount.h"
#include "ColorGrid.h"
#include "ColourMarks.h"
#include "ColourProfile.h"
#include "CompareScene.h"
#include "Comparison.h"
#include "GamutVerdict.h"
#include "Palette.h"
#include "PhotoMarks.h"
#include "SceneBuild.h"
#include "SceneModel.h"
#include "ScopeSet.h"
#include "ViewAids.h"

// One photo of the study: A, or B while two are compared.
struct StudiedPhoto {
    QString Path;
    QImage Pixels;  // as decoded: the file's own values, ARGB32
    QImage Shown;   // as drawn: brought into sRGB (the same image where the numbers are sRGB's)
    std::shared_ptr<const ColourProfile> Profile = ColourProfile::Untagged();
    // The part whose colours are counted; empty: all of it.
    PhotoRegion Region;
    // The colours whose pixels are shown marked; empty: none. They outlast
    // rebuilds; Marked counts them in the grid of the last one.
    ColourMarks Marks;
    MarkedCounts Marked;
    // The marks are whole cells of the grid shown (none are): their pixels
    // are the grid's counts, with no pass over the photo.
    bool MarksAreWholeCells = true;
    // Its pixels (of its region) in the grid of the last rebuild.
    CellCounts Counts;

    bool Loaded() const { return !Pixels.isNull(); }
    // What its numbers stand for, where they are not sRGB's (null: sRGB's).
    std::shared_ptr<const RealColours> Colours() const;
    // Its pixels and its pixels as drawn, cut to the region where one fits.
    PixelView Picture() const;
    PixelView ShownPicture() const;
};

enum class Side { A, B };

// The pixel under the pointer in the window that shows a photo.
struct PointedPixel {
    Side side = Side::A;
    std::int32_t x = 0, y = 0;
    Argb colour = 0;  // the file's value
    bool operator==(const PointedPixel&) const = default;
};

// What the next rebuild counts and draws by: the 3D window's resolution and
// scale track bars, the shapes, the light levels of the Parameters window,
// the space and the comparison's view.
struct StudySettings {
    ColorSpace Space = ColorSpace::Rgb;
    double Resolution = 50;
    double Scale = 50;
    std::int32_t UseCubes = 0;
    double DiffuseLevel = 20;
    double SpecularLevel = 20;
    ComparisonView View = ComparisonView::Both;
};

// What the user studies, without any window: photo A and, while comparing,
// photo B, with their regions and marks; the settings of the analysis; and
// its results, the colour grid and the 3D scene of the last rebuild. It
// changes only through its own operations and tells what changed by its
// signals; every window shows it, and the command-line tool and the tests
// ask the same core functions it does.
class Study : public QObject {
    Q_OBJECT
public:
    Study();
    ~Study() override;

    const StudiedPhoto& A() const { return a_; }
    const StudiedPhoto& B() const { return b_; }
    const StudiedPhoto& Photo(Side side) const { return side == Side::A ? a_ : b_; }
    bool Comparing() const { return !b_.Path.isEmpty(); }

    // A new photo A, before it is counted: its region stays for the same
    // photo while it fits, and goes for another; every mark goes.
    void OpenA(const QString& path, QImage pixels, QImage shown, std::shared_ptr<const ColourProfile> profile);
    // Photo B, and the comparison; the marks go from both photos.
    void CompareWith(const QString& path, QImage pixels, QImage shown, std::shared_ptr<const ColourProfile> profile);
    // Back to A alone.
    void EndComparison();

    // True once a photo's scene is built and while no load is under way or
    // failed: the view commands, the readout and the animation wait for it.
    bool SceneReady() const { return sceneReady_; }
    void SetSceneReady(bool ready) { sceneReady_ = ready; }

    const StudySettings& Settings() const { return settings_; }
    // Each only the setting: a rebuild takes it.
    void SetSpace(ColorSpace space);
    void SetResolution(double value);
    void SetScale(double value);
    void SetUseCubes(std::int32_t useCubes);
    void SetLightLevels(double diffuse, double specular);
    void SetComparisonView(ComparisonView view);
    ViewAidOptions& Aids() { return aids_; }
    const ViewAidOptions& Aids() const { return aids_; }

    // The rebuild of the 3D scene from the photos and the settings, as
    // kelvaro-cli makes it; one asked for during a rebuild (a message box
    // lets timers run) is not made then but said by RebuildWanted, for the
    // 3D window's delayed rebuild to make. What goes wrong with the photo (no
    // pixels: "Oops!", a cell that cannot be written) is told through Tell.
    void Rebuild();
    bool Rebuilding() const { return rebuilding_; }
    std::function<void(const QString&)> Tell;

    const ColorGrid& Grid() const { return grid_; }
    // A's counts in the last grid (both photos' in a comparison: A's).
    const CellCounts& GridCounts() const { return a_.Counts; }
    std::int32_t BuiltCubes() const { return builtCubes_; }
    double BuiltScale() const { return builtScale_; }
    const Likeness& Alike() const { return alike_; }
    SceneModel& Scene() { return scene_; }
    const SceneModel& Scene() const { return scene_; }

    // The regions and the marks (StudyMarks.cpp). A region set (one inside
    // the photo) or taken away is counted at once where the scene is ready.
    void SetRegion(Side side, const PhotoRegion& region);
    // The region goes, or where there is none, the marks.
    void WholePhoto(Side side);
    // A click on a cell's shape (-1: empty space), or on a pixel of a
    // photo: its cell's colours are marked in both photos; with shift the
    // cell is added, or taken away where either photo shows it marked.
    void ShapeClicked(std::int32_t cell, bool shift);
    void PixelClicked(Side side, std::int32_t x, std::int32_t y, bool shift);
    // Cells added to the marks and cells taken away (rows of the table of cells).
    void ChangeCells(const std::vector<std::int32_t>& added, const std::vector<std::int32_t>& removed);
    // These colours marked, in place of the marks or beside them (a swatch).
    void MarkColours(const std::vector<Argb>& colours, bool shift);
    // The colours of a set of 2^24 bits marked (a rectangle on a scope).
    void MarkColourSet(const std::vector<std::uint64_t>& bits, bool shift);
    void ClearMarks();

    // The scopes of a photo (StudyScopes.cpp), of its region: found again
    // only for another photo, region or plane (Oklab's in Oklab and Oklch,
    // CIELAB's elsewhere); empty without the photo.
    std::shared_ptr<const ScopeSet> Scopes(Side side);
    bool ScopesAreCurrent(Side side) const;
    // The pixel under the pointer, as the window showing its photo reads it
    // (none: the pointer is off the photos).
    void Point(const std::optional<PointedPixel>& pixel);
    const std::optional<PointedPixel>& Pointed() const { return pointed_; }

    // A's palette (StudyPalette.cpp), of its region: the distinct colours,
    // counted again only for another photo, region or pixels, and the main
    // colours of the last size asked for.
    bool DistinctIsCurrent() const;
    void CountDistinct();
    const DistinctColours& Distinct() const { return distinct_; }
    // The photo they were counted of (empty: none).
    const QString& DistinctOf() const { return distinctOf_; }
    void FindMainColours(int size);
    const Palette& MainColours() const { return palette_; }
    // The colours of a swatch of the main colours.
    std::vector<Argb> SwatchColours(int swatch) const;

    // The cell the grid puts a colour of a photo's in.
    std::int32_t CellOf(Side side, Argb colour) const;

    // The gamut the photos are judged against (StudyGamut.cpp): id "" for
    // none, a built-in's ("srgb"), "photo" for photo A's own profile (it
    // follows each new photo; none for one without a profile), or an ICC
    // file's path with the target read from it.
    void SetGamut(const QString& id, std::shared_ptr<const GamutTarget> fromFile = nullptr);
    const QString& GamutId() const { return gamutId_; }
    const std::shared_ptr<const GamutTarget>& Gamut() const { return gamut_; }
    // The pixels outside it shown in a warning colour.
    void SetGamutWarning(bool on);
    bool GamutWarning() const { return gamutWarning_; }
    // The colour the warning paints them in: a flat mid grey at start.
    void SetGamutWarningColour(Argb colour);
    Argb GamutWarningColour() const { return gamutWarningColour_; }
    // The verdict on a photo's colours, judged once for each photo and
    // target; null without a target or a photo.
    std::shared_ptr<const GamutVerdict> Verdict(Side side) const;
    // "Outside sRGB: 12.34% of the pixels, ΔE00 mean 3.21, max 14.50", of
    // photo A or its region as the last rebuild or choice of target counted
    // it; empty without a target or before the photo is counted.
    QString GamutText() const;
    // A's pixels (of its region) outside the gamut in each cell of the last
    // grid; none without a target. While the warning shows, the 3D view
    // outlines the cells that hold any.
    const MarkedCounts& OutsideCounts() const { return outside_; }
    // A's pixels (of its region) that the last grid, in CIE LCh or Oklch,
    // counted in the outermost ring for lying beyond its greatest chroma.
    std::uint64_t BeyondChroma() const { return beyondChroma_; }

signals:
    // Long work begins (what it does) and ends, for a window to tell of it.
    void WorkStarted(const QString& what);
    void WorkEnded();
    void RebuildWanted();
    void PhotoOpened();
    void ComparisonChanged();
    // A new grid and scene (the marks counted in it follow at once).
    void Rebuilt();
    void RegionChanged(Side side);
    // The marks, or the cells that hold them, changed.
    void MarksChanged();
    // The gamut, or whether its warning shows, changed.
    void GamutChanged();
    void PointerMoved();

private:
    void RebuildOnce();
    StudiedPhoto& Side_(Side side) { return side == Side::A ? a_ : b_; }
    std::vector<StudiedPhoto*> Photos();
    void MarkCell(std::int32_t cell, bool shift);
    void SetCells(StudiedPhoto& photo, const std::vector<std::int32_t>& added,
                  const std::vector<std::int32_t>& removed, bool fresh);
    void CountWholeCells(StudiedPhoto& photo, const std::vector<std::int32_t>& cells, bool on, bool fresh);
    void Recount(StudiedPhoto& photo);
    // The lookup of the grid shown for a photo's colours (null for RGB), kept alive by keep.
    const std::uint32_t* Lookup(const StudiedPhoto& photo, std::shared_ptr<const CellLookup>& keep) const;
    // After a pause in opening: a slide show or a quick step through a
    // folder pays for no pass it will not use.
    void FindColoursAheadOfPhotos();
    // The target alone, without judging the photos (SetGamut does).
    void ChooseGamut(const QString& id, std::shared_ptr<const GamutTarget> fromFile);
    void ShowGamutMesh();
    // A's pixels outside, in each cell and in all, then the outlines.
    void CountOutside();
    void OutlineOutside();
    // The 3D view's outlines about the cells of either photo's marked pixels.
    void MarksMoved();

    StudiedPhoto a_, b_;
    StudySettings settings_;
    ViewAidOptions aids_;
    ColorGrid grid_;
    SceneModel scene_;
    std::int32_t builtCubes_ = 0;
    double builtScale_ = 50;
    ColorSpace builtSpace_ = ColorSpace::Rgb;
    Likeness alike_;
    DistinctColours distinct_;
    QString distinctOf_;
    PhotoRegion distinctRegion_;
    qint64 distinctImage_ = 0;
    Palette palette_;
    bool sceneReady_ = false;
    bool rebuilding_ = false;
    QTimer aheadPause_;
    QString gamutId_;
    std::shared_ptr<const GamutTarget> gamut_;
    bool gamutWarning_ = false;
    Argb gamutWarningColour_ = OutsideWarning().colour;
    MarkedCounts outside_;
    GamutFigures gamutFigures_;
    std::uint64_t beyondChroma_ = 0;
    // The last verdicts, each with what it was made of: the photo's pixels
    // (their cache key, never reused), its profile and the target, both held.
    struct KeptVerdict {
        qint64 pixels;
        std::shared_ptr<const ColourProfile> profile;
        std::shared_ptr<const GamutTarget> target;
        std::shared_ptr<const GamutVerdict> verdict;
    };
    mutable std::vector<KeptVerdict> verdicts_;
    // Each side's scopes and what they were found of: path, pixels, region, plane.
    struct ScopesOf {
        std::shared_ptr<const ScopeSet> set;
        QString path;
        qint64 image = 0;
        PhotoRegion region;
        bool oklab = false;
    } scopes_[2];
    std::optional<PointedPixel> pointed_;
};
