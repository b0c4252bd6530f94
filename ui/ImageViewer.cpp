#include "ImageViewer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include "PhotoLoader.h"
#include "PictureScale.h"

ImageViewer::ImageViewer(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // While the window is being resized the cached picture is stretched; the
    // smooth rescale of a large photo waits until the size settles.
    smoothTimer_.setSingleShot(true);
    smoothTimer_.setInterval(150);
    connect(&smoothTimer_, &QTimer::timeout, this, [this] {
        RenderSmooth();
        update();
    });
}

void ImageViewer::SetBitmap(QImage bitmap, QImage shown) {
    bitmap_ = std::move(bitmap);
    // The same image needs no second reference.
    shown_ = shown.constBits() == bitmap_.constBits() ? QImage() : std::move(shown);
    instead_ = nullptr;
    fitted_ = QPixmap();
    update();
}

void ImageViewer::SetShownInstead(Painter painter) {
    instead_ = std::move(painter);
    fitted_ = QPixmap();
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

QRectF ImageViewer::ViewRectOf(const QRect& photoPixels) const {
    const QRect r = FittedRect();
    if (r.isEmpty())
        return QRectF();
    const double sx = double(r.width()) / bitmap_.width(), sy = double(r.height()) / bitmap_.height();
    return QRectF(r.x() + photoPixels.x() * sx, r.y() + photoPixels.y() * sy, photoPixels.width() * sx,
                  photoPixels.height() * sy);
}

void ImageViewer::BestFit() {
    const QRect r = FittedRect();
    if (!fitted_.isNull() && fitted_.size() != r.size())
        smoothTimer_.start();
    update();
}

QRect ImageViewer::FittedRect() const {
    if (bitmap_.isNull() || width() <= 0 || height() <= 0)
        return QRect();
    ImageFitMapper fit;
    fit.SetImageSize(bitmap_.width(), bitmap_.height());
    fit.FitInto(width(), height());
    return QRect(fit.OffsetX, fit.OffsetY, fit.FitWidth, fit.FitHeight);
}

void ImageViewer::RenderSmooth() {
    const QRect r = FittedRect();
    if (r.isEmpty()) {
        fitted_ = QPixmap();
    } else if (!fitted_.isNull() && fitted_.size() == r.size()) {
        return;
    } else {
        fitted_ = QPixmap::fromImage(instead_ ? instead_(r.size()) : Fitted(r.size()));
    }
}

// A large photo made small on both cores by averaging; Qt's smooth scaling
// for the rest (a photo with transparency, or one made larger).
QImage ImageViewer::Fitted(QSize size) const {
    const QImage& shown = Shown();
    if (size.width() < shown.width() && size.height() < shown.height()) {
        QImage small(size, QImage::Format_ARGB32);
        if (!small.isNull() && ScalePicture(ViewOf(shown), size.width(), size.height(), small.bits(), small.bytesPerLine()))
            return small;
    }
    return shown.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ImageViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRect r = FittedRect();
    if (r.isEmpty())
        return;
    if (fitted_.isNull())
        RenderSmooth();
    p.drawPixmap(r, fitted_);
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
        const QRect box = text.translated(r.topLeft() + QPoint(6, 6) - text.topLeft());
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.setBrush(QColor(255, 255, 255, 225));
        p.drawRect(box);
        p.setPen(Qt::black);
        p.drawText(box, Qt::AlignCenter, caption_);
    }
}

void ImageViewer::resizeEvent(QResizeEvent*) { BestFit(); }

void ImageViewer::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    emit MouseMoved(event->modifiers(), pos.x(), pos.y());
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        emit Dragged(pos.x(), pos.y());
}

void ImageViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    emit DragStarted(event->position().x(), event->position().y());
}

void ImageViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    emit DragFinished(event->position().x(), event->position().y());
}
