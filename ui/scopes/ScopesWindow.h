#pragma once
#include <memory>

#include <QImage>
#include <QWidget>

#include "ScopeBins.h"

struct ProgramContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
struct ScopeSet;

// View > Scopes: the photo's (or region's) vectorscope, waveforms,
// histogram and chromaticity diagram, one at a time by the chooser, with
// B's in a second colour during a comparison. The pixel under the pointer
// shows as a mark; a rectangle dragged on a scope marks the pixels whose
// points it takes in (Shift: beside the marks). It follows the study and
// waits while hidden; its picture is the one kelvaro-cli scope -o draws.
class ScopesWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScopesWindow(ProgramContext& app, QWidget* parent = nullptr);
    ~ScopesWindow() override;

    QComboBox* Chooser() const { return chooser_; }
    QCheckBox* Logarithmic() const { return logarithmic_; }
    QMenu* SaveMenu() const { return menu_; }
    QWidget* View() const { return view_; }
    ScopeKind Kind() const;
    // The scope as drawn, at 1x, without the pointer's mark.
    const QImage& Picture() const { return picture_; }
    // Where in the view a point of the picture (at 1x) is shown.
    QPointF ViewPoint(const QPointF& picturePoint) const;
    // A rectangle of the picture (its pixels at 1x) dragged on it.
    void Dragged(const QRectF& rect, bool shift);
    // Save > Save as PNG: the picture at 1x (scale 1) or 2x, to a file chosen.
    void Save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The study's scopes again where they are out of date, then the picture.
    void Refresh();
    void Redraw();
    QImage Draw(int scale) const;

    ProgramContext& app_;
    QComboBox* chooser_;
    QCheckBox* logarithmic_;
    QLabel* status_;
    QWidget* view_;
    QMenu* menu_;
    QImage picture_;
    std::shared_ptr<const ScopeSet> a_, b_;
};
