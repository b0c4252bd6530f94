#pragma once
#include <QString>
#include <QWidget>

#include "Palette.h"
#include "PaletteFiles.h"

struct ProgramContext;
class QGridLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QSpinBox;

// View > Main colours: the photo's (or region's) K main colours as a strip
// of swatches, each its colour, code, share and Oklch values. A click on a
// swatch marks its cluster's pixels (Shift: beside the marks already made);
// its context menu copies its code. The Palette menu exports the palette.
// The study keeps the distinct colours of a photo and region, so a change
// of K costs only the clustering. It follows the photo and the
// region; while hidden it waits until shown. The swatches wrap into rows
// as wide as the window, and scroll where the screen has no room for them.
class PaletteWindow : public QWidget {
    Q_OBJECT
public:
    explicit PaletteWindow(ProgramContext& app, QWidget* parent = nullptr);

    QSpinBox* Size() const { return size_; }
    const Palette& Colours() const;
    // The swatches' widgets, largest share first.
    QList<QWidget*> Swatches() const;
    QMenu* PaletteMenu() const { return menu_; }
    // A click on swatch i.
    void SwatchClicked(int i, bool shift);
    // Palette > Export as ...: the palette in that form, to a file chosen.
    void Export(PaletteFormat format);

    // After a rebuild: the photo or its region may be another.
    void GridRebuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refresh();
    void Cluster();
    void ShowSwatches();
    // Rows of as many swatches as the width holds.
    void PlaceSwatches();

    ProgramContext& app_;
    QSpinBox* size_;
    QLabel* summary_;
    QScrollArea* scroll_;
    QGridLayout* strip_;
    QList<QWidget*> swatches_;
    QMenu* menu_;
};
