/*
 * Turns the mouse events of a 3D view into a label that names the shape under the pointer and into
 * a Clicked signal. Moves, resizes and leaves end in Refresh, which picks the cell again from the
 * remembered pointer and rewrites or hides the label. A press picks its cell at once; the release
 * only checks the travel and passes that cell on.
 */
#include "ShapeGestures.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "ProgramContext.h"
#include "Picking.h"
#include "SceneBuild.h"
#include "SceneModel.h"
#include "StatusTexts.h"
#include "Viewport3D.h"

namespace {
// Travel, in pixels, up to which a press and release is a click and not a drag.
constexpr double ClickTravel = 4.0;
}  // namespace

ShapeGestures::ShapeGestures(ProgramContext& app, Viewport3D* view, const SceneModel& scene)
    : QObject(view), app_(app), view_(view), scene_(scene), info_(new QLabel(view)) {
    info_->setObjectName(QStringLiteral("ShapeInfo"));
    info_->setStyleSheet(QStringLiteral("QLabel { background: rgba(255, 255, 255, 225); color: black; "
                                        "border: 1px solid #808080; padding: 3px 6px; }"));
    info_->setAttribute(Qt::WA_TransparentForMouseEvents);
    info_->setWordWrap(true);
    info_->move(8, 8);
    info_->hide();
    // Without tracking, Qt sends moves only while a button is held, and the label would not follow
    // a hovering pointer.
    view->setMouseTracking(true);
    view->installEventFilter(this);
}

// Returns -1 both for a scene that is not ready and for a ray that hits nothing, so Refresh hides
// the label in either case.
std::int32_t ShapeGestures::CellAt(QPointF point) const {
    if (!app_.study.SceneReady())
        return -1;
    // The ray through the centre of the pixel under the pointer.
    const ShapePick pick = PickShape(scene_, point.x() + 0.5, point.y() + 0.5, view_->width(), view_->height());
    return pick.Shape == NoHandle ? -1 : scene_.ShapeAt(pick.Shape).Cell;
}

QString ShapeGestures::InfoText() const { return info_->isVisible() ? info_->text() : QString(); }

void ShapeGestures::Refresh() {
    const std::int32_t cell = pointerInside_ ? CellAt(pointer_) : -1;
    const Study& study = app_.study;
    const CellCounts& counts = study.GridCounts();
    if (cell < 0 || std::size_t(cell) >= counts.perCell.size()) {
        info_->hide();
        return;
    }
    const ColorGrid& grid = study.Grid();
    const CellCounts& other = study.B().Counts;
    if (study.Comparing() && std::size_t(cell) < other.perCell.size()) {
        // A cell only B holds is drawn in B's colour.
        const CellCounts& drawnBy = counts.perCell[cell] ? counts : other;
        info_->setText(ComparedCellText(grid.Space, cell, grid.Resolution, counts.perCell[cell], counts.total,
                                        other.perCell[cell], other.total,
                                        DrawnColor(grid.Space, cell, grid.Resolution, drawnBy)));
    } else {
        const Argb mean = std::size_t(cell) < counts.meanColor.size() ? counts.meanColor[cell] : 0;
        info_->setText(CellInfoText(grid.Space, cell, grid.Resolution, counts.perCell[cell], counts.total,
                                    DrawnColor(grid.Space, cell, grid.Resolution, counts), mean));
    }
    // This text is appended, so it has to come after both branches above, which replace the whole
    // text.
    const MarkedCounts& outside = study.OutsideCounts();
    if (study.Gamut() && std::size_t(cell) < outside.perCell.size())
        info_->setText(info_->text() + OutsideCellText(study.Gamut()->Name(), outside.perCell[cell]));
    // Whole inside the view at any size: broken into lines where it is narrow.
    info_->setMaximumWidth(std::max(40, view_->width() - 16));
    // Comes after the text and maximum width are set, since both decide the size. A view 300 wide
    // allows 284, leaving 8 pixels on each side; one 50 wide gives 34, raised to 40.
    info_->adjustSize();
    info_->show();
}

bool ShapeGestures::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        pointer_ = e->position();
        pointerInside_ = true;
        Refresh();
        break;
    }
    // The pick depends on the view's width and height, so a still pointer can be over another
    // shape after a resize.
    case QEvent::Resize:
        Refresh();
        break;
    case QEvent::Leave:
        pointerInside_ = false;
        Refresh();
        break;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Picked before the press turns the view, so the click means what was under the pointer.
        pressed_ = e->button() == Qt::LeftButton;
        pressedAt_ = e->position();
        pressedCell_ = pressed_ ? CellAt(pressedAt_) : -1;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (pressed_ && e->button() == Qt::LeftButton && app_.study.SceneReady()) {
            // Each axis is judged alone: a travel of (4, 4) is still a click, (5, 0) is a drag.
            const QPointF travel = e->position() - pressedAt_;
            if (std::abs(travel.x()) <= ClickTravel && std::abs(travel.y()) <= ClickTravel)
                emit Clicked(pressedCell_, e->modifiers() & Qt::ShiftModifier);
        }
        // Cleared on the release of whichever button, so a double click, whose second press
        // arrives as another event type, emits Clicked once.
        pressed_ = false;
        break;
    }
    default:
        break;
    }
    return false;
}
