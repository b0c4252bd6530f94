#pragma once
#include <QMainWindow>
#include <QStringList>

#include "ColorSpace.h"
#include "Navigation.h"
#include "ui_Unit1.h"

struct ProgramContext;
class CellsWindow;
class ComparedWindow;
class PaletteWindow;
class ScopesWindow;
class PhotoExplorer;
class QTimer;
class Timer;

// The main window: the photo, its status bar and the main menu. It shows
// photo A of the study and sends the user's choices to it; the commands
// that act on the 3D view are that window's.
class TForm1 : public QMainWindow, public Ui::TForm1Design {
    Q_OBJECT
public:
    explicit TForm1(ProgramContext& app);
    ~TForm1() override;

    // The file-open dialog; its FileName is the photo the program is on.
    struct OpenDialog {
        QString FileName;
    } OpenDialog1;
    // The images list of the current photo's folder.
    QStringList Memo1;
    Timer* Timer1;
    Timer* Timer2;
    // The region dragged on the photo and its marked pixels.
    PhotoExplorer* Explorer;
    // View > Cells, File > Compare with..., View > Main colours: made when first asked for.
    CellsWindow* CellsView = nullptr;
    ComparedWindow* ComparedView = nullptr;
    PaletteWindow* PaletteView = nullptr;
    ScopesWindow* ScopesView = nullptr;  // View > Scopes

    void MenuItem2Click();  // File > Open, and the Open button
    // What File > Open does once a photo is chosen (also a dropped photo).
    void OpenPhoto(const QString& path);
    // What the history does to open an entry: file name, list, place, load.
    void OpenEntry(const QString& path);
    void MenuItem4Click();  // File > Exit
    void UpdateImagesListExecute();
    void FindPosInListExecute();
    void LoadImageExecute();
    void FormResize();
    void Timer1Timer();
    void Timer2Timer();      // one slide-show step
    void MenuItem32Click();  // Navigation > Previous, and the Previous button
    void MenuItem28Click();  // Navigation > Next, and the Next button
    void MenuItem51Click();  // Navigation > First, and the First button
    void MenuItem52Click();  // Navigation > Last, and the Last button
    void MenuItem54Click();  // Navigation > Update
    void MenuItem35Click();  // Slide show > Start
    void MenuItem56Click();  // Slide show > Stop
    void ImageViewer1MouseMove(double x, double y);
    void ShowCells();        // View > Cells
    void ShowMainColours();  // View > Main colours
    void ShowScopes();       // View > Scopes
    void CompareWith();      // File > Compare with...
    void EndComparison();    // File > End comparison
    // View > Comparison > A and B, Difference.
    void ChooseComparisonView(int view);
    void CopyColour();  // File > Copy colour code, and the swatch's menu

    void MenuItem64Click();  // File > History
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
    bool ReadingIsCurrent() const;
    // A short message in the status bar in place of its fields, for a few
    // seconds or until the next reading.
    void ShowStatusNotice(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Navigate(NavigationCommand command);
    void ChooseShapes(std::int32_t useCubes);
    // View > Colour space > RGB, HSV, CIELAB, Oklab
    void ChooseColourSpace(ColorSpace space);
    // A comparison began or ended: the items that act on one.
    void ComparingChanged();
    void EndStatusNotice();
    // After a zoom or a pan: the zoom in the status bar, the reading under the pointer.
    void PhotoPlaced();
    // The reading of the pixel under the pointer, where it is over the photo.
    void ReadUnderPointer();
    // Navigation > Browse every photo format.
    void BrowseEveryFormat(bool on);

    ProgramContext& app_;
    QTimer* noticeTimer_;
};
