#include "ImageViewer.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QSignalBlocker>

#include "PhotoLoader.h"
#include "PhotoMarks.h"
#include "PictureScale.h"

ImageViewer::ImageViewer(QWidget* parent)
    : QWidget(parent), horizontal_(new QScrollBar(Qt::Horizontal, this)), vertical_(new QScrollBar(Qt::Vertical, this)) {
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    horizontal_->hide();
    vertical_->hide();
    // The scroll bars move the photo's corner.
    connect(horizontal_, &QScrollBar::valueChanged, this, [this](int v) {
        placement_.SetOrigin(-v, placement_.PhotoRect().y());
        Moved();
    });
    connect(vertical_, &QScrollBar::valueChanged, this, [this](int v) {
        placement_.SetOrigin(placement_.PhotoRect().x(), -v);
        Moved();
    });
    // While the window is being resized the cached picture is stretched; the
    // smooth rescale of a large photo waits until the size settles.
    smoothTimer_.setSingleShot(true);
    smoothTimer_.setInterval(150);
    connect(&smoothTimer_, &QTimer::timeout, this, [this] {
        picture_ = QPixmap();
        update();
    });
}

void ImageViewer::SetBitmap(QImage bitmap, QImage shown) {
    bitmap_ = std::move(bitmap);
    // The same image needs no second reference.
    shown_ = shown.constBits() == bitmap_.constBits() ? QImage() : std::move(shown);
    instead_ = nullptr;
    picture_ = QPixmap();
    placement_.Fit();
    Place();
    update();
    emit PlacementChanged();
}

void ImageViewer::SetShownInstead(Painter painter) {
    instead_ = std::move(painter);
    picture_ = QPixmap();
    update();
}

void ImageViewer::SetOutline(const QRect& photoPixels) {
    if (photoPixels == outline_)
        return;
    outline_ = photoPixels;
    update();
}

void ImageViewer::SetCaption(const QString& text) {
    if (text == caption_)
        return;
    caption_ = text;
    update();
}

void ImageViewer::SetRubberBand(const QRect& viewRect) {
    rubberBand_ = viewRect;
    update();
}

QRectF ImageViewer::ViewRectOf(const QRect& photoPixels) const { return placement_.ViewRectOf(photoPixels); }

QRect ImageViewer::FittedRect() const {
    if (bitmap_.isNull() || width() <= 0 || height() <= 0)
        return QRect();
    return placement_.PhotoRect().toAlignedRect();
}

void ImageViewer::PixelAt(double x, double y, std::int32_t& px, std::int32_t& py) const {
    placement_.PixelAt(x, y, px, py);
}

void ImageViewer::BestFit() {
    const bool wasFitted = placement_.Fitted();
    const double zoomBefore = placement_.Zoom();
    placement_.Fit();
    Place();
    if (wasFitted && !picture_.isNull())
        smoothTimer_.start();
    else
        picture_ = QPixmap();
    update();
    // A new size fits the photo at a new zoom, which the status bar tells.
    if (!wasFitted || placement_.Zoom() != zoomBefore)
        emit PlacementChanged();
}

void ImageViewer::ZoomIn() {
    placement_.ZoomInAt(width() / 2.0, height() / 2.0);
    Moved();
}

void ImageViewer::ZoomOut() {
    placement_.ZoomOutAt(width() / 2.0, height() / 2.0);
    Moved();
}

void ImageViewer::ActualPixels() {
    placement_.ZoomAt(1.0, width() / 2.0, height() / 2.0);
    Moved();
}

void ImageViewer::Place() {
    // The scroll bars take their room from the view: the last row and column
    // stay in reach. One bar can make the other needed.
    const int thickness = horizontal_->sizeHint().height();
    const double zoom = placement_.Zoom();
    const bool zoomed = !placement_.Fitted();
    bool wide = false, tall = false;
    for (int pass = 0; pass < 2; ++pass) {
        wide = zoomed && bitmap_.width() * zoom > width() - (tall ? thickness : 0);
        tall = zoomed && bitmap_.height() * zoom > height() - (wide ? thickness : 0);
    }
    const int viewWidth = width() - (tall ? thickness : 0), viewHeight = height() - (wide ? thickness : 0);
    placement_.SetSizes(bitmap_.width(), bitmap_.height(), viewWidth, viewHeight);
    const QRectF r = placement_.PhotoRect();
    const QSignalBlocker quietH(horizontal_), quietV(vertical_);
    horizontal_->setVisible(wide);
    vertical_->setVisible(tall);
    if (wide) {
        horizontal_->setGeometry(0, height() - thickness, viewWidth, thickness);
        horizontal_->setRange(0, int(std::ceil(r.width() - viewWidth)));
        horizontal_->setPageStep(viewWidth);
        horizontal_->setValue(int(std::lround(-r.x())));
    }
    if (tall) {
        vertical_->setGeometry(width() - thickness, 0, thickness, viewHeight);
        vertical_->setRange(0, int(std::ceil(r.height() - viewHeight)));
        vertical_->setPageStep(viewHeight);
        vertical_->setValue(int(std::lround(-r.y())));
    }
}

void ImageViewer::Moved() {
    Place();
    update();
    emit PlacementChanged();
}

// The photo's pixels of source at size: pixel for pixel, averaged down on
// both cores, or Qt's smooth scaling for the rest.
QImage ImageViewer::Rendered(QSize size, QRect source) const {
    if (instead_)
        return instead_(size, source);
    const QImage& shown = Shown();
    if (size == source.size())
        return shown.copy(source);
    if (size.width() < source.width() && size.height() < source.height()) {
        QImage small(size, QImage::Format_ARGB32);
        const PixelView part = RegionView(ViewOf(shown), {source.x(), source.y(), source.width(), source.height()});
        if (!small.isNull() && ScalePicture(part, size.width(), size.height(), small.bits(), small.bytesPerLine()))
            return small;
    }
    return shown.copy(source).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// From 1:1 up each view pixel shows the photo pixel the placement maps it
// to, the very mapping of the pointer; Qt's own scaling would pick its
// neighbour now and then at zooms such as 140% or 150%.
QImage ImageViewer::Squares(const QRect& target) const {
    std::vector<std::int32_t> columns(std::size_t(target.width())), rows(std::size_t(target.height()));
    for (int i = 0; i < target.width(); ++i)
        columns[std::size_t(i)] = std::clamp(placement_.ColumnAt(target.x() + i), 0, bitmap_.width() - 1);
    for (int i = 0; i < target.height(); ++i)
        rows[std::size_t(i)] = std::clamp(placement_.RowAt(target.y() + i), 0, bitmap_.height() - 1);
    const QRect source(QPoint(columns.front(), rows.front()), QPoint(columns.back(), rows.back()));
    const QImage pixels = instead_ ? instead_(source.size(), source) : QImage();
    const QImage& from = instead_ ? pixels : Shown();
    const QPoint corner = instead_ ? source.topLeft() : QPoint(0, 0);
    QImage picture(target.size(), QImage::Format_ARGB32);
    if (picture.isNull() || from.isNull())
        return QImage();
    for (int y = 0; y < target.height(); ++y) {
        const auto* in = reinterpret_cast<const Argb*>(from.constScanLine(rows[std::size_t(y)] - corner.y()));
        auto* out = reinterpret_cast<Argb*>(picture.scanLine(y));
        for (int x = 0; x < target.width(); ++x)
            out[x] = in[columns[std::size_t(x)] - corner.x()];
    }
    return picture;
}

void ImageViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (bitmap_.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRect whole(0, 0, bitmap_.width(), bitmap_.height());
    const bool fitted = placement_.Fitted();
    const bool squares = placement_.Zoom() >= 1;
    // Below 1:1 the whole photo is scaled once a zoom, so that panning only
    // moves it (unless that picture would be huge); from 1:1 up the view
    // pixels that show the photo are drawn from the placement's mapping.
    const QRectF photoRect = placement_.PhotoRect();
    const bool scaledWhole =
        !squares && (fitted || photoRect.width() * photoRect.height() <= MaxScaledPixels);
    const QRect source = squares ? placement_.ViewOfPhoto() : scaledWhole ? whole : placement_.VisiblePixels();
    if (source.isEmpty())
        return;
    const QRectF target = squares ? QRectF(source) : fitted ? QRectF(FittedRect()) : placement_.ViewRectOf(source);
    const QSize size = squares ? source.size() : target.size().toSize().expandedTo(QSize(1, 1));
    // Squares depend on where the photo lies too, not only on what is shown.
    const QRectF placed = squares ? photoRect : QRectF();
    const bool stretching = fitted && !squares && smoothTimer_.isActive() && !picture_.isNull() &&
                            pictureSource_ == source;
    if (!stretching &&
        (picture_.isNull() || pictureSource_ != source || picture_.size() != size || picturePlaced_ != placed)) {
        picture_ = QPixmap::fromImage(squares ? Squares(source) : Rendered(size, source));
        pictureSource_ = source;
        picturePlaced_ = placed;
    }
    // Nothing of the photo under the scroll bars.
    p.save();
    p.setClipRect(QRect(0, 0, vertical_->isVisible() ? vertical_->x() : width(),
                        horizontal_->isVisible() ? horizontal_->y() : height()));
    p.drawPixmap(target, picture_, QRectF(picture_.rect()));
    p.restore();
    // Outlines in black and white, seen on any photo.
    auto outline = [&p](const QRectF& rect) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    };
    if (!outline_.isEmpty())
        outline(ViewRectOf(outline_));
    if (!rubberBand_.isEmpty())
        outline(QRectF(rubberBand_));
    if (!caption_.isEmpty()) {
        const QRect text = p.fontMetrics().boundingRect(caption_).adjusted(-6, -3, 6, 3);
        // On the photo's corner, or the view's where the photo reaches past it.
        const QPoint photoCorner = target.toAlignedRect().topLeft();
        const QPoint corner(std::max(photoCorner.x(), 0), std::max(photoCorner.y(), 0));
        const QRect box = text.translated(corner + QPoint(6, 6) - text.topLeft());
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.setBrush(QColor(255, 255, 255, 225));
        p.drawRect(box);
        p.setPen(Qt::black);
        p.drawText(box, Qt::AlignCenter, caption_);
    }
}

void ImageViewer::resizeEvent(QResizeEvent*) {
    if (placement_.Fitted())
        BestFit();
    else
        Moved();
}

void ImageViewer::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit MouseLeft();
}

void ImageViewer::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (panning_) {
        placement_.PanBy(pos.x() - panFrom_.x(), pos.y() - panFrom_.y());
        panFrom_ = pos;
        Moved();
    }
    emit MouseMoved(event->modifiers(), pos.x(), pos.y());
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        emit Dragged(pos.x(), pos.y());
}

// One gesture at a time: a pan or a drag, each ended by its own button.
void ImageViewer::mousePressEvent(QMouseEvent* event) {
    if (panning_ || dragging_)
        return;
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && spaceHeld_)) {
        panning_ = true;
        panButton_ = event->button();
        panFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    emit DragStarted(event->position().x(), event->position().y());
}

void ImageViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (panning_) {
        if (event->button() != panButton_)
            return;
        panning_ = false;
        setCursor(spaceHeld_ ? Qt::OpenHandCursor : Qt::CrossCursor);
        return;
    }
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    emit DragFinished(event->position().x(), event->position().y(), event->modifiers());
}

void ImageViewer::wheelEvent(QWheelEvent* event) {
    const QPointF at = event->position();
    if (bitmap_.isNull() || dragging_)  // a region is being dragged out in the view as it is
        return;
    // A touchpad sends small parts of a notch: a step once they make one.
    wheelTurn_ += event->angleDelta().y();
    const int steps = wheelTurn_ / 120;
    wheelTurn_ -= steps * 120;
    event->accept();
    if (steps == 0)
        return;
    for (int i = 0; i < std::abs(steps); ++i)
        steps > 0 ? placement_.ZoomInAt(at.x(), at.y()) : placement_.ZoomOutAt(at.x(), at.y());
    Moved();
}

void ImageViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = true;
        setCursor(Qt::OpenHandCursor);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImageViewer::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = false;
        if (!panning_)
            setCursor(Qt::CrossCursor);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

// Space held over the photo pans: the keys go to the photo while the pointer is on it.
void ImageViewer::enterEvent(QEnterEvent* event) {
    if (window()->isActiveWindow())
        setFocus(Qt::MouseFocusReason);
    QWidget::enterEvent(event);
}

// Space let go elsewhere never comes back here as a release.
void ImageViewer::focusOutEvent(QFocusEvent* event) {
    spaceHeld_ = false;
    if (!panning_)
        setCursor(Qt::CrossCursor);
    QWidget::focusOutEvent(event);
}
