/*
 * Keeps photo A, and B while comparing, and derives from them a grid of colour cells, the scene
 * made from it, the counts of marked colours and the pixels outside a chosen gamut. New photos and
 * settings are stored at once, but the grid follows only with Rebuild. That fills the grid first
 * and then renews the gamut mesh, the count outside and the marks' counts, since these read the
 * grid or the space it was built in. Marks and outside colours are counted through the same
 * colour-to-cell lookup, so that their outlines fit the same cells.
 */
#include "Study.h"

#include <new>

#include <QScopedValueRollback>

#include "ChromaBeyond.h"
#include "Error.h"
#include "GamutMesh.h"
#include "ImageView.h"
#include "PresentColours.h"

std::shared_ptr<const RealColours> StudiedPhoto::Colours() const {
    return RealColoursOf(Profile);
}

namespace {

PixelView CutTo(const QImage& image, const PhotoRegion& region) { return CountedPart(ViewOf(image), region); }


}  // namespace

PixelView StudiedPhoto::Picture() const { return CutTo(Pixels, Region); }
PixelView StudiedPhoto::ShownPicture() const { return CutTo(Shown.isNull() ? Pixels : Shown, Region); }

Study::Study() {
    grid_.SetPlaceholder();
    // Each start() begins the 300 ms again, so photos opened in quick succession cause one search,
    // after the last.
    aheadPause_.setSingleShot(true);
    aheadPause_.setInterval(300);
    connect(&aheadPause_, &QTimer::timeout, this, &Study::FindColoursAheadOfPhotos);
}

Study::~Study() = default;

std::vector<StudiedPhoto*> Study::Photos() {
    if (Comparing())
        return {&a_, &b_};
    return {&a_};
}

void Study::OpenA(const QString& path, QImage pixels, QImage shown, std::shared_ptr<const ColourProfile> profile) {
    // Compared before the path is overwritten: the same file opened again keeps its region, unless
    // its new size no longer holds it.
    if (path != a_.Path || !a_.Region.FitsIn(pixels.width(), pixels.height()))
        a_.Region = PhotoRegion();
    for (StudiedPhoto* photo : Photos())
        photo->Marks.Clear();
    a_.Path = path;
    a_.Pixels = std::move(pixels);
    a_.Shown = std::move(shown);
    // Must be in place before ChooseGamut, which makes the "photo" gamut from it.
    a_.Profile = std::move(profile);
    // Judged and counted by the rebuild that follows.
    if (gamutId_ == QLatin1String("photo"))
        ChooseGamut(gamutId_, nullptr);
    outside_ = MarkedCounts();
    gamutFigures_ = GamutFigures();
    // The pixel pointed at was the last photo's.
    Point(std::nullopt);
    emit PhotoOpened();
    aheadPause_.start();
}

void Study::CompareWith(const QString& path, QImage pixels, QImage shown,
                        std::shared_ptr<const ColourProfile> profile) {
    if (path != b_.Path || !b_.Region.FitsIn(pixels.width(), pixels.height()))
        b_.Region = PhotoRegion();
    b_.Path = path;
    // Marks are made in both photos from now on.
    for (StudiedPhoto* photo : Photos())
        photo->Marks.Clear();
    b_.Pixels = std::move(pixels);
    b_.Shown = std::move(shown);
    b_.Profile = std::move(profile);
    if (pointed_ && pointed_->side == Side::B)
        Point(std::nullopt);
    emit ComparisonChanged();
    aheadPause_.start();
}

// The QImage copy shares the photo's pixels instead of duplicating them, and holding it keeps them
// alive if another photo is opened meanwhile.
void Study::FindColoursAheadOfPhotos() {
    // Then a first choice of CIELAB or Oklab no longer waits for a pass
    // over the photo's pixels.
    for (const StudiedPhoto* photo : Photos())
        FindColoursAhead(ViewOf(photo->Pixels), std::make_shared<QImage>(photo->Pixels));
    CellLookup::MakeRoomAhead();
}

void Study::EndComparison() {
    if (!Comparing())
        return;
    // Drops B's images, marks, counts and region together; a pointer left on B would refer to a
    // photo that is gone.
    b_ = StudiedPhoto();
    if (pointed_ && pointed_->side == Side::B)
        Point(std::nullopt);
    emit ComparisonChanged();
}

void Study::SetSpace(ColorSpace space) { settings_.Space = space; }
void Study::SetResolution(double value) { settings_.Resolution = value; }
void Study::SetScale(double value) { settings_.Scale = value; }
void Study::SetUseCubes(std::int32_t useCubes) { settings_.UseCubes = useCubes; }
void Study::SetComparisonView(ComparisonView view) { settings_.View = view; }

void Study::SetLightLevels(double diffuse, double specular) {
    settings_.DiffuseLevel = diffuse;
    settings_.SpecularLevel = specular;
}

void Study::Rebuild() {
    // A message box inside a rebuild lets timers run; a rebuild that comes
    // then waits for this one instead of replacing the grid under it.
    if (rebuilding_) {
        // A listener must put off its call: calling Rebuild straight from this signal would come
        // back here, as rebuilding_ is still true.
        emit RebuildWanted();
        return;
    }
    const QScopedValueRollback<bool> inRebuild(rebuilding_, true);
    emit WorkStarted(QStringLiteral("Counting the colours"));
    // Emits WorkEnded on every way out, exceptions included. Being declared after inRebuild it is
    // destroyed first, so rebuilding_ is still true while listeners hear it.
    struct Ended {
        Study* study;
        ~Ended() { emit study->WorkEnded(); }
    } ended{this};
    try {
        RebuildOnce();
    } catch (const std::bad_alloc&) {
        throw KelvaroError(QStringLiteral("Cannot show the colours of \"%1\": there is not enough memory for a grid of "
                                          "%2 cells.")
                               .arg(a_.Path)
                               .arg(grid_.CellCount));
    }
}

void Study::RebuildOnce() {
    RebuildSettings settings;
    // The track bars' values, truncated as the described rebuild takes them.
    settings.Resolution = static_cast<std::int32_t>(settings_.Resolution);
    settings.Scale = settings_.Scale;
    settings.UseCubes = settings_.UseCubes;
    settings.DiffuseLevel = settings_.DiffuseLevel;
    settings.SpecularLevel = settings_.SpecularLevel;
    settings.Space = settings_.Space;
    settings.Colours = a_.Colours();
    const auto tellCell = [this](const QString& text) {
        if (Tell)
            Tell(text);
    };
    bool counted;
    if (Comparing()) {
        const ComparedPicture a{a_.Picture(), a_.ShownPicture(), a_.Colours()};
        const ComparedPicture b{b_.Picture(), b_.ShownPicture(), b_.Colours()};
        counted = RebuildComparisonScene(grid_, scene_, builtCubes_, a, b, settings, settings_.View, tellCell, &a_.Counts,
                                         &b_.Counts);
        alike_ = {Intersection(a_.Counts, b_.Counts), MeanDifference(MeanOf(a_.Counts), MeanOf(b_.Counts))};
    } else {
        const PixelView shown = a_.ShownPicture();
        counted = RebuildColorScene(grid_, scene_, builtCubes_, a_.Picture(), settings, tellCell, &a_.Counts, &shown);
        b_.Counts = CellCounts();
    }
    builtScale_ = settings.Scale;
    // Recorded before ShowGamutMesh, which draws in builtSpace_ rather than in the setting.
    builtSpace_ = settings.Space;
    beyondChroma_ = PixelsBeyondChroma(a_.Picture(), settings.Space, a_.Colours().get());
    ShowGamutMesh();
    CountOutside();
    if (!counted && Tell)
        Tell(QStringLiteral("Oops!"));
    // The marks stay, counted in the new grid.
    for (StudiedPhoto* photo : Photos())
        Recount(*photo);
    // The marks' counts already fit the new grid here; their outlines follow in MarksMoved.
    emit Rebuilt();
    MarksMoved();
    aheadPause_.start();
}

std::int32_t Study::CellOf(Side side, Argb colour) const {
    std::shared_ptr<const CellLookup> keep;
    return Lookup(Photo(side), keep) ? std::int32_t(keep->CellOf(colour)) : CellIndex(colour, grid_.Resolution);
}

void Study::Recount(StudiedPhoto& photo) {
    // A grid made since the marks were: their colours may cut its cells.
    photo.MarksAreWholeCells = photo.Marks.Empty();
    // No marks, no photo or a resolution below 2 gives empty counts, so none of an earlier grid
    // linger.
    if (photo.Marks.Empty() || grid_.Resolution < 2 || !photo.Loaded()) {
        photo.Marked = MarkedCounts();
        return;
    }
    std::shared_ptr<const CellLookup> keep;
    photo.Marked = CountMarked(photo.Picture(), photo.Marks, grid_.Resolution, Lookup(photo, keep));
}

void Study::MarksMoved() {
    // Alone, A's counts; compared, both photos' added up.
    MarkedCounts both = a_.Marked;
    if (Comparing()) {
        const MarkedCounts& other = b_.Marked;
        // The longer of the two sizes, with new cells zero: if A has no counts and B has 4096
        // cells, A's copy grows to 4096 before the sum.
        both.perCell.resize(std::max(both.perCell.size(), other.perCell.size()));
        for (std::size_t c = 0; c < other.perCell.size(); ++c)
            both.perCell[c] += other.perCell[c];
        both.total += other.total;
    }
    if (both.total == 0) {
        if (!scene_.Outlines(OutlineSet::Marks).empty())
            scene_.SetOutlines(OutlineSet::Marks, {});
    } else {
        scene_.SetOutlines(OutlineSet::Marks, MarkOutlines(grid_, scene_, builtCubes_, both.perCell));
    }
    emit MarksChanged();
}

// The returned table belongs to keep and is valid while the caller holds it; null means there is
// no lookup to use.
const std::uint32_t* Study::Lookup(const StudiedPhoto& photo, std::shared_ptr<const CellLookup>& keep) const {
    // The whole photo's colours: its marks show outside its region too.
    keep = CellLookup::For(grid_.Space, grid_.Resolution, photo.Colours(), {ViewOf(photo.Pixels)});
    return keep ? keep->Table() : nullptr;
}

// Needs no rebuild: mesh and counts are renewed on the grid as it stands, after gamut_ is set,
// since both read it.
void Study::SetGamut(const QString& id, std::shared_ptr<const GamutTarget> fromFile) {
    ChooseGamut(id, std::move(fromFile));
    ShowGamutMesh();
    CountOutside();
    emit GamutChanged();
}

void Study::ChooseGamut(const QString& id, std::shared_ptr<const GamutTarget> fromFile) {
    // Kept even where no gamut results, so that with "photo" chosen OpenA can try again with the
    // next photo's profile.
    gamutId_ = id;
    if (id.isEmpty()) {
        gamut_ = nullptr;
    } else if (id == QLatin1String("photo")) {
        // Only a profile whose colours are not sRGB's is the photo's own.
        QString why;
        gamut_ = a_.Profile && a_.Profile->kind() == ColourProfile::Kind::Managed
                     ? GamutTarget::FromIcc(a_.Profile->Icc(), a_.Profile->Description(), why)
                     : nullptr;
    } else if (auto builtIn = GamutTarget::Named(id.toStdString())) {
        gamut_ = std::move(builtIn);
    } else {
        gamut_ = std::move(fromFile);
    }
}

void Study::ShowGamutMesh() {
    // The space of the scene as built, which a setting changed since does not move.
    scene_.Gamut = gamut_ ? GamutMesh(*gamut_, builtSpace_) : std::vector<LineSet>();
}

void Study::CountOutside() {
    const auto verdict = Verdict(Side::A);
    // Without a verdict these stay empty and OutlineOutside takes the old outlines away. Only A is
    // judged, also while comparing.
    outside_ = MarkedCounts();
    gamutFigures_ = GamutFigures();
    if (verdict && grid_.Resolution >= 2) {
        ColourMarks outside;
        // The outside colours are counted as marks are, which gives a count per cell to outline;
        // the verdict covers the whole photo, but the counts take A's region.
        outside.SetAll(verdict->OutsideSet());
        std::shared_ptr<const CellLookup> keep;
        outside_ = CountMarked(a_.Picture(), outside, grid_.Resolution, Lookup(a_, keep));
        gamutFigures_ = verdict->Figures(a_.Picture());
    }
    OutlineOutside();
}

void Study::OutlineOutside() {
    // An empty list removes the outlines when the warning is off or nothing lies outside; outside_
    // itself is kept.
    scene_.SetOutlines(OutlineSet::Gamut, gamutWarning_ && outside_.total > 0
                                              ? MarkOutlines(grid_, scene_, builtCubes_, outside_.perCell)
                                              : std::vector<Outline>());
}

std::shared_ptr<const GamutVerdict> Study::Verdict(Side side) const {
    const StudiedPhoto& photo = Photo(side);
    if (!gamut_ || !photo.Loaded())
        return nullptr;
    // Qt gives an image a new cacheKey when its pixels change, so the key stands for them without
    // comparing pixels.
    const qint64 key = photo.Pixels.cacheKey();
    for (const KeptVerdict& kept : verdicts_)
        if (kept.pixels == key && kept.profile == photo.Profile && kept.target == gamut_)
            return kept.verdict;
    // The whole photo: a region moved needs no second verdict.
    auto verdict = JudgePhoto(ViewOf(photo.Pixels), photo.Profile, *gamut_);
    // Newest first, the oldest dropped: after A and B the list is B, A, and a new gamut judged for
    // A makes it A, B without the old A. Holding gamut_ keeps its address from being reused by
    // another target, which the comparison above relies on.
    verdicts_.insert(verdicts_.begin(), {key, photo.Profile, gamut_, verdict});
    // Both photos of a comparison.
    if (verdicts_.size() > 2)
        verdicts_.pop_back();
    return verdict;
}

void Study::Point(const std::optional<PointedPixel>& pixel) {
    // Without a change no signal goes out, so callers may pass nullopt when nothing was pointed
    // at.
    if (pixel == pointed_)
        return;
    pointed_ = pixel;
    emit PointerMoved();
}
