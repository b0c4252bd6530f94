#pragma once
#include <cstdint>

#include <QImage>
#include <QObject>
#include <QWidget>

#include "AidPictures.h"
#include "PixelView.h"

struct ProgramContext;
class QPainter;
class TrackBar;
class Viewport3D;

// Keeping and sharing what the 3D view shows, and the aids that make it read
// at once: the view saved as a picture, the grid exported, the colour under
// the pointer copied, the box's frame with its axis names, a steady
// background, a legend of sizes, and a distance that shows the whole box.
// The menu items are the main window's, tied to these when the windows are
// made; the view and its track bars are the 3D window's.
class ViewTools : public QObject {
    Q_OBJECT
public:
    struct Bars {
        TrackBar* Shift;
        TrackBar* Rise;
        TrackBar* Distance;
    };
    ViewTools(ProgramContext& app, Viewport3D* view, Bars bars);

    void SaveView();      // File > Save view as PNG...
    void ExportCells();   // File > Export cells as CSV...
    void FitWholeCube();  // View > Fit whole cube
    void SetFrame(bool on);            // View > Frame and axis names
    // View > Fixed background; false when the grey was not chosen.
    bool SetFixedBackground(bool on);
    void SetSizeLegend(bool on);       // View > Size legend

    // The view at factor times its size, drawn anew, with its aids, over its
    // background or over nothing. Throws KelvaroError when it cannot be drawn.
    QImage Picture(int factor, bool background);

    // What the lettered aids over the view tell of now.
    AidSubject Subject() const;

signals:
    // The view's place changed by a tool: the status bar tells it at once.
    void ViewMoved();

private:
    void ShowOverlay();

    ProgramContext& app_;
    Viewport3D* view_;
    Bars bars_;
    AidPictures pictures_;  // drawn once, not each frame
    QWidget* overlay_;
    Argb pausedBackground_ = 0xFFFFFFFFu;
};
