#pragma once
#include <cstdint>

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include "Study.h"

struct ProgramContext;
class ImageViewer;
class QLabel;

// A photo's viewer as a way into the study: a rectangle dragged on the
// photo becomes its region, a click on a pixel marks its cell's colours;
// the viewer shows the region's outline and the marked pixels (every other
// pixel dimmed), and a label and the photo's corner tell of them. One for
// photo A in the main window, one for B in the compared photo's window.
class PhotoExplorer : public QObject {
    Q_OBJECT
public:
    PhotoExplorer(ProgramContext& app, ImageViewer* viewer, QLabel* status, Side side);

    // The region and the marks in words: "Region W x H at X,Y   Marked: ...".
    QString Text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartDrag(double x, double y);
    void FollowDrag(double x, double y);
    void EndDrag(double x, double y, Qt::KeyboardModifiers modifiers);
    // Shows the region's outline, the marked pixels and the texts.
    void Show();
    void ShowStatus();

    ProgramContext& app_;
    ImageViewer* viewer_;
    QLabel* status_;
    Side side_;
    QPointF dragStart_;
    QPoint startPixel_;  // the photo pixel the drag started on
    bool dragging_ = false;
    QString text_;
    QStringList lines_;
};
