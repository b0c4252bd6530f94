#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include "PixelView.h"

struct AppContext;
struct CellCounts;
class ColourMarks;
struct MarkedCounts;
struct PhotoRegion;
class CellLookup;
class ImageViewer;
class RealColours;
class QLabel;
class QSize;

// The main window's side of asking the distribution questions: a rectangle
// dragged on the photo becomes the region whose colours the 3D view counts,
// and the colours marked (by a click on a shape, on a pixel, or rows of the
// table of cells) show their pixels in the photo, every other pixel dimmed,
// and outlines about their cells' shapes. The region and the marks live in
// the program's state. While two photos are compared each has its own
// explorer and region; a mark is of colours, made in both.
class PhotoExplorer : public QObject {
    Q_OBJECT
public:
    // Where one photo's region, marks and counts are kept.
    struct Study {
        PhotoRegion* region;
        ColourMarks* marks;
        MarkedCounts* marked;
        const CellCounts* counts;
        // The real colours of the photo's numbers (null: sRGB's).
        std::function<std::shared_ptr<const RealColours>()> colours;
    };
    // The main window's photo, A.
    PhotoExplorer(AppContext& app, ImageViewer* viewer, QLabel* status);
    PhotoExplorer(AppContext& app, ImageViewer* viewer, QLabel* status, Study study);
    ~PhotoExplorer() override;

    // The other photo of a comparison (null: none): marks go to both, and
    // the 3D view outlines the cells of either's marked pixels.
    void SetPartner(PhotoExplorer* other);

    // A click in the 3D view on a cell's shape, or on empty space (-1); with
    // Shift the cell is added or taken away.
    void ShapeClicked(std::int32_t cell, bool shift);
    // A click on the photo's pixel (px, py): as a click on its cell's shape.
    void PixelClicked(std::int32_t px, std::int32_t py, bool shift);
    // The colours of the cells added join the marks, those of the cells
    // removed leave them (rows of the table of cells selected and let go).
    void ChangeCells(const std::vector<std::int32_t>& added, const std::vector<std::int32_t>& removed);
    // These colours marked, in place of the marks or (shift) beside them: a
    // swatch of the main colours.
    void MarkColours(const std::vector<Argb>& colours, bool shift);
    // No marks any more.
    void ClearMarks();
    // View > Whole photo (Esc): the region goes, or the marks when there is none.
    void WholePhoto();
    // Before the photo at path, of that size, is counted: the region stays
    // for the same photo while it fits, and goes for another, as the marks
    // do. A photo that fails to load comes to nothing here: the old one
    // stays, and with it its region, marks and their texts.
    void PhotoLoading(const QString& path, const QSize& size);
    // After every rebuild: the marks stay, counted in the new grid (in both
    // photos of a comparison).
    void SceneRebuilt();
    // The region and the marks in words: "Region W x H at X,Y   Marked: ...".
    QString Text() const;

signals:
    // A rebuild made a new grid (its marks follow).
    void GridRebuilt();
    // The marks, or the cells that hold them, changed.
    void MarksChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DragStarted(double x, double y);
    void Dragged(double x, double y);
    void DragFinished(double x, double y, Qt::KeyboardModifiers modifiers);
    void MarkCell(std::int32_t cell, bool shift);
    // This photo and its partner, if any.
    std::vector<PhotoExplorer*> Both();
    const std::uint32_t* LookupTable(std::shared_ptr<const CellLookup>& keep) const;
    void SetCells(const std::vector<std::int32_t>& added, const std::vector<std::int32_t>& removed, bool fresh);
    // Counts the marked colours' pixels in the grid.
    void Recount();
    // The same for marks made of these cells of the grid, added or taken away
    // (fresh: the only ones).
    void CountWholeCells(const std::vector<std::int32_t>& cells, bool on, bool fresh);
    // The 3D view's outlines about the cells that hold marked pixels (of
    // either photo), and the texts of both.
    void MarksMoved();
    // Shows the region's outline, the marked pixels and the status text.
    void Show();
    void ShowStatus();

    AppContext& app_;
    ImageViewer* viewer_;
    QLabel* status_;
    Study study_;
    PhotoExplorer* partner_ = nullptr;
    QString loadedPath_;
    QPointF dragStart_;
    QPoint startPixel_;  // the photo pixel the drag started on
    bool dragging_ = false;
    // The marks are whole cells of the grid shown (none are).
    bool wholeCells_ = true;
    QString text_;
    QStringList lines_;
};
