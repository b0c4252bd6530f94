#include "PhotoExplorer.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QLabel>

#include "ProgramContext.h"
#include "ImageViewer.h"
#include "Photo.h"
#include "StatusTexts.h"
#include "platform/BusyCursor.h"
#include "platform/Guard.h"

namespace {
// How far the pointer must travel before a press on the photo is a drag.
constexpr double DragTravel = 3.0;
// What the unmarked pixels become.
constexpr Argb Dimmed = 0xFF303030u;

}  // namespace

PhotoExplorer::PhotoExplorer(ProgramContext& app, ImageViewer* viewer, QLabel* status, Side side)
    : QObject(viewer), app_(app), viewer_(viewer), status_(status), side_(side) {
    auto guarded = [this](void (PhotoExplorer::*f)(double, double)) {
        return [this, f](double x, double y) { RunGuarded(app_.dialogs, viewer_, [&] { (this->*f)(x, y); }); };
    };
    connect(viewer, &ImageViewer::DragStarted, this, guarded(&PhotoExplorer::StartDrag));
    connect(viewer, &ImageViewer::Dragged, this, guarded(&PhotoExplorer::FollowDrag));
    connect(viewer, &ImageViewer::DragFinished, this, [this](double x, double y, Qt::KeyboardModifiers modifiers) {
        RunGuarded(app_.dialogs, viewer_, [&] { EndDrag(x, y, modifiers); });
    });
    status->installEventFilter(this);
    // Whatever changes the region, the marks or the photo, the picture follows.
    Study* study = &app_.study;
    auto show = [this] { RunGuarded(app_.dialogs, viewer_, [this] { Show(); }); };
    connect(study, &Study::MarksChanged, this, show);
    connect(study, &Study::GamutChanged, this, show);
    connect(study, &Study::RegionChanged, this, [this, show](Side side) {
        if (side == side_)
            show();
    });
    connect(study, &Study::PhotoOpened, this, show);
    connect(study, &Study::ComparisonChanged, this, show);
}

void PhotoExplorer::StartDrag(double x, double y) {
    dragging_ = app_.study.SceneReady();
    dragStart_ = QPointF(x, y);
    viewer_->PixelAt(x, y, startPixel_.rx(), startPixel_.ry());
}

// The band runs from the pixel the drag started on, wherever the view has put it since.
void PhotoExplorer::FollowDrag(double x, double y) {
    if (!dragging_)
        return;
    const QRectF start = viewer_->ViewRectOf(QRect(startPixel_, QSize(1, 1)));
    const QPointF from(x < start.center().x() ? start.right() : start.left(),
                       y < start.center().y() ? start.bottom() : start.top());
    viewer_->SetRubberBand(QRectF(from, QPointF(x, y)).normalized().toRect() & viewer_->FittedRect() &
                           viewer_->rect());
}

void PhotoExplorer::EndDrag(double x, double y, Qt::KeyboardModifiers modifiers) {
    if (!dragging_)
        return;
    dragging_ = false;
    viewer_->SetRubberBand(QRect());
    const QImage& photo = viewer_->Bitmap();
    const std::int32_t x0 = startPixel_.x(), y0 = startPixel_.y();
    const BusyCursor busy;
    if (std::abs(x - dragStart_.x()) < DragTravel && std::abs(y - dragStart_.y()) < DragTravel) {
        if (app_.study.SceneReady())
            app_.study.PixelClicked(side_, x0, y0, modifiers & Qt::ShiftModifier);
        return;
    }
    // The pixels under both ends and all between.
    std::int32_t x1, y1;
    viewer_->PixelAt(x, y, x1, y1);
    const PhotoRegion region = RegionBetween(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1,
                                             std::max(y0, y1) + 1, photo.width(), photo.height());
    if (!region.IsEmpty())
        app_.study.SetRegion(side_, region);
}

void PhotoExplorer::Show() {
    const StudiedPhoto& photo = app_.study.Photo(side_);
    const PhotoRegion& region = photo.Region;
    viewer_->SetOutline(region.IsEmpty() ? QRect() : QRect(region.X, region.Y, region.Width, region.Height));
    const bool anyMarked = !photo.Marks.Empty();
    const bool warned = app_.study.GamutWarning() && app_.study.Gamut();
    if ((anyMarked || warned) && !viewer_->Bitmap().isNull()) {
        // Painted at the size it is shown, whenever that changes, from the
        // photo, marks and gamut as they are then.
        viewer_->SetShownInstead([this](QSize size, QRect source) {
            const StudiedPhoto& photo = app_.study.Photo(side_);
            const BusyCursor busy;
            QImage painted(size, QImage::Format_ARGB32);
            const PixelView shown = ViewOf(viewer_->Shown());
            const auto verdict = app_.study.GamutWarning() ? app_.study.Verdict(side_) : nullptr;
            const OutsideWarning warning{verdict ? verdict->OutsideSet() : nullptr, app_.study.GamutWarningColour(),
                                         photo.Marks.Empty()};
            if (!painted.isNull())
                PaintMarkedView(ViewOf(viewer_->Bitmap()), {source.x(), source.y(), source.width(), source.height()},
                                photo.Region.IsEmpty() ? nullptr : &photo.Region, photo.Marks, Dimmed, size.width(),
                                size.height(), painted.bits(), painted.bytesPerLine(), &shown,
                                verdict ? &warning : nullptr);
            return painted;
        });
    } else if (viewer_->ShowsInstead()) {
        viewer_->SetShownInstead(nullptr);
    }
    lines_.clear();
    if (!region.IsEmpty())
        lines_ << RegionText(region);
    if (anyMarked)
        lines_ << MarkedText(photo.Marked.total, photo.Counts.total);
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
