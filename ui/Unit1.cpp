/*
 * Runs the main photo window: the constructor ties menu, buttons, timers and viewer to handlers,
 * mostly through Guarded or RunGuarded. Opening a photo sets OpenDialog1.FileName, lists its
 * folder in Memo1, finds CurrentIndex there and loads, in that order, because each step reads what
 * the one before left; navigation refreshes the list first and takes the new name from it. A load
 * gives the decoded photo to the study and marks the scene ready only after the rebuild. Pointer
 * readings feed the study, the swatch and the colour code, and a notice can stand in for the
 * status fields meanwhile.
 */
#include "Unit1.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <QClipboard>
#include <QGuiApplication>

#include "ProgramContext.h"
#include "CellsWindow.h"
#include "Error.h"
#include "FolderImages.h"
#include "HistoryFile.h"
#include "Paths.h"
#include "PhotoDrop.h"
#include "PhotoExplorer.h"
#include "compare/ComparedWindow.h"
#include "palette/PaletteWindow.h"
#include "scopes/ScopesWindow.h"
#include "PhotoLoader.h"
#include "PixelReadout.h"
#include "StatusTexts.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/ScreenFit.h"
#include "platform/Timer.h"
#include "platform/WorkNotice.h"

TForm1::TForm1(ProgramContext& app) : app_(app) {
    setupUi(this);
    resize(1187, 739 + MainMenu1->sizeHint().height());  // a client area of 1187 x 739 under the menu
    Timer1 = new Timer(this, 1000, true);
    Timer2 = new Timer(this, 1000, false);

    AppState& s = app_.State;
    s.AppDir = FolderOfProgram(app_.ProgramPath.isEmpty() ? QCoreApplication::applicationFilePath()
                                                          : app_.ProgramPath);
    for (QLabel* label : {Label1, Label2, Label3, Label4})
        label->setText(QStringLiteral(" "));
    // Must exist before the first pointer reading, since ImageViewer1MouseMove dereferences it
    // without a check.
    s.ImageFit = std::make_unique<ImageFitMapper>();
    Explorer = new PhotoExplorer(app_, ImageViewer1, ExploreLabel, Side::A);
    new PhotoDrop(app_, this);
    NoticeLabel->hide();
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    noticeTimer_->setInterval(5000);
    connect(noticeTimer_, &QTimer::timeout, this, [this] { EndStatusNotice(); });

    Dialogs& d = app_.dialogs;
    connect(MenuItem2, &QAction::triggered, this, Guarded(d, this, &TForm1::MenuItem2Click));
    connect(Button5, &QPushButton::clicked, this, Guarded(d, this, &TForm1::MenuItem2Click));
    // The commands that act on the 3D view and its aids are tied to that
    // window's handlers when the windows are made.
    const struct {
        QAction* item;
        void (TForm1::*handler)();
    } commands[] = {
        {MenuItem4, &TForm1::MenuItem4Click},   {MenuItem64, &TForm1::MenuItem64Click},
        {MenuItem49, &TForm1::MenuItem49Click}, {MenuItem50, &TForm1::MenuItem50Click},
        {MenuItem37, &TForm1::MenuItem37Click}, {MenuItem58, &TForm1::MenuItem58Click},
        {MenuItem40, &TForm1::MenuItem40Click}, {MenuItem59, &TForm1::MenuItem59Click},
        {MenuItem61, &TForm1::MenuItem61Click}, {CopyColourItem, &TForm1::CopyColour},
    };
    for (const auto& c : commands)
        connect(c.item, &QAction::triggered, this, Guarded(d, this, c.handler));
    // View > Colour space: one choice, a rebuild at once, as the shape kinds.
    auto* spaces = new QActionGroup(this);
    const std::pair<QAction*, ColorSpace> spaceItems[] = {{SpaceRgbItem, ColorSpace::Rgb},
                                                          {SpaceHsvItem, ColorSpace::Hsv},
                                                          {SpaceLabItem, ColorSpace::Lab},
                                                          {SpaceOklabItem, ColorSpace::Oklab},
                                                          {SpaceLchItem, ColorSpace::Lch},
                                                          {SpaceOklchItem, ColorSpace::Oklch}};
    for (const auto& [item, space] : spaceItems) {
        spaces->addAction(item);
        // The init-capture copies the structured binding under its own name, as C++17 does not let
        // a lambda capture a binding directly. The same is done for the zoom commands.
        connect(item, &QAction::triggered, this,
                [this, space = space] { RunGuarded(app_.dialogs, this, [this, space] { ChooseColourSpace(space); }); });
    }
    // The swatch's own menu copies its colour, as File > Copy colour code does.
    Rectangle1->addAction(CopyColourItem);
    Rectangle1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Navigation > Browse every photo format: the next list the folder gives.
    connect(BrowseEveryItem, &QAction::toggled, this, [this](bool on) {
        RunGuarded(app_.dialogs, this, [&] { BrowseEveryFormat(on); });
    });
    connect(WholePhotoItem, &QAction::triggered, this,
            [this] { RunGuarded(app_.dialogs, this, [this] { app_.study.WholePhoto(Side::A); }); });
    // The photo's zoom, about the view's middle; Ctrl+= is Ctrl++ without Shift.
    ZoomInItem->setShortcuts({ZoomInItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    const std::pair<QAction*, void (ImageViewer::*)()> zooms[] = {{ZoomInItem, &ImageViewer::ZoomIn},
                                                                  {ZoomOutItem, &ImageViewer::ZoomOut},
                                                                  {ActualPixelsItem, &ImageViewer::ActualPixels},
                                                                  {FitPhotoItem, &ImageViewer::BestFit}};
    for (const auto& [item, zoom] : zooms)
        connect(item, &QAction::triggered, this,
                [this, zoom = zoom] { RunGuarded(app_.dialogs, this, [&] { (ImageViewer1->*zoom)(); }); });
    connect(ImageViewer1, &ImageViewer::PlacementChanged, this,
            [this] { RunGuarded(app_.dialogs, this, [this] { PhotoPlaced(); }); });
    connect(CellsItem, &QAction::triggered, this, Guarded(d, this, &TForm1::ShowCells));
    connect(MainColoursItem, &QAction::triggered, this, Guarded(d, this, &TForm1::ShowMainColours));
    connect(ScopesItem, &QAction::triggered, this, Guarded(d, this, &TForm1::ShowScopes));
    connect(CompareItem, &QAction::triggered, this, Guarded(d, this, &TForm1::CompareWith));
    connect(EndCompareItem, &QAction::triggered, this, Guarded(d, this, &TForm1::EndComparison));
    auto* comparisonViews = new QActionGroup(this);
    int view = 0;
    for (QAction* item : {CompareBothItem, CompareDifferenceItem}) {
        comparisonViews->addAction(item);
        // The number is captured by value, 0 for both photos and 1 for the difference, as
        // ChooseComparisonView expects; a reference would refer to a local that is gone when the
        // item is chosen. The signal is triggered and not toggled, so setChecked in
        // ComparingChanged does not come back here.
        connect(item, &QAction::triggered, this, [this, view] {
            RunGuarded(app_.dialogs, this, [&] { ChooseComparisonView(view); });
        });
        ++view;
    }
    connect(Timer1, &Timer::Tick, this, Guarded(d, this, &TForm1::Timer1Timer));
    connect(Timer2, &Timer::Tick, this, Guarded(d, this, &TForm1::Timer2Timer));
    const struct {
        QAction* item;
        QPushButton* button;
        void (TForm1::*handler)();
    } navigation[] = {{MenuItem32, Button3, &TForm1::MenuItem32Click}, {MenuItem28, Button4, &TForm1::MenuItem28Click},
                      {MenuItem51, Button1, &TForm1::MenuItem51Click}, {MenuItem52, Button2, &TForm1::MenuItem52Click},
                      {MenuItem54, nullptr, &TForm1::MenuItem54Click}, {MenuItem35, nullptr, &TForm1::MenuItem35Click},
                      {MenuItem56, nullptr, &TForm1::MenuItem56Click}};
    for (const auto& n : navigation) {
        connect(n.item, &QAction::triggered, this, Guarded(d, this, n.handler));
        if (n.button)
            connect(n.button, &QPushButton::clicked, this, Guarded(d, this, n.handler));
    }
    // Spheres and Cubes are one choice, shown as radio items.
    auto* shapes = new QActionGroup(this);
    shapes->addAction(MenuItem49);
    shapes->addAction(MenuItem50);
    // Leaving the viewer withdraws the pointed pixel from the study but leaves ReadingIsCurrent as
    // it was, so the colour last read can still be copied once the pointer has gone to the menu or
    // the swatch.
    connect(ImageViewer1, &ImageViewer::MouseLeft, this, [this] { app_.study.Point(std::nullopt); });
    connect(ImageViewer1, &ImageViewer::MouseMoved, this, [this](Qt::KeyboardModifiers, double x, double y) {
        RunGuarded(app_.dialogs, this, [&] { ImageViewer1MouseMove(x, y); });
    });
    connect(&app_.study, &Study::ComparisonChanged, this,
            [this] { RunGuarded(app_.dialogs, this, [this] { ComparingChanged(); }); });
}

TForm1::~TForm1() = default;

void TForm1::MenuItem2Click() {
    // The dialog works on a copy, so OpenDialog1.FileName keeps its value when OpenFile returns
    // false.
    QString chosen = OpenDialog1.FileName;
    if (!app_.dialogs.OpenFile(this, chosen))
        return;
    OpenPhoto(chosen);
}

void TForm1::OpenPhoto(const QString& chosen) {
    // Set before anything else: the history action takes no argument, and the list, place and load
    // steps all read the photo from this field. Only a KelvaroError from the history is caught
    // below; another exception would leave this method before the load.
    OpenDialog1.FileName = chosen;
    // The history is no reason to refuse the user's photo: a failed save is
    // reported and the photo still loads.
    try {
        app_.Actions.AddFilename();
    } catch (const KelvaroError& e) {
        app_.dialogs.ShowError(this, e.message());
    }
    UpdateImagesListExecute();
    FindPosInListExecute();
    LoadImageExecute();
    // The notice has to follow the load. LoadImageExecute ends with a reading under the pointer,
    // and a successful one calls EndStatusNotice, which would take an earlier notice away at once.
    if (!FitsHistory(chosen))
        ShowStatusNotice(QStringLiteral("Not in the history: its name holds a line break, and history.log keeps one "
                                        "name a line."));
}

// Takes the same steps as OpenPhoto but leaves the history alone, so opening an entry does not add
// it again.
void TForm1::OpenEntry(const QString& path) {
    OpenDialog1.FileName = path;
    UpdateImagesListExecute();
    FindPosInListExecute();
    LoadImageExecute();
}

void TForm1::MenuItem4Click() { QApplication::quit(); }

// The list changes at once, and with it the photo's place among its folder's.
void TForm1::BrowseEveryFormat(bool on) {
    AppState& s = app_.State;
    s.BrowseEveryFormat = on;
    const QString& shown = app_.study.A().Path;
    // The place shown belongs to the loaded photo. When the name and the loaded path differ, as
    // after a load that threw, the list is left alone here; Navigate rebuilds it with the new
    // setting anyway.
    if (shown.isEmpty() || shown != OpenDialog1.FileName)
        return;
    UpdateImagesListExecute();
    FindPosInListExecute();
    Label2->setText(FilePositionText(s.CurrentIndex, Memo1.size()));
}

void TForm1::UpdateImagesListExecute() {
    // Without a photo there is no folder to list, and Memo1 keeps what it held.
    if (OpenDialog1.FileName.isEmpty())
        return;
    ListFolderImages(FolderOf(OpenDialog1.FileName), Memo1,
                     app_.State.BrowseEveryFormat ? PhotoNames::Every : PhotoNames::Described);
}

// Looks the file name up in Memo1 by exact text, so the list must be up to date first. With the
// list a, b, c the name b gives 1, a name not listed falls back to 0, and an empty list gives -1.
void TForm1::FindPosInListExecute() {
    AppState& s = app_.State;
    s.CurrentIndex = -1;
    const qsizetype i = Memo1.indexOf(OpenDialog1.FileName);
    if (i >= 0)
        s.CurrentIndex = static_cast<std::int32_t>(i);
    else if (!Memo1.isEmpty())
        s.CurrentIndex = 0;
}

void TForm1::LoadImageExecute() {
    AppState& s = app_.State;
    Study& study = app_.study;
    // Cleared first and set again only at the end. If the decode throws, the flag stays false and
    // the study still holds the previous photo, because OpenA has not been called yet; Timer1Timer
    // and CompareWith then do nothing with the scene.
    study.SetSceneReady(false);
    const BusyCursor busy;
    const WorkNotice notice({StatusBar1}, QStringLiteral("Opening %1").arg(QFileInfo(OpenDialog1.FileName).fileName()));
    QImage shown;
    Photo photo = app_.Decode(OpenDialog1.FileName, shown);
    study.OpenA(OpenDialog1.FileName, std::move(photo.pixels), std::move(shown), photo.info.profile);
    // Reads the images back from the study, because photo.pixels and shown were moved from in the
    // line above.
    ImageViewer1->SetBitmap(study.A().Pixels, study.A().Shown);
    // Drops the zoom and pan left from the last photo, which need not suit one of another size.
    ImageViewer1->BestFit();
    app_.Actions.ShowForm4();
    study.Rebuild();
    // Comes after Rebuild, so that code asking SceneReady does not take a half-built scene for a
    // finished one.
    study.SetSceneReady(true);
    s.ReadingIsCurrent = false;  // the swatch holds the last photo's colour
    // "[*]" in a path is text, not Qt's modified-document mark: Qt shows a
    // doubled mark as one.
    setWindowTitle(MainCaption(OpenDialog1.FileName).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    const QImage& bitmap = ImageViewer1->Bitmap();
    Label1->setText(ImageResolutionText(bitmap.width(), bitmap.height()));
    Label2->setText(FilePositionText(s.CurrentIndex, Memo1.size()));
    ProfileLabel->setText(ProfileText(study.A().Profile->StatusText()));
    // With the pointer over the new photo, its pixel is read at once.
    ReadUnderPointer();
}

// A photo looked at closely stays at its zoom while the window changes size.
void TForm1::FormResize() {
    if (ImageViewer1->Placement().Fitted())
        ImageViewer1->BestFit();
}

void TForm1::PhotoPlaced() {
    ZoomLabel->setText(ImageViewer1->Bitmap().isNull() ? QString() : ZoomText(ImageViewer1->Placement().Percent()));
    ReadUnderPointer();
}

void TForm1::ShowCells() {
    if (!CellsView)
        CellsView = new CellsWindow(app_, this);
    app_.Actions.ShowTool(CellsView);
}

void TForm1::ShowScopes() {
    if (!ScopesView)
        ScopesView = new ScopesWindow(app_, this);
    app_.Actions.ShowTool(ScopesView);
}

void TForm1::ShowMainColours() {
    if (!PaletteView)
        PaletteView = new PaletteWindow(app_, this);
    app_.Actions.ShowTool(PaletteView);
}

void TForm1::CompareWith() {
    Study& study = app_.study;
    if (!study.SceneReady()) {
        app_.dialogs.ShowMessage(this, QStringLiteral("Open a photo first: the photo compared with is the one open."));
        return;
    }
    // Offers B's path while a comparison runs and the open photo's otherwise, so the dialog starts
    // from the photo being replaced or compared.
    QString chosen = study.Comparing() ? study.B().Path : OpenDialog1.FileName;
    if (!app_.dialogs.OpenFile(this, chosen))
        return;
    // Made before B comes, so that it shows B from the first.
    if (!ComparedView)
        ComparedView = new ComparedWindow(app_, this);
    const BusyCursor busy;
    const WorkNotice notice({StatusBar1}, QStringLiteral("Opening %1").arg(QFileInfo(chosen).fileName()));
    // A photo that cannot be read leaves the comparison as it was.
    QImage shown;
    Photo photo = app_.Decode(chosen, shown);
    // Read before study.CompareWith makes B part of the study. A new comparison starts with both
    // photos in view, while changing B during one keeps the view the user chose.
    const bool starting = !study.Comparing();
    if (starting)
        study.SetComparisonView(ComparisonView::Both);
    study.CompareWith(chosen, std::move(photo.pixels), std::move(shown), photo.info.profile);
    app_.Actions.ShowTool(ComparedView);
    if (study.SceneReady())
        study.Rebuild();
}

void TForm1::EndComparison() {
    Study& study = app_.study;
    if (!study.Comparing())
        return;
    study.EndComparison();
    if (study.SceneReady())
        study.Rebuild();
}

// Takes 0 for both photos and treats other values as the difference. The choice is stored even
// without a comparison, but the shapes are rebuilt only when there is one to draw.
void TForm1::ChooseComparisonView(int view) {
    Study& study = app_.study;
    study.SetComparisonView(view == 0 ? ComparisonView::Both : ComparisonView::Difference);
    if (study.Comparing() && study.SceneReady())
        study.Rebuild();
}

void TForm1::ComparingChanged() {
    const Study& study = app_.study;
    for (QAction* item : {EndCompareItem, CompareBothItem, CompareDifferenceItem})
        item->setEnabled(study.Comparing());
    (study.Settings().View == ComparisonView::Both ? CompareBothItem : CompareDifferenceItem)->setChecked(true);
}

void TForm1::Timer1Timer() {
    if (!app_.study.SceneReady())
        return;
    // Each tick brings the 3D window back if it is no longer shown, but only once a scene is
    // ready.
    if (!app_.Actions.Form4Visible())
        app_.Actions.ShowForm4();
}

// Lists the folder anew before choosing, so files added or removed since the last step count.
// Without a target the loaded photo stays, though the list and index have been refreshed.
void TForm1::Navigate(NavigationCommand command) {
    UpdateImagesListExecute();
    FindPosInListExecute();
    AppState& s = app_.State;
    const std::optional<std::int32_t> target = NavigationTarget(command, s.CurrentIndex, Memo1.size());
    if (!target)
        return;
    s.CurrentIndex = *target;
    // Name and index move on before the load. If the photo cannot be decoded, its name is still
    // the place the next command starts from, so Next goes past it instead of trying it again.
    OpenDialog1.FileName = Memo1[*target];
    LoadImageExecute();
}

void TForm1::MenuItem32Click() { Navigate(NavigationCommand::Previous); }
void TForm1::MenuItem28Click() { Navigate(NavigationCommand::Next); }
void TForm1::MenuItem51Click() { Navigate(NavigationCommand::First); }
void TForm1::MenuItem52Click() { Navigate(NavigationCommand::Last); }
void TForm1::MenuItem54Click() { Navigate(NavigationCommand::Update); }

void TForm1::MenuItem35Click() {
    // Worked out from the setting at each start and set before the timer is enabled, so the first
    // step already uses it.
    Timer2->SetInterval(SlideShowInterval(app_.State.SlideShowTimeout));
    Timer2->SetEnabled(true);
}

void TForm1::MenuItem56Click() { Timer2->SetEnabled(false); }

void TForm1::Timer2Timer() {
    // Off while the step loads, so a slow photo does not have a second step started on top of it,
    // and the interval counts from the end of the load.
    Timer2->SetEnabled(false);
    // A step that fails to load ends here, with the timer off: the show stops.
    if (SlideShowStep(app_.State.CurrentIndex, Memo1.size()) == NavigationCommand::Next)
        MenuItem28Click();
    else
        MenuItem51Click();
    // The click handlers are called directly and not through Guarded, so an exception in the load
    // leaves this method before this line.
    Timer2->SetEnabled(true);
}

void TForm1::ImageViewer1MouseMove(double x, double y) {
    AppState& s = app_.State;
    // A failed load leaves the last photo shown, and its readout follows the pointer.
    if (!app_.study.SceneReady() && app_.study.A().Path.isEmpty())
        return;
    const QImage& bitmap = ImageViewer1->Bitmap();
    // Fitted, the described mapping; at a zoom, the pixel whose square is under the pointer.
    std::optional<PixelReading> reading;
    if (ImageViewer1->Placement().Fitted()) {
        reading = ReadPixelUnder(*s.ImageFit, ViewOf(bitmap), ImageViewer1->width(), ImageViewer1->height(),
                                 static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    } else {
        // The position can lie outside the photo, so it is checked before the row is read: in a
        // bitmap 100 wide, 99 is accepted and 100 is not. Reading the row through an Argb pointer
        // needs a bitmap that stores one such value for each pixel.
        std::int32_t px, py;
        ImageViewer1->PixelAt(x, y, px, py);
        if (px >= 0 && py >= 0 && px < bitmap.width() && py < bitmap.height())
            reading = PixelReading{px, py, reinterpret_cast<const Argb*>(bitmap.constScanLine(py))[px]};
    }
    // Set before the early return, so a pointer beside the photo marks the swatch as out of date.
    // The swatch, the labels and ColourOfInterest keep their last values then, and CopyColour
    // refuses them by this flag.
    s.ReadingIsCurrent = reading.has_value();
    if (!reading) {
        app_.study.Point(std::nullopt);
        return;
    }
    app_.study.Point(PointedPixel{Side::A, reading->X, reading->Y, reading->Color});
    EndStatusNotice();
    Label3->setText(CursorText(reading->X, reading->Y));
    // The swatch shows the colour as the photo is drawn; the code, the file's value.
    Rectangle1->SetFillColor(reading->Color, ImageViewer1->ShownPixel(reading->X, reading->Y));
    s.ColourOfInterest = reading->Color;
    Label4->setText(ColorCodeText(reading->Color));
}

bool TForm1::ReadingIsCurrent() const { return app_.State.ReadingIsCurrent; }

void TForm1::CopyColour() {
    if (app_.study.A().Path.isEmpty()) {
        ShowStatusNotice(QStringLiteral("Nothing copied: there is no photo to read a colour from."));
        return;
    }
    if (!ReadingIsCurrent()) {
        ShowStatusNotice(QStringLiteral("Nothing copied: move the pointer over the photo to read its colour."));
        return;
    }
    QGuiApplication::clipboard()->setText(HexColor(Rectangle1->FillColor()));
}

void TForm1::ReadUnderPointer() {
    // Asks for the cursor's global position because no mouse event comes when a new photo, a zoom
    // or a pan changes the pixel under a pointer at rest. The position is then in the viewer's own
    // coordinates, as its mouse events give it.
    const QPoint pointer = ImageViewer1->mapFromGlobal(QCursor::pos());
    if (ImageViewer1->rect().contains(pointer))
        ImageViewer1MouseMove(pointer.x(), pointer.y());
}

QList<QAction*> TForm1::MenuActions() const {
    QList<QAction*> actions;
    // The search goes down through nested menus, so a submenu contributes its own items here, and
    // the entry that merely opens it is skipped below along with the separators.
    const QList<QMenu*> menus = MainMenu1->findChildren<QMenu*>();
    for (QMenu* menu : menus)
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu())
                actions.append(action);
    return actions;
}

void TForm1::ShowStatusNotice(const QString& text) {
    // The same five fields must be listed here and in EndStatusNotice, or one would stay hidden.
    // The zoom and profile labels remain in view beside the notice.
    for (QWidget* field : std::initializer_list<QWidget*>{Label1, Label2, Label3, Rectangle1, Label4})
        field->hide();
    NoticeLabel->setText(text);
    NoticeLabel->show();
    // Starting a running timer restarts it, so a second notice gets its full five seconds.
    noticeTimer_->start();
}

void TForm1::EndStatusNotice() {
    // Called at every successful reading, so it returns early when no notice is up. isHidden asks
    // about the label's own state; isVisible would also be false while the window around it is
    // hidden, and the fields would then not be restored.
    if (NoticeLabel->isHidden())
        return;
    noticeTimer_->stop();
    NoticeLabel->hide();
    for (QWidget* field : std::initializer_list<QWidget*>{Label1, Label2, Label3, Rectangle1, Label4})
        field->show();
}

void TForm1::MenuItem64Click() { app_.Actions.ShowForm6(); }

// Zero means spheres, other values cubes. setChecked does not emit triggered, so marking the items
// does not call this method again. The rebuild comes last, after the study has the new choice.
void TForm1::ChooseShapes(std::int32_t useCubes) {
    app_.study.SetUseCubes(useCubes);
    MenuItem49->setChecked(useCubes == 0);
    MenuItem50->setChecked(useCubes != 0);
    app_.study.Rebuild();
}

void TForm1::ChooseColourSpace(ColorSpace space) {
    // Must precede the rebuild, which would otherwise use the former space.
    app_.study.SetSpace(space);
    app_.study.Rebuild();
}

void TForm1::MenuItem49Click() { ChooseShapes(0); }
void TForm1::MenuItem50Click() { ChooseShapes(1); }

void TForm1::MenuItem37Click() { app_.State.AnimationPaused = false; }
void TForm1::MenuItem58Click() { app_.State.AnimationPaused = true; }

void TForm1::MenuItem40Click() { app_.Actions.ShowForm3(); }

void TForm1::MenuItem59Click() {
    // Without any manual the desktop would pop up its own complaint; the program says nothing.
    const QString manual = FindManual(app_.State.AppDir);
    if (!manual.isEmpty())
        app_.dialogs.ShellOpen(manual);
}

void TForm1::MenuItem61Click() { app_.Actions.ShowForm5(); }

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Qt does not support exceptions leaving an event handler, so the refit runs inside RunGuarded
    // like most of the slots.
    RunGuarded(app_.dialogs, this, [this] { FormResize(); });
}

void TForm1::showEvent(QShowEvent* event) {
    // Runs at each show event, not only the first, so the window is fitted again when it comes
    // back.
    KeepOnScreen(this);
    QMainWindow::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, whatever else is open.
    event->accept();
    // Qt by default ends the program only when the last window has closed, so an open tool window
    // would otherwise keep it running.
    QApplication::quit();
}
