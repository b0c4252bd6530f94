#pragma once
#include <QMainWindow>
#include <QStringList>

#include "ColorSpace.h"
#include "Navigation.h"
#include "ui_Unit1.h"

struct AppContext;
struct Vec3f;
class CellsWindow;
class ComparedWindow;
class PaletteWindow;
class PhotoExplorer;
class QTimer;
class TrackBar;
class Timer;

// The main window: the photo, its status bar and the main menu.
class TForm1 : public QMainWindow, public Ui::TForm1Design {
    Q_OBJECT
public:
    explicit TForm1(AppContext& app);
    ~TForm1() override;

    // The file-open dialog; its FileName is the current photo for the whole program.
    struct OpenDialog {
        QString FileName;
    } OpenDialog1;
    // The images list of the current photo's folder.
    QStringList Memo1;
    Timer* Timer1;
    Timer* Timer2;
    // Regions of the photo and the pixels of cells marked in the 3D view.
    PhotoExplorer* Explorer;
    // View > Cells: made when first asked for.
    CellsWindow* CellsView = nullptr;
    // File > Compare with...: made when first asked for.
    ComparedWindow* ComparedView = nullptr;
    // View > Main colours: made when first asked for.
    PaletteWindow* PaletteView = nullptr;

    void MenuItem2Click();  // File > Open, and the Open button
    // What File > Open does once a photo is chosen (also a dropped photo).
    void OpenPhoto(const QString& path);
    void MenuItem4Click();  // File > Exit
    void UpdateImagesListExecute();
    void FindPosInListExecute();
    void LoadImageExecute();
    void FormResize();
    void Timer1Timer();
    void Timer2Timer();     // one slide-show step
    void MenuItem32Click();  // Navigation > Previous, and the Previous button
    void MenuItem28Click();  // Navigation > Next, and the Next button
    void MenuItem51Click();  // Navigation > First, and the First button
    void MenuItem52Click();  // Navigation > Last, and the Last button
    void MenuItem54Click();  // Navigation > Update
    void MenuItem35Click();  // Slide show > Start
    void MenuItem56Click();  // Slide show > Stop
    void ImageViewer1MouseMove(double x, double y);
    void ShowCells();  // View > Cells
    // A tool window shown; at first beside this window, clear of the others.
    void ShowTool(QWidget* tool);
    void ShowMainColours();  // View > Main colours
    void CompareWith();  // File > Compare with...
    void EndComparison();  // File > End comparison
    // View > Comparison > A and B, Difference.
    void ChooseComparisonView(int view);
    // A comparison began or ended: the items that act on one.
    void ComparingChanged();

    void MenuItem64Click();  // File > History
    void MenuItem16Click();  // View > Rotate > Axis X > Increase
    void MenuItem17Click();  // View > Rotate > Axis X > Decrease
    void MenuItem18Click();  // View > Rotate > Axis Y > Increase
    void MenuItem19Click();  // View > Rotate > Axis Y > Decrease
    void MenuItem20Click();  // View > Rotate > Axis Z > Increase
    void MenuItem21Click();  // View > Rotate > Axis Z > Decrease
    void MenuItem24Click();  // View > Move > Left
    void MenuItem26Click();  // View > Move > Up
    void MenuItem27Click();  // View > Move > Down
    void MenuItem25Click();  // View > Move > Right
    void MenuItem11Click();  // View > Zoom > In
    void MenuItem12Click();  // View > Zoom > Out
    void MenuItem30Click();  // View > Resolution > 10 ... 100
    void MenuItem31Click();
    void MenuItem41Click();
    void MenuItem42Click();
    void MenuItem43Click();
    void MenuItem44Click();
    void MenuItem45Click();
    void MenuItem46Click();
    void MenuItem47Click();
    void MenuItem48Click();
    void MenuItem33Click();  // View > Default values
    void MenuItem49Click();  // Shapes > Spheres
    void MenuItem50Click();  // Shapes > Cubes
    void MenuItem37Click();  // Animation > Run
    void MenuItem58Click();  // Animation > Pause
    void MenuItem40Click();  // Parameters > Parameters
    void MenuItem59Click();  // Help > Manual
    void MenuItem61Click();  // Help > About

    // Every command of the main menu, for windows that offer its shortcut keys too.
    QList<QAction*> MenuActions() const;

    // Whether the swatch holds the colour of the shown photo's pixel under
    // the pointer: false before any reading of this photo and while the
    // pointer is over the letterbox.
    bool ReadingIsCurrent() const { return readingIsCurrent_; }
    // A short message in the status bar in place of its fields, for a few
    // seconds or until the next reading.
    void ShowStatusNotice(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Navigate(NavigationCommand command);
    void Rotate(float Vec3f::*axis, double step);
    void Shift(float Vec3f::*axis, int direction, double step, double bound, TrackBar* mirror);
    void SetResolution(int resolution);
    void ChooseShapes(std::int32_t useCubes);
    // View > Colour space > RGB, HSV, CIELAB, Oklab
    void ChooseColourSpace(ColorSpace space);

    void EndStatusNotice();
    // The reading of the pixel under the pointer, where it is over the photo.
    void ReadUnderPointer();
    // Navigation > Browse every photo format.
    void BrowseEveryFormat(bool on);
    // After a zoom or a pan: the zoom in the status bar, the reading under the pointer.
    void PhotoPlaced();

    AppContext& app_;
    bool readingIsCurrent_ = false;
    QTimer* noticeTimer_;
};
