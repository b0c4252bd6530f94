#pragma once
#include <QWidget>

struct AppContext;
class ColorSwatch;
class ImageViewer;
class PhotoExplorer;
class QLabel;

// "Compared photo": the second photo of a comparison, B, with the main
// window's readout, its own region and the marks both photos share.
// Closing it ends the comparison.
class ComparedWindow : public QWidget {
    Q_OBJECT
public:
    explicit ComparedWindow(AppContext& app, QWidget* parent = nullptr);

    // The photo at path becomes B and the 3D view compares; a photo that
    // cannot be read leaves the comparison as it was (and throws).
    void Compare(const QString& path);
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
    void MouseMoved(double x, double y);
    void Placed();

    AppContext& app_;
};
