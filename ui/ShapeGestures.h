#pragma once
#include <cstdint>

#include <QObject>
#include <QPointF>

struct ProgramContext;
class QLabel;
class SceneModel;
class Viewport3D;

// What the pointer says to the 3D view besides turning and zooming it: the
// shape under it is named in a box in the view's corner, and a click (a
// press and release with almost no travel) on a shape or on empty space is
// passed on. Watches the view's events before its own handlers run, so the
// press still pauses and squares the view as before.
class ShapeGestures : public QObject {
    Q_OBJECT
public:
    ShapeGestures(ProgramContext& app, Viewport3D* view, const SceneModel& scene);

    // Names the shape under the pointer again, after the scene moved under it.
    void Refresh();
    // The text naming the shape under the pointer; empty over no shape.
    QString InfoText() const;

signals:
    // cell: the clicked shape's cell, or -1 for empty space.
    void Clicked(std::int32_t cell, bool shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int32_t CellAt(QPointF point) const;

    ProgramContext& app_;
    Viewport3D* view_;
    const SceneModel& scene_;
    QLabel* info_;
    QPointF pointer_;
    bool pointerInside_ = false;
    QPointF pressedAt_;
    std::int32_t pressedCell_ = -1;
    bool pressed_ = false;
};
