#include "PhotoExplorer.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QLabel>

#include "AppContext.h"
#include "ImageViewer.h"
#include "PhotoLoader.h"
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
    : QObject(viewer), app_(app), viewer_(viewer), status_(status) {
    auto guarded = [this](void (PhotoExplorer::*f)(double, double)) {
        return [this, f](double x, double y) { RunGuarded(app_.dialogs, viewer_, [&] { (this->*f)(x, y); }); };
    };
    connect(viewer, &ImageViewer::DragStarted, this, guarded(&PhotoExplorer::DragStarted));
    connect(viewer, &ImageViewer::Dragged, this, guarded(&PhotoExplorer::Dragged));
    connect(viewer, &ImageViewer::DragFinished, this, guarded(&PhotoExplorer::DragFinished));
    status->installEventFilter(this);
}

void PhotoExplorer::DragStarted(double x, double y) {
    dragging_ = app_.State.SceneReady;
    dragStart_ = QPointF(x, y);
}

void PhotoExplorer::Dragged(double x, double y) {
    if (!dragging_)
        return;
    viewer_->SetRubberBand(QRectF(dragStart_, QPointF(x, y)).normalized().toRect() & viewer_->FittedRect());
}

void PhotoExplorer::DragFinished(double x, double y) {
    if (!dragging_)
        return;
    dragging_ = false;
    viewer_->SetRubberBand(QRect());
    if (std::abs(x - dragStart_.x()) < DragTravel && std::abs(y - dragStart_.y()) < DragTravel)
        return;  // a click, not a drag
    // The pixels under both corners, by the mapping of the readout, and all between.
    const QImage& photo = viewer_->Bitmap();
    ImageFitMapper& fit = *app_.State.ImageFit;
    fit.SetImageSize(photo.width(), photo.height());
    fit.FitInto(viewer_->width(), viewer_->height());
    std::int32_t x0, y0, x1, y1;
    fit.ViewToImage(std::int32_t(dragStart_.x()), std::int32_t(dragStart_.y()), x0, y0);
    fit.ViewToImage(std::int32_t(x), std::int32_t(y), x1, y1);
    const PhotoRegion region = RegionBetween(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1,
                                             std::max(y0, y1) + 1, photo.width(), photo.height());
    if (region.IsEmpty())
        return;
    app_.State.Region = region;
    app_.Form4->Action1Execute();
    Show();
}

void PhotoExplorer::ShapeClicked(std::int32_t cell, bool shift) {
    AppState& s = app_.State;
    if (!s.SceneReady)
        return;
    if (cell < 0) {
        if (shift)
            return;
        ClearMarks();
        return;
    }
    if (s.Marks.size() != std::size_t(s.Grid.CellCount))
        s.Marks.assign(std::size_t(s.Grid.CellCount), 0);
    if (!shift)
        std::fill(s.Marks.begin(), s.Marks.end(), 0);
    if (std::size_t(cell) < s.Marks.size())
        s.Marks[cell] = shift ? !s.Marks[cell] : 1;
    Show();
}

void PhotoExplorer::ClearMarks() {
    app_.State.Marks.clear();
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
    s.Marks.clear();
    loadedPath_ = path;
}

void PhotoExplorer::SceneRebuilt() { ClearMarks(); }

void PhotoExplorer::Show() {
    const AppState& s = app_.State;
    const PhotoRegion& region = s.Region;
    viewer_->SetOutline(region.IsEmpty() ? QRect() : QRect(region.X, region.Y, region.Width, region.Height));
    const bool anyMarked = std::find(s.Marks.begin(), s.Marks.end(), 1) != s.Marks.end();
    if (anyMarked && !viewer_->Bitmap().isNull()) {
        // The grid counted the region's pixels: its counts are the marked pixels'.
        marked_ = MarkedPixels(s.Marks, s.GridCounts.perCell);
        // Painted at the size it is shown, whenever that changes, from the photo and marks as they are now.
        viewer_->SetShownInstead([this, marks = s.Marks, region](QSize size) {
            const BusyCursor busy;
            QImage painted(size, QImage::Format_ARGB32);
            const ColorGrid& grid = app_.State.Grid;
            const auto lookup = CellLookup::For(grid.Space, grid.Resolution, grid.Colours);
            const PixelView shown = ViewOf(viewer_->Shown());
            if (!painted.isNull())
                PaintMarkedView(ViewOf(viewer_->Bitmap()), region.IsEmpty() ? nullptr : &region, marks, grid.Resolution,
                                Dimmed, size.width(), size.height(), painted.bits(), painted.bytesPerLine(),
                                lookup ? lookup->Table() : nullptr, &shown);
            return painted;
        });
    } else if (viewer_->ShowsInstead()) {
        viewer_->SetShownInstead(nullptr);
    }
    QStringList texts;
    if (!region.IsEmpty())
        texts << RegionText(region);
    if (anyMarked)
        texts << MarkedText(marked_, s.GridCounts.total);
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
