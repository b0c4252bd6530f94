#pragma once
#include <QWidget>

struct ProgramContext;
class ColorSwatch;
class ImageViewer;
class PhotoExplorer;
class QLabel;

// "Compared photo": the study's second photo, B, with the main window's
// readout, its own region and the marks both photos share. It follows the
// study's comparison; closing it ends the comparison.
class ComparedWindow : public QWidget {
    Q_OBJECT
public:
    explicit ComparedWindow(ProgramContext& app, QWidget* parent = nullptr);

    // Back to A alone.
    void End();

    ImageViewer* Viewer;
    PhotoExplorer* Explorer;
    QLabel* Position;
    ColorSwatch* Swatch;
    QLabel* Code;
    QLabel* Zoom;
    QLabel* Colours;
    QLabel* Study;  // the region and the marks

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // B came, changed or went.
    void ShowComparison();
    void ReadPixel(double x, double y);
    void Placed();

    ProgramContext& app_;
};
