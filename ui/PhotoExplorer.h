#pragma once
#include <cstdint>

#include <QObject>
#include <QPointF>
#include <QString>

struct AppContext;
class ImageViewer;
class QLabel;
class QSize;

// The main window's side of asking the distribution questions: a rectangle
// dragged on the photo becomes the region whose colours the 3D view counts,
// and the cells clicked in the 3D view show their pixels in the photo, every
// other pixel dimmed. The region and the marks live in the program's state.
class PhotoExplorer : public QObject {
    Q_OBJECT
public:
    PhotoExplorer(AppContext& app, ImageViewer* viewer, QLabel* status);

    // A click in the 3D view on a cell's shape, or on empty space (-1); with
    // Shift the cell is added or taken away.
    void ShapeClicked(std::int32_t cell, bool shift);
    // View > Whole photo (Esc): the region goes, or the marks when there is none.
    void WholePhoto();
    // Before the photo at path, of that size, is counted: the region stays
    // for the same photo while it fits, and goes for another. A photo that
    // fails to load comes to nothing here: the old one stays, and with it
    // its region, marks and their texts.
    void PhotoLoading(const QString& path, const QSize& size);
    // After every rebuild: the marks were for the scene that is gone.
    void SceneRebuilt();
    // The region and the marks in words: "Region W x H at X,Y   Marked: ...".
    QString Text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DragStarted(double x, double y);
    void Dragged(double x, double y);
    void DragFinished(double x, double y);
    void ClearMarks();
    // Shows the region's outline, the marked pixels and the status text.
    void Show();
    void ShowStatus();

    AppContext& app_;
    ImageViewer* viewer_;
    QLabel* status_;
    QString loadedPath_;
    QPointF dragStart_;
    bool dragging_ = false;
    std::uint64_t marked_ = 0;
    QString text_;
};
