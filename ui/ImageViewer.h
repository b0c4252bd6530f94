#pragma once
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "ImageFitMapper.h"

// Shows the photo fitted into the whole control, aspect ratio kept and centred,
// in exactly the rectangle that ImageFitMapper computes, so that a point of the
// control and the pixel drawn under it always agree.
class ImageViewer : public QWidget {
    Q_OBJECT
public:
    explicit ImageViewer(QWidget* parent = nullptr);

    // The photo as loaded: 32-bit ARGB, full size.
    const QImage& Bitmap() const { return bitmap_; }
    void SetBitmap(QImage bitmap);
    // Fits the photo to the control's present size.
    void BestFit();
    QRect FittedRect() const;

signals:
    void MouseMoved(Qt::KeyboardModifiers modifiers, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void RenderSmooth();

    QImage bitmap_;
    QPixmap fitted_;  // the photo scaled smoothly to FittedRect()
    QTimer smoothTimer_;
};
