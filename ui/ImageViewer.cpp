#include "ImageViewer.h"

#include <QMouseEvent>
#include <QPainter>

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

void ImageViewer::SetBitmap(QImage bitmap) {
    bitmap_ = std::move(bitmap);
    fitted_ = QPixmap();
    update();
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
        fitted_ = QPixmap::fromImage(bitmap_.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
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
}

void ImageViewer::resizeEvent(QResizeEvent*) { BestFit(); }

void ImageViewer::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    emit MouseMoved(event->modifiers(), pos.x(), pos.y());
}
