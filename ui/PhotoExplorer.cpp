#include "PhotoExplorer.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QLabel>

#include "AppContext.h"
#include "ImageViewer.h"
#include "PhotoLoader.h"
#include "SceneBuild.h"
#include "StatusTexts.h"
#include "Unit4.h"
#include "platform/BusyCursor.h"
#include "platform/Guard.h"

namespace {
// How far the pointer must travel before a press on the photo is a drag.
constexpr double DragTravel = 3.0;
// What the unmarked pixels become.
constexpr Argb Dimmed = 0xFF303030u;

}  // namespace

PhotoExplorer::PhotoExplorer(AppContext& app, ImageViewer* viewer, QLabel* status)
    : PhotoExplorer(app, viewer, status,
                    {&app.State.Region, &app.State.Marks, &app.State.MarkedCells, &app.State.GridCounts,
                     [&app] { return app.State.Grid.Colours; }}) {}

PhotoExplorer::PhotoExplorer(AppContext& app, ImageViewer* viewer, QLabel* status, Study study)
    : QObject(viewer), app_(app), viewer_(viewer), status_(status), study_(std::move(study)) {
    auto guarded = [this](void (PhotoExplorer::*f)(double, double)) {
        return [this, f](double x, double y) { RunGuarded(app_.dialogs, viewer_, [&] { (this->*f)(x, y); }); };
    };
    connect(viewer, &ImageViewer::DragStarted, this, guarded(&PhotoExplorer::DragStarted));
    connect(viewer, &ImageViewer::Dragged, this, guarded(&PhotoExplorer::Dragged));
    connect(viewer, &ImageViewer::DragFinished, this, [this](double x, double y, Qt::KeyboardModifiers modifiers) {
        RunGuarded(app_.dialogs, viewer_, [&] { DragFinished(x, y, modifiers); });
    });
    status->installEventFilter(this);
}

// Either photo's window may go first.
PhotoExplorer::~PhotoExplorer() { SetPartner(nullptr); }

void PhotoExplorer::SetPartner(PhotoExplorer* other) {
    if (partner_ && partner_ != other)
        partner_->partner_ = nullptr;
    partner_ = other;
    if (other)
        other->partner_ = this;
}

std::vector<PhotoExplorer*> PhotoExplorer::Both() {
    if (partner_)
        return {this, partner_};
    return {this};
}

const std::uint32_t* PhotoExplorer::LookupTable(std::shared_ptr<const CellLookup>& keep) const {
    const ColorGrid& grid = app_.State.Grid;
    keep = CellLookup::For(grid.Space, grid.Resolution, study_.colours());
    return keep ? keep->Table() : nullptr;
}

void PhotoExplorer::DragStarted(double x, double y) {
    dragging_ = app_.State.SceneReady;
    dragStart_ = QPointF(x, y);
    viewer_->PixelAt(x, y, startPixel_.rx(), startPixel_.ry());
}

// The band runs from the pixel the drag started on, wherever the view has put it since.
void PhotoExplorer::Dragged(double x, double y) {
    if (!dragging_)
        return;
    const QRectF start = viewer_->ViewRectOf(QRect(startPixel_, QSize(1, 1)));
    const QPointF from(x < start.center().x() ? start.right() : start.left(),
                       y < start.center().y() ? start.bottom() : start.top());
    viewer_->SetRubberBand(QRectF(from, QPointF(x, y)).normalized().toRect() & viewer_->FittedRect() &
                           viewer_->rect());
}

void PhotoExplorer::DragFinished(double x, double y, Qt::KeyboardModifiers modifiers) {
    if (!dragging_)
        return;
    dragging_ = false;
    viewer_->SetRubberBand(QRect());
    const QImage& photo = viewer_->Bitmap();
    const std::int32_t x0 = startPixel_.x(), y0 = startPixel_.y();
    if (std::abs(x - dragStart_.x()) < DragTravel && std::abs(y - dragStart_.y()) < DragTravel) {
        PixelClicked(x0, y0, modifiers & Qt::ShiftModifier);
        return;
    }
    // The pixels under both ends and all between.
    std::int32_t x1, y1;
    viewer_->PixelAt(x, y, x1, y1);
    const PhotoRegion region = RegionBetween(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1,
                                             std::max(y0, y1) + 1, photo.width(), photo.height());
    if (region.IsEmpty())
        return;
    *study_.region = region;
    app_.Form4->Action1Execute();
    Show();
}

void PhotoExplorer::PixelClicked(std::int32_t px, std::int32_t py, bool shift) {
    const QImage& photo = viewer_->Bitmap();
    if (!app_.State.SceneReady || px < 0 || py < 0 || px >= photo.width() || py >= photo.height())
        return;
    const auto colour = Argb(reinterpret_cast<const Argb*>(photo.constScanLine(py))[px]);
    std::shared_ptr<const CellLookup> keep;
    const std::uint32_t* lookup = LookupTable(keep);
    MarkCell(lookup ? std::int32_t(lookup[colour & 0xFFFFFFu]) : CellIndex(colour, app_.State.Grid.Resolution),
             shift);
}

void PhotoExplorer::ShapeClicked(std::int32_t cell, bool shift) {
    if (!app_.State.SceneReady)
        return;
    if (cell < 0) {
        if (!shift)
            ClearMarks();
        return;
    }
    MarkCell(cell, shift);
}

void PhotoExplorer::MarkCell(std::int32_t cell, bool shift) {
    if (cell < 0 || cell >= app_.State.Grid.CellCount)
        return;
    const BusyCursor busy;
    // Shift takes away a cell that shows marked pixels (in either photo), and adds any other.
    bool held = false;
    for (PhotoExplorer* side : Both())
        held = held || side->study_.marked->Holds(cell);
    if (!shift || !held)
        for (PhotoExplorer* side : Both())
            side->SetCells({cell}, {}, !shift);
    else
        for (PhotoExplorer* side : Both())
            side->SetCells({}, {cell}, false);
    MarksMoved();
}

void PhotoExplorer::ChangeCells(const std::vector<std::int32_t>& added, const std::vector<std::int32_t>& removed) {
    if (!app_.State.SceneReady)
        return;
    const BusyCursor busy;
    for (PhotoExplorer* side : Both())
        side->SetCells(added, removed, false);
    MarksMoved();
}

void PhotoExplorer::SetCells(const std::vector<std::int32_t>& added, const std::vector<std::int32_t>& removed,
                             bool fresh) {
    const std::int32_t n = app_.State.Grid.Resolution;
    std::shared_ptr<const CellLookup> keep;
    const std::uint32_t* lookup = LookupTable(keep);
    if (fresh) {
        study_.marks->Clear();
        wholeCells_ = true;
    }
    study_.marks->SetCells(removed, n, lookup, false);
    study_.marks->SetCells(added, n, lookup, true);
    if (wholeCells_) {
        CountWholeCells(removed, false, fresh);
        CountWholeCells(added, true, false);
    } else {
        Recount();
    }
}

// Marks that are whole cells of the grid hold exactly the pixels the grid
// counted in them: no pass over the photo.
void PhotoExplorer::CountWholeCells(const std::vector<std::int32_t>& cells, bool on, bool fresh) {
    const std::vector<std::uint32_t>& counted = study_.counts->perCell;
    MarkedCounts& marked = *study_.marked;
    if (fresh || marked.perCell.size() != counted.size()) {
        marked.perCell.assign(counted.size(), 0);
        marked.total = 0;
    }
    for (const std::int32_t cell : cells) {
        if (cell < 0 || std::size_t(cell) >= counted.size())
            continue;
        std::uint32_t& held = marked.perCell[std::size_t(cell)];
        marked.total -= held;
        held = on ? counted[std::size_t(cell)] : 0;
        marked.total += held;
    }
}

void PhotoExplorer::MarkColours(const std::vector<Argb>& colours, bool shift) {
    if (!app_.State.SceneReady)
        return;
    const BusyCursor busy;
    for (PhotoExplorer* side : Both()) {
        if (!shift)
            side->study_.marks->Clear();
        side->study_.marks->SetColours(colours, true);
        side->Recount();
    }
    MarksMoved();
}

void PhotoExplorer::ClearMarks() {
    for (PhotoExplorer* side : Both()) {
        side->study_.marks->Clear();
        side->Recount();
    }
    MarksMoved();
}

void PhotoExplorer::WholePhoto() {
    AppState& s = app_.State;
    if (!study_.region->IsEmpty()) {
        *study_.region = PhotoRegion();
        if (s.SceneReady)
            app_.Form4->Action1Execute();
        Show();
    } else {
        ClearMarks();
    }
}

void PhotoExplorer::PhotoLoading(const QString& path, const QSize& size) {
    if (path != loadedPath_ || !study_.region->FitsIn(size.width(), size.height()))
        *study_.region = PhotoRegion();
    for (PhotoExplorer* side : Both())
        side->study_.marks->Clear();
    loadedPath_ = path;
}

void PhotoExplorer::SceneRebuilt() {
    for (PhotoExplorer* side : Both()) {
        emit side->GridRebuilt();
        side->Recount();
    }
    MarksMoved();
}

void PhotoExplorer::Recount() {
    const ColorGrid& grid = app_.State.Grid;
    const ColourMarks& marks = *study_.marks;
    // A grid made since the marks were: their colours may cut its cells.
    wholeCells_ = marks.Empty();
    if (marks.Empty() || grid.Resolution < 2 || viewer_->Bitmap().isNull()) {
        *study_.marked = MarkedCounts();
    } else {
        PixelView view = ViewOf(viewer_->Bitmap());
        if (study_.region->FitsIn(view.width, view.height))
            view = RegionView(view, *study_.region);
        std::shared_ptr<const CellLookup> keep;
        *study_.marked = CountMarked(view, marks, grid.Resolution, LookupTable(keep));
    }
}

void PhotoExplorer::MarksMoved() {
    AppState& s = app_.State;
    SceneModel& scene = app_.Form4->Scene;
    // Alone, this photo's counts; compared, both photos' added up.
    MarkedCounts both;
    if (partner_) {
        both = *study_.marked;
        const MarkedCounts& other = *partner_->study_.marked;
        both.perCell.resize(std::max(both.perCell.size(), other.perCell.size()));
        for (std::size_t c = 0; c < other.perCell.size(); ++c)
            both.perCell[c] += other.perCell[c];
        both.total += other.total;
    }
    const std::vector<std::uint32_t>& perCell = partner_ ? both.perCell : study_.marked->perCell;
    if ((partner_ ? both.total : study_.marked->total) == 0) {
        if (!scene.Outlines(OutlineSet::Marks).empty())
            scene.SetOutlines(OutlineSet::Marks, {});
    } else {
        scene.SetOutlines(OutlineSet::Marks, MarkOutlines(s.Grid, scene, s.BuiltCubes, perCell));
    }
    app_.Form4->Viewport3D1->Redraw();
    for (PhotoExplorer* side : Both()) {
        side->Show();
        emit side->MarksChanged();
    }
}

void PhotoExplorer::Show() {
    const PhotoRegion& region = *study_.region;
    viewer_->SetOutline(region.IsEmpty() ? QRect() : QRect(region.X, region.Y, region.Width, region.Height));
    const bool anyMarked = !study_.marks->Empty();
    if (anyMarked && !viewer_->Bitmap().isNull()) {
        // Painted at the size it is shown, whenever that changes, from the photo and marks as they are then.
        viewer_->SetShownInstead([this](QSize size, QRect source) {
            const BusyCursor busy;
            QImage painted(size, QImage::Format_ARGB32);
            const PixelView shown = ViewOf(viewer_->Shown());
            if (!painted.isNull())
                PaintMarkedView(ViewOf(viewer_->Bitmap()), {source.x(), source.y(), source.width(), source.height()},
                                study_.region->IsEmpty() ? nullptr : study_.region, *study_.marks, Dimmed,
                                size.width(),
                                size.height(), painted.bits(), painted.bytesPerLine(), &shown);
            return painted;
        });
    } else if (viewer_->ShowsInstead()) {
        viewer_->SetShownInstead(nullptr);
    }
    lines_.clear();
    if (!region.IsEmpty())
        lines_ << RegionText(region);
    if (anyMarked)
        lines_ << MarkedText(study_.marked->total, study_.counts->total);
    text_ = lines_.join(QStringLiteral("   "));
    viewer_->SetCaption(text_);
    ShowStatus();
}

// Beside the buttons the region and the marks take a line each, whole
// where the room allows; a line cut short ends in an ellipsis, and the
// whole text stands on the photo and in the tip.
void PhotoExplorer::ShowStatus() {
    QStringList shown;
    for (const QString& line : lines_)
        shown << status_->fontMetrics().elidedText(line, Qt::ElideRight, status_->width());
    status_->setText(shown.join(QLatin1Char('\n')));
    status_->setToolTip(text_);
}

QString PhotoExplorer::Text() const { return text_; }

bool PhotoExplorer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == status_ && event->type() == QEvent::Resize)
        ShowStatus();
    return false;
}
