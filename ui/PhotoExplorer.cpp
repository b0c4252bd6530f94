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

const std::uint32_t* LookupTable(const ColorGrid& grid, std::shared_ptr<const CellLookup>& keep) {
    keep = CellLookup::For(grid.Space, grid.Resolution, grid.Colours);
    return keep ? keep->Table() : nullptr;
}
}  // namespace

PhotoExplorer::PhotoExplorer(AppContext& app, ImageViewer* viewer, QLabel* status)
    : QObject(viewer), app_(app), viewer_(viewer), status_(status) {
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
    app_.State.Region = region;
    app_.Form4->Action1Execute();
    Show();
}

void PhotoExplorer::PixelClicked(std::int32_t px, std::int32_t py, bool shift) {
    const QImage& photo = viewer_->Bitmap();
    if (!app_.State.SceneReady || px < 0 || py < 0 || px >= photo.width() || py >= photo.height())
        return;
    const auto colour = Argb(reinterpret_cast<const Argb*>(photo.constScanLine(py))[px]);
    MarkCell(GridCellOf(app_.State.Grid, colour), shift);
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
    AppState& s = app_.State;
    if (cell < 0 || cell >= s.Grid.CellCount)
        return;
    const BusyCursor busy;
    std::shared_ptr<const CellLookup> keep;
    const std::uint32_t* lookup = LookupTable(s.Grid, keep);
    // Shift takes away a cell that shows marked pixels, and adds any other.
    const bool on = !shift || !s.MarkedCells.Holds(cell);
    if (!shift) {
        s.Marks.Clear();
        wholeCells_ = true;
    }
    s.Marks.SetCell(cell, s.Grid.Resolution, lookup, on);
    if (wholeCells_)
        CountWholeCells({cell}, on, !shift);
    else
        Recount();
    Show();
}

void PhotoExplorer::ChangeCells(const std::vector<std::int32_t>& added, const std::vector<std::int32_t>& removed) {
    AppState& s = app_.State;
    if (!s.SceneReady)
        return;
    const BusyCursor busy;
    std::shared_ptr<const CellLookup> keep;
    const std::uint32_t* lookup = LookupTable(s.Grid, keep);
    s.Marks.SetCells(removed, s.Grid.Resolution, lookup, false);
    s.Marks.SetCells(added, s.Grid.Resolution, lookup, true);
    if (wholeCells_) {
        CountWholeCells(removed, false, false);
        CountWholeCells(added, true, false);
    } else {
        Recount();
    }
    Show();
}

// Marks that are whole cells of the grid hold exactly the pixels the grid
// counted in them: no pass over the photo.
void PhotoExplorer::CountWholeCells(const std::vector<std::int32_t>& cells, bool on, bool fresh) {
    AppState& s = app_.State;
    const std::vector<std::uint32_t>& counted = s.GridCounts.perCell;
    MarkedCounts& marked = s.MarkedCells;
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
    OutlineMarkedCells();
}

void PhotoExplorer::ClearMarks() {
    app_.State.Marks.Clear();
    Recount();
    Show();
}

void PhotoExplorer::WholePhoto() {
    AppState& s = app_.State;
    if (!s.Region.IsEmpty()) {
        s.Region = PhotoRegion();
        if (s.SceneReady)
            app_.Form4->Action1Execute();
        Show();
    } else {
        ClearMarks();
    }
}

void PhotoExplorer::PhotoLoading(const QString& path, const QSize& size) {
    AppState& s = app_.State;
    if (path != loadedPath_ || !s.Region.FitsIn(size.width(), size.height()))
        s.Region = PhotoRegion();
    s.Marks.Clear();
    loadedPath_ = path;
}

void PhotoExplorer::SceneRebuilt() {
    emit GridRebuilt();
    Recount();
    Show();
}

void PhotoExplorer::Recount() {
    AppState& s = app_.State;
    const ColorGrid& grid = s.Grid;
    // A grid made since the marks were: their colours may cut its cells.
    wholeCells_ = s.Marks.Empty();
    if (s.Marks.Empty() || grid.Resolution < 2 || viewer_->Bitmap().isNull()) {
        s.MarkedCells = MarkedCounts();
    } else {
        PixelView view = ViewOf(viewer_->Bitmap());
        if (s.Region.FitsIn(view.width, view.height))
            view = RegionView(view, s.Region);
        std::shared_ptr<const CellLookup> keep;
        s.MarkedCells = CountMarked(view, s.Marks, grid.Resolution, LookupTable(grid, keep));
    }
    OutlineMarkedCells();
}

void PhotoExplorer::OutlineMarkedCells() {
    AppState& s = app_.State;
    SceneModel& scene = app_.Form4->Scene;
    if (s.MarkedCells.total == 0) {
        if (!scene.Outlines(OutlineSet::Marks).empty())
            scene.SetOutlines(OutlineSet::Marks, {});
    } else {
        scene.SetOutlines(OutlineSet::Marks, MarkOutlines(s.Grid, scene, s.BuiltCubes, s.MarkedCells.perCell));
    }
    app_.Form4->Viewport3D1->Redraw();
    emit MarksChanged();
}

void PhotoExplorer::Show() {
    const AppState& s = app_.State;
    const PhotoRegion& region = s.Region;
    viewer_->SetOutline(region.IsEmpty() ? QRect() : QRect(region.X, region.Y, region.Width, region.Height));
    const bool anyMarked = !s.Marks.Empty();
    if (anyMarked && !viewer_->Bitmap().isNull()) {
        // Painted at the size it is shown, whenever that changes, from the photo and marks as they are then.
        viewer_->SetShownInstead([this](QSize size, QRect source) {
            const BusyCursor busy;
            const AppState& s = app_.State;
            QImage painted(size, QImage::Format_ARGB32);
            const PixelView shown = ViewOf(viewer_->Shown());
            if (!painted.isNull())
                PaintMarkedView(ViewOf(viewer_->Bitmap()), {source.x(), source.y(), source.width(), source.height()},
                                s.Region.IsEmpty() ? nullptr : &s.Region, s.Marks, Dimmed, size.width(),
                                size.height(), painted.bits(), painted.bytesPerLine(), &shown);
            return painted;
        });
    } else if (viewer_->ShowsInstead()) {
        viewer_->SetShownInstead(nullptr);
    }
    QStringList texts;
    if (!region.IsEmpty())
        texts << RegionText(region);
    if (anyMarked)
        texts << MarkedText(s.MarkedCells.total, s.GridCounts.total);
    text_ = texts.join(QStringLiteral("   "));
    viewer_->SetCaption(text_);
    ShowStatus();
}

// The status bar keeps what room the other fields leave: the text is cut
// with an ellipsis there, and stands whole on the photo and in the tip.
void PhotoExplorer::ShowStatus() {
    status_->setText(status_->fontMetrics().elidedText(text_, Qt::ElideRight, status_->width()));
    status_->setToolTip(text_);
}

QString PhotoExplorer::Text() const { return text_; }

bool PhotoExplorer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == status_ && event->type() == QEvent::Resize)
        ShowStatus();
    return false;
}
