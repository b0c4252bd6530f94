/*
 * Draws one scope of the studied photo at a time and turns drags on it into marks on the photo.
 * The study's signals lead to Refresh, which fetches the scope sets into a_ and b_; Redraw makes
 * picture_ from them and repaints the view. The view holds no scope data: it asks for picture,
 * marks and orientation through callbacks at each paint, and hands a finished drag back in picture
 * coordinates. Fit is the one mapping between picture and widget, shared by painting, dragging and
 * ViewPoint.
 */
#include "ScopesWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ColourMath.h"
#include "PhotoLoader.h"
#include "ProgramContext.h"
#include "ScopePicture.h"
#include "StatusTexts.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/SaveChoice.h"

namespace {

// Where the picture is drawn in a widget: as large as fits, centred.
struct Fit {
    // An empty picture keeps these defaults, so mapping stays the identity and nothing divides by
    // zero.
    double factor = 1;
    QPointF offset;
    Fit(QSize picture, QSize widget) {
        if (picture.isEmpty())
            return;
        // The smaller ratio wins, so the whole picture fits. A 256x256 picture in a 612x512 widget
        // gets min(2.39, 2) = 2, and the offset below becomes (50, 0).
        factor = std::min(double(widget.width()) / picture.width(), double(widget.height()) / picture.height());
        offset = QPointF((widget.width() - picture.width() * factor) / 2, (widget.height() - picture.height() * factor) / 2);
    }
    QPointF ToView(QPointF p) const { return offset + p * factor; }
    // Not clamped: a point in the margin around the picture gives coordinates below zero or beyond
    // its size.
    QPointF ToPicture(QPointF p) const { return (p - offset) / factor; }
};

// The picture, the pointer's marks over it and the rectangle being dragged.
class ScopeView : public QWidget {
public:
    // All four callbacks must be set before the view is painted or dragged on, since calling an
    // empty std::function throws. The picture comes by reference, so its owner must keep it alive
    // through the paint.
    std::function<const QImage&()> picture;
    std::function<std::vector<QPointF>()> marks;
    std::function<bool()> vertical;  // marks as lines across the height (histogram)
    std::function<void(const QRectF&, bool)> dragged;

    explicit ScopeView(QWidget* parent) : QWidget(parent) {
        setMinimumSize(256, 200);
        setCursor(Qt::CrossCursor);
    }
    // Worked out anew on each call, so a resize or a new picture needs no bookkeeping.
    Fit Placement() const { return Fit(picture().size(), size()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(20, 20, 20));
        const QImage& shown = picture();
        if (shown.isNull())
            return;
        const Fit fit = Placement();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(fit.offset, QSizeF(shown.size()) * fit.factor), shown);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 230, 0), 1.5));
        painter.setBrush(Qt::NoBrush);
        for (const QPointF& p : marks()) {
            const QPointF at = fit.ToView(p);
            // In this mode a mark's height is ignored; its x alone places a line over the
            // picture's full height, not the widget's.
            if (vertical()) {
                painter.drawLine(QPointF(at.x(), fit.offset.y()), QPointF(at.x(), fit.offset.y() + shown.height() * fit.factor));
                continue;
            }
            painter.drawEllipse(at, 6, 6);
            painter.drawLine(at - QPointF(10, 0), at - QPointF(3, 0));
            painter.drawLine(at + QPointF(3, 0), at + QPointF(10, 0));
        }
        if (dragging_) {
            painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::DashLine));
            painter.drawRect(QRectF(from_, to_).normalized());
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        dragging_ = true;
        // Both corners start at the press, so a release without movement gives an empty rectangle,
        // not one reaching back to the previous drag.
        from_ = to_ = event->position();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_)
            return;
        to_ = event->position();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!dragging_ || event->button() != Qt::LeftButton)
            return;
        // Cleared before the callback runs, so a repaint made from within it no longer draws the
        // dashed rectangle.
        dragging_ = false;
        to_ = event->position();
        update();
        const Fit fit = Placement();
        // Normalized, so a drag in any direction gives a positive size. Multiplying by the factor
        // below measures it in view pixels: at factor 2, a rectangle 1 by 1 in the picture is 2 by
        // 2 on screen and counts as a click, while 2 by 0 is 4 wide and counts as a drag.
        const QRectF r = QRectF(fit.ToPicture(from_), fit.ToPicture(to_)).normalized();
        // A click is not a rectangle.
        if (r.width() * fit.factor >= 3 || r.height() * fit.factor >= 3)
            dragged(r, event->modifiers() & Qt::ShiftModifier);
    }

private:
    bool dragging_ = false;
    QPointF from_, to_;
};

}  // namespace

// The order matters: the chooser is filled before its signal is connected, because adding the
// first item changes the current index and would call Redraw while view_ is still unset.
ScopesWindow::ScopesWindow(ProgramContext& app, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), chooser_(new QComboBox(this)),
      logarithmic_(new QCheckBox(QStringLiteral("Logarithmic"), this)), status_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Scopes"));
    resize(620, 600);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    menu_ = bar->addMenu(QStringLiteral("Scope"));
    connect(menu_->addAction(QStringLiteral("Save as PNG...")), &QAction::triggered, this,
            [this] { RunGuarded(app_.dialogs, this, [this] { Save(); }); });
    layout->setMenuBar(bar);
    auto* top = new QHBoxLayout;
    // Each item carries its kind as data, which Kind reads back, so the order here is free to
    // change.
    for (const ScopeKind kind : {ScopeKind::Vectorscope, ScopeKind::YCbCr, ScopeKind::Waveform, ScopeKind::Lightness,
                                 ScopeKind::Parade, ScopeKind::Overlay, ScopeKind::Histogram, ScopeKind::Chromaticity})
        chooser_->addItem(QString::fromLatin1(InfoOf(kind).title), int(kind));
    top->addWidget(chooser_);
    top->addWidget(logarithmic_);
    top->addStretch(1);
    layout->addLayout(top);
    auto* view = new ScopeView(this);
    view_ = view;
    // The written return type is needed: without it the lambda would return a copy, and the
    // reference the view receives would dangle.
    view->picture = [this]() -> const QImage& { return picture_; };
    view->vertical = [this] { return Kind() == ScopeKind::Histogram; };
    view->dragged = [this](const QRectF& r, bool shift) { RunGuarded(app_.dialogs, this, [&] { Dragged(r, shift); }); };
    // Runs at each paint, so a moved pointer needs no new picture. A pixel of B gives no mark
    // until B's scopes are held.
    view->marks = [this] {
        std::vector<QPointF> points;
        const Study& study = app_.study;
        const std::optional<PointedPixel>& pointed = study.Pointed();
        if (!pointed || picture_.isNull() || !a_ || (pointed->side == Side::B && !b_))
            return points;
        const StudiedPhoto& photo = study.Photo(pointed->side);
        // Keeps the low 24 bits, so whatever the top byte holds does not reach the lookups.
        const std::uint32_t colour = pointed->colour & 0xFFFFFFu;
        double xyz[3];
        colourmath::XyzOfColours(photo.Colours().get(), &colour, 1, xyz);
        // Only a pixel the scopes counted (of the region) shows, in its column.
        const PhotoRegion r = photo.Region.IsEmpty() ? PhotoRegion{0, 0, photo.Pixels.width(), photo.Pixels.height()} : photo.Region;
        // The right and bottom edges are exclusive: with X 100 and Width 50, columns 100 to 149
        // count.
        const bool counted = pointed->x >= r.X && pointed->y >= r.Y && pointed->x < r.X + r.Width && pointed->y < r.Y + r.Height;
        if (!counted)
            return points;
        // A's column count and oklab setting serve a pixel of B too, as the picture is laid out by
        // A. The column is measured from the region's left edge.
        return PointsOf(Kind(), FrameOf(Kind(), a_->columns), KeysOf(colour, xyz, a_->oklab), colour,
                        ColumnOf(pointed->x - r.X, r.Width, a_->columns));
    };
    layout->addWidget(view, 1);
    status_->setText(QStringLiteral("Drag a rectangle to mark its pixels; Shift adds them to the marks."));
    layout->addWidget(status_);
    // Matches the first item, which is not the histogram; later changes of the chooser keep it in
    // step.
    logarithmic_->setEnabled(false);
    connect(chooser_, &QComboBox::currentIndexChanged, this, [this] {
        logarithmic_->setEnabled(Kind() == ScopeKind::Histogram);
        RunGuarded(app_.dialogs, this, [this] { Redraw(); });
    });
    connect(logarithmic_, &QCheckBox::toggled, this, [this] { RunGuarded(app_.dialogs, this, [this] { Redraw(); }); });
    Study* study = &app_.study;
    for (auto signal : {&Study::Rebuilt, &Study::ComparisonChanged})
        connect(study, signal, this, [this] { RunGuarded(app_.dialogs, this, [this] { Refresh(); }); });
    connect(study, &Study::RegionChanged, this, [this] { RunGuarded(app_.dialogs, this, [this] { Refresh(); }); });
    // Repaints the view alone; picture_ stays as it is.
    connect(study, &Study::PointerMoved, view_, qOverload<>(&QWidget::update));
}

ScopesWindow::~ScopesWindow() = default;

ScopeKind ScopesWindow::Kind() const { return ScopeKind(chooser_->currentData().toInt()); }

QPointF ScopesWindow::ViewPoint(const QPointF& p) const {
    return Fit(picture_.size(), view_->size()).ToView(p);
}

// Refresh returns early while hidden, so changes missed meanwhile are caught up here.
void ScopesWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RunGuarded(app_.dialogs, this, [this] { Refresh(); });
}

void ScopesWindow::Refresh() {
    if (!isVisible())
        return;
    Study& study = app_.study;
    // Asked before the scopes are fetched, so the busy cursor appears only when they are out of
    // date. B is asked about only during a comparison.
    const bool stale = !study.ScopesAreCurrent(Side::A) || (study.Comparing() && !study.ScopesAreCurrent(Side::B));
    std::unique_ptr<BusyCursor> busy(stale ? new BusyCursor : nullptr);
    const auto a = study.Scopes(Side::A), b = study.Comparing() ? study.Scopes(Side::B) : nullptr;
    // A rebuild that changed nothing the scopes show (the resolution, say) draws nothing again.
    if (a == a_ && b == b_ && !picture_.isNull())
        return;
    // Holding the old sets until now also makes the pointer comparison above sound: a new set
    // cannot take the address of one still alive.
    a_ = a;
    b_ = b;
    Redraw();
}

QImage ScopesWindow::Draw(int scale) const {
    if (!a_)
        return QImage();
    ScopeLook look;
    look.kind = Kind();
    look.logarithmic = logarithmic_->isChecked();
    look.scale = scale;
    // Lives to the end of the function because DrawScope gets a pointer to it; without colours for
    // A that pointer is null.
    std::optional<scopeguides::Triangle> own;
    if (const auto colours = app_.study.A().Colours())
        own = scopeguides::TriangleOf(*colours);
    return DrawScope(look, *a_, b_.get(), own ? &*own : nullptr);
}

// Draws from the sets already held and fetches nothing, so changing the scope or the logarithmic
// box is enough to call it. Without a_ the picture is null, which leaves the view blank and makes
// Save decline.
void ScopesWindow::Redraw() {
    picture_ = Draw(1);
    const Study& study = app_.study;
    if (!a_)
        status_->setText(QStringLiteral("No photo yet."));
    else
        status_->setText((study.A().Region.IsEmpty() ? QStringLiteral("Of the photo")
                                                     : QStringLiteral("Of the ") + RegionText(study.A().Region).toLower()) +
                         (b_ ? QStringLiteral("; A white, B orange") : QString()) +
                         QStringLiteral(". Drag a rectangle to mark its pixels; Shift adds them."));
    // Drawn now: the next frame shows the new scope.
    view_->repaint();
}

void ScopesWindow::Dragged(const QRectF& rect, bool shift) {
    Study& study = app_.study;
    if (!a_ || !study.SceneReady())
        return;
    const BusyCursor busy;
    // One set of bits for both photos: the first one taken is copied, the next is merged by OR, so
    // words 0101 and 0011 give 0111. The merge relies on both sets having the same length.
    std::vector<std::uint64_t> bits;
    for (const Side side : {Side::A, Side::B}) {
        const StudiedPhoto& photo = study.Photo(side);
        if (!photo.Loaded() || (side == Side::B && !study.Comparing()))
            continue;
        // Both sides use A's columns and oklab, the layout in which the rectangle was drawn.
        const std::vector<std::uint64_t> in =
            ColoursWithin(Kind(), rect, photo.Picture(), photo.Colours().get(), a_->columns, a_->oklab);
        if (bits.empty())
            bits = in;
        else
            for (std::size_t i = 0; i < bits.size(); ++i)
                bits[i] |= in[i];
    }
    study.MarkColourSet(bits, shift);
}

void ScopesWindow::Save() {
    if (picture_.isNull()) {
        app_.dialogs.ShowMessage(this, QStringLiteral("There is no scope to save before a photo is shown."));
        return;
    }
    const QStringList filters = {QStringLiteral("PNG at the scope's size (*.png)"),
                                 QStringLiteral("PNG at twice the size (*.png)")};
    QString path = Suggested(app_, QStringLiteral("-%1.png").arg(QLatin1String(InfoOf(Kind()).id)));
    // Index into filters as chosen: 0 draws at scale 1, 1 at scale 2. The picture is drawn anew
    // from the held sets, not taken from the view.
    int filter = 0;
    if (!ChooseFile(app_, this, QStringLiteral("Save scope as PNG"), filters, QStringLiteral(".png"), path, filter))
        return;
    const BusyCursor busy;
    WritePngFile(Draw(filter == 1 ? 2 : 1), path);
}
