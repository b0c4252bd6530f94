#pragma once
#include <functional>

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "PhotoPlacement.h"

class QScrollBar;

// Shows the photo fitted into the whole control, aspect ratio kept and
// centred, in exactly the rectangle that ImageFitMapper computes, or at a
// zoom: pixels as squares from 1:1 up, smoothly below, panned with the
// middle button or with the left one while Space is held, with scroll bars
// where the photo is larger than the view. A point of the control and the
// pixel drawn under it always agree.
class ImageViewer : public QWidget {
    Q_OBJECT
public:
    explicit ImageViewer(QWidget* parent = nullptr);

    // The photo as loaded: 32-bit ARGB, full size, the file's own values.
    const QImage& Bitmap() const { return bitmap_; }
    // Its pixels as they are drawn: the same, or brought into sRGB from the
    // photo's colour profile.
    const QImage& Shown() const { return shown_.isNull() ? bitmap_ : shown_; }
    // The colour pixel (x, y) is drawn in (alpha kept); it must be in the photo.
    std::uint32_t ShownPixel(std::int32_t x, std::int32_t y) const {
        return reinterpret_cast<const std::uint32_t*>(Shown().constScanLine(y))[x];
    }
    // A new photo, fitted.
    void SetBitmap(QImage bitmap, QImage shown = QImage());
    // Fits the photo to the control's present size.
    void BestFit();
    // Where the photo lies in the control, and the zoom.
    const PhotoPlacement& Placement() const { return placement_; }
    QRect FittedRect() const;
    // View > Zoom in, Zoom out, Actual pixels, Fit photo: about the view's middle.
    void ZoomIn();
    void ZoomOut();
    void ActualPixels();
    // The photo pixel under a point of the control (outside the photo too).
    void PixelAt(double x, double y, std::int32_t& px, std::int32_t& py) const;

    // Paints what is shown in the photo's place (its marked pixels): the
    // photo pixels of source scaled to size; none shows the photo again.
    using Painter = std::function<QImage(QSize size, QRect source)>;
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
    // The pointer left the viewer.
    void MouseLeft();
    // A drag with the left button: its start, each move, its end.
    void DragStarted(double x, double y);
    void Dragged(double x, double y);
    void DragFinished(double x, double y, Qt::KeyboardModifiers modifiers);
    // The zoom, or what of the photo is in view, changed.
    void PlacementChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The largest picture of the whole photo kept for panning below 1:1.
    static constexpr double MaxScaledPixels = 32e6;
    void Place();  // sizes, scroll bars, a new picture
    void Moved();  // after a zoom or a pan
    QImage Rendered(QSize size, QRect source) const;
    // The view pixels of target, each the photo pixel it maps to.
    QImage Squares(const QRect& target) const;

    QImage bitmap_;
    QImage shown_;
    Painter instead_;
    PhotoPlacement placement_;
    // The picture drawn, of the photo pixels source, and the size it was made at.
    QPixmap picture_;
    QRect pictureSource_;
    QRectF picturePlaced_;
    QTimer smoothTimer_;
    QScrollBar* horizontal_;
    QScrollBar* vertical_;
    QRect outline_;
    QRect rubberBand_;
    QString caption_;
    bool dragging_ = false;
    bool panning_ = false;
    Qt::MouseButton panButton_ = Qt::NoButton;
    bool spaceHeld_ = false;
    int wheelTurn_ = 0;  // eighths of a degree not yet zoomed by
    QPointF panFrom_;
};
