#pragma once
#include <functional>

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

    // The photo as loaded: 32-bit ARGB, full size, the file's own values.
    const QImage& Bitmap() const { return bitmap_; }
    // Its pixels as they are drawn: the same, or brought into sRGB from the
    // photo's colour profile.
    const QImage& Shown() const { return shown_.isNull() ? bitmap_ : shown_; }
    void SetBitmap(QImage bitmap, QImage shown = QImage());
    // Fits the photo to the control's present size.
    void BestFit();
    QRect FittedRect() const;

    // Paints what is shown in the photo's place (its marked pixels) at the
    // size asked for; none shows the photo again.
    using Painter = std::function<QImage(QSize)>;
    void SetShownInstead(Painter painter);
    bool ShowsInstead() const { return bool(instead_); }
    // The outline of a rectangle of photo pixels; an empty one shows none.
    void SetOutline(const QRect& photoPixels);
    // The rectangle being dragged out, in the control's coordinates; empty: none.
    void SetRubberBand(const QRect& viewRect);
    // A line of text on the photo's top left corner; empty: none.
    void SetCaption(const QString& text);
    const QString& Caption() const { return caption_; }
    // Where a rectangle of photo pixels is drawn in the control.
    QRectF ViewRectOf(const QRect& photoPixels) const;

signals:
    void MouseMoved(Qt::KeyboardModifiers modifiers, double x, double y);
    // A drag with the left button: its start, each move, its end.
    void DragStarted(double x, double y);
    void Dragged(double x, double y);
    void DragFinished(double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RenderSmooth();
    QImage Fitted(QSize size) const;

    QImage bitmap_;
    QImage shown_;
    Painter instead_;
    QPixmap fitted_;  // the picture shown, scaled smoothly to FittedRect()
    QTimer smoothTimer_;
    QRect outline_;
    QRect rubberBand_;
    QString caption_;
    bool dragging_ = false;
};
