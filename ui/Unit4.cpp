#include "Unit4.h"

#include <cmath>

#include <QScopedValueRollback>
#include <QWheelEvent>

#include "AppContext.h"
#include "Error.h"
#include "PhotoExplorer.h"
#include "PhotoLoader.h"
#include "PhotoDrop.h"
#include "ShapeGestures.h"
#include "ViewTools.h"
#include "SceneBuild.h"
#include "Unit1.h"
#include "Unit3.h"
#include "ImageViewer.h"
#include "StatusTexts.h"
#include "compare/ComparedWindow.h"
#include "ViewStatus.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/ElidedLabel.h"
#include "platform/WorkNotice.h"
#include "platform/Guard.h"
#include "platform/ScreenFit.h"
#include "platform/Timer.h"

TForm4::TForm4(AppContext& app) : app_(app) {
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    Timer1 = new Timer(this, 100, true);
    Timer2 = new Timer(this, 500, false);
    Viewport3D1->SetScene(&Scene);
    // A line of its own under the status bar, which keeps its three texts whole.
    LikenessLabel = new ElidedLabel(this);
    LikenessLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    LikenessLabel->setMinimumHeight(StatusBar1->minimumHeight());
    form4Layout->addWidget(LikenessLabel);
    LikenessLabel->hide();

    app_.State.Grid.SetPlaceholder();
    TrackBar1->setMin(float(-ShiftLimit));
    TrackBar1->setMax(float(ShiftLimit));
    TrackBar2->setMin(float(-ShiftLimit));
    TrackBar2->setMax(float(ShiftLimit));
    TrackBar4->setMax(float(MaxDistance));
    TrackBar1->SetName(QStringLiteral("Horizontal shift"));
    TrackBar2->SetName(QStringLiteral("Vertical shift"));
    TrackBar3->SetName(QStringLiteral("Grid resolution"));
    // As the status bar tells it: from the camera.
    TrackBar4->SetName(QStringLiteral("Distance"),
                       [this](double v) { return QString::number(std::lround(v - Camera1.Position.Z)); });
    TrackBar5->SetName(QStringLiteral("Shape scale"));

    Dialogs& d = app_.dialogs;
    connect(TrackBar1, &TrackBar::Change, this, Guarded(d, this, &TForm4::TrackBar1Change));
    connect(TrackBar2, &TrackBar::Change, this, Guarded(d, this, &TForm4::TrackBar2Change));
    connect(TrackBar3, &TrackBar::Change, this, Guarded(d, this, &TForm4::TrackBar3Change));
    connect(TrackBar4, &TrackBar::Change, this, Guarded(d, this, &TForm4::TrackBar4Change));
    connect(TrackBar5, &TrackBar::Change, this, Guarded(d, this, &TForm4::TrackBar5Change));
    connect(Timer1, &Timer::Tick, this, Guarded(d, this, &TForm4::Timer1Timer));
    connect(Timer2, &Timer::Tick, this, Guarded(d, this, &TForm4::Timer2Timer));
    // The main menu's shortcut keys work here too, where their effect is seen.
    addActions(app_.Form1->MenuActions());
    connect(Viewport3D1, &Viewport3D::MouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, double x, double y) {
        Guard([&] { Viewport3D1MouseDown(button, float(x), float(y)); });
    });
    connect(Viewport3D1, &Viewport3D::MouseMove, this, [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y) {
        Guard([&] { Viewport3D1MouseMove(buttons, float(x), float(y)); });
    });
    connect(Viewport3D1, &Viewport3D::MouseWheel, this, [this](int delta) { Guard([&] { FormMouseWheel(delta); }); });
    new PhotoDrop(app_, this);
    // The main menu's view tools act on this window's view.
    Tools = new ViewTools(app_, Viewport3D1);
    TForm1* f1 = app_.Form1;
    const std::pair<QAction*, void (ViewTools::*)()> commands[] = {{f1->SaveViewItem, &ViewTools::SaveView},
                                                                   {f1->ExportCellsItem, &ViewTools::ExportCells},
                                                                   {f1->CopyColourItem, &ViewTools::CopyColour},
                                                                   {f1->FitCubeItem, &ViewTools::FitWholeCube}};
    for (const auto& [item, command] : commands)
        connect(item, &QAction::triggered, this, [this, command = command] { Guard([&] { (Tools->*command)(); }); });
    const std::pair<QAction*, void (ViewTools::*)(bool)> toggles[] = {{f1->FrameItem, &ViewTools::SetFrame},
                                                                      {f1->FixedBackgroundItem, &ViewTools::SetFixedBackground},
                                                                      {f1->SizeLegendItem, &ViewTools::SetSizeLegend}};
    for (const auto& [item, toggle] : toggles)
        connect(item, &QAction::toggled, this, [this, toggle = toggle](bool on) { Guard([&] { (Tools->*toggle)(on); }); });
    Gestures = new ShapeGestures(app_, Viewport3D1, Scene);
    connect(Gestures, &ShapeGestures::Clicked, this, [this](std::int32_t cell, bool shift) {
        Guard([&] { app_.Form1->Explorer->ShapeClicked(cell, shift); });
    });
    // Queued: OpenGL starts while the window is being shown, in the middle of a load.
    connect(
        Viewport3D1, &Viewport3D::RenderFailed, this,
        [this](const QString& reason) { Guard([&] { app_.dialogs.ShowError(isVisible() ? this : nullptr, reason); }); },
        Qt::QueuedConnection);
}

TForm4::~TForm4() = default;

void TForm4::Guard(const std::function<void()>& handler) { RunGuarded(app_.dialogs, this, handler); }

void TForm4::Action1Execute() {
    // A message box inside a rebuild lets timers run; a rebuild that comes then
    // waits for this one instead of replacing the grid under it.
    if (rebuilding_) {
        Timer2->SetEnabled(true);
        return;
    }
    const QScopedValueRollback<bool> inRebuild(rebuilding_, true);
    const BusyCursor busy;
    const WorkNotice notice({app_.Form1->StatusBar1, StatusBar1}, QStringLiteral("Counting the colours"));
    try {
        Rebuild();
        app_.Form1->Explorer->SceneRebuilt();
        Gestures->Refresh();
    } catch (const std::bad_alloc&) {
        throw KelvaroError(QStringLiteral("Cannot show the colours of \"%1\": there is not enough memory for a grid of "
                                          "%2 cells.")
                               .arg(app_.Form1->OpenDialog1.FileName)
                               .arg(app_.State.Grid.CellCount));
    }
}

void TForm4::Rebuild() {
    AppState& s = app_.State;
    const ComparedWindow* compared = app_.Form1->ComparedView;
    LikenessLabel->setVisible(s.Compared.Active() && compared);
    if (s.Compared.Active() && compared) {
        RebuildComparison();
        return;
    }
    ColorGrid& grid = s.Grid;
    DeleteSpheresExecute();
    grid.Resolution = static_cast<std::int32_t>(TrackBar3->Value());
    grid.CellCount = grid.Resolution * grid.Resolution * grid.Resolution;
    grid.Space = s.Space;
    grid.Colours = s.PhotoProfile && !s.PhotoProfile->IsSrgb() ? s.PhotoProfile : nullptr;
    ShowSpaceAxes(Scene, grid.Space);
    InitSpheresExecute();
    AnalyzeImageExecute();
    CreateSpheresExecute();
    s.BuiltCubes = s.UseCubes;
    s.BuiltScale = TrackBar5->Value();
    const ShapeLook look = ComputeLook(TrackBar5->Value(), grid.Resolution, app_.Form3->TrackBar5->Value(),
                                       app_.Form3->TrackBar6->Value());
    PlaceShapes(grid, s.GridCounts, Scene, s.UseCubes, look,
                [this](const QString& text) { app_.dialogs.ShowMessage(this, text); });
    Viewport3D1->Redraw();
}

void TForm4::RebuildComparison() {
    AppState& s = app_.State;
    const ImageViewer* viewerA = app_.Form1->ImageViewer1;
    const ImageViewer* viewerB = app_.Form1->ComparedView->Viewer;
    const auto pictureOf = [](const ImageViewer* viewer, const PhotoRegion& region,
                              std::shared_ptr<const RealColours> colours) {
        ComparedPicture picture{ViewOf(viewer->Bitmap()), ViewOf(viewer->Shown()), std::move(colours)};
        if (region.FitsIn(picture.picture.width, picture.picture.height)) {
            picture.picture = RegionView(picture.picture, region);
            picture.shown = RegionView(picture.shown, region);
        }
        return picture;
    };
    RebuildSettings settings;
    settings.Resolution = static_cast<std::int32_t>(TrackBar3->Value());
    settings.Scale = TrackBar5->Value();
    settings.UseCubes = s.UseCubes;
    settings.DiffuseLevel = app_.Form3->TrackBar5->Value();
    settings.SpecularLevel = app_.Form3->TrackBar6->Value();
    settings.Space = s.Space;
    settings.Colours = s.PhotoProfile && !s.PhotoProfile->IsSrgb() ? s.PhotoProfile : nullptr;
    const ComparedPicture a = pictureOf(viewerA, s.Region, settings.Colours);
    const ComparedPicture b = pictureOf(viewerB, s.Compared.Region, s.Compared.Colours);
    Scene.SetOutlines(OutlineSet::Marks, {});
    if (!RebuildComparisonScene(
            s.Grid, Scene, s.BuiltCubes, a, b, settings, s.Compared.View,
            [this](const QString& text) { app_.dialogs.ShowMessage(this, text); }, &s.GridCounts, &s.Compared.Counts))
        app_.dialogs.ShowMessage(this, QStringLiteral("Oops!"));
    s.BuiltScale = settings.Scale;
    s.Compared.Alike = {Intersection(s.GridCounts, s.Compared.Counts),
                        MeanDifference(MeanOf(s.GridCounts), MeanOf(s.Compared.Counts))};
    LikenessLabel->setText(LikenessText(s.Compared.Alike.intersection, s.Compared.Alike.deltaE));
    Viewport3D1->Redraw();
}

void TForm4::DeleteSpheresExecute() {
    DeleteSpheres(app_.State.Grid, Scene, app_.State.BuiltCubes);
    Scene.SetOutlines(OutlineSet::Marks, {});
    Scene.SetOutlines(OutlineSet::Comparison, {});
    Viewport3D1->Redraw();
}

void TForm4::InitSpheresExecute() { app_.State.Grid.InitSpheres(); }

void TForm4::AnalyzeImageExecute() {
    AppState& s = app_.State;
    PixelView view = ViewOf(app_.Form1->ImageViewer1->Bitmap());
    PixelView shown = ViewOf(app_.Form1->ImageViewer1->Shown());
    // A region of the photo counts only its own pixels.
    if (s.Region.FitsIn(view.width, view.height)) {
        view = RegionView(view, s.Region);
        shown = RegionView(shown, s.Region);
    }
    if (!AnalyzeImage(s.Grid, view, &s.GridCounts, &shown))
        app_.dialogs.ShowMessage(this, QStringLiteral("Oops!"));
}

void TForm4::CreateSpheresExecute() { CreateSpheres(app_.State.Grid, Scene, app_.State.UseCubes); }

void TForm4::UpdateStatusBarExecute() {
    Label1->setText(ViewStatusLabel1(app_.State.Grid.Resolution, TrackBar5->Value(), Dummy1.RotationAngle));
    Label2->setText(ViewStatusLabel2());
    Label3->setText(ViewStatusLabel3(TrackBar1->Value(), TrackBar2->Value(), TrackBar4->Value() - Camera1.Position.Z));
}

void TForm4::FollowTrackBar(float Vec3f::*axis, const TrackBar* bar) {
    if (app_.State.SyncingTrackBars)
        return;
    Dummy1.Position.*axis = float(bar->Value());
    Viewport3D1->Redraw();
}

void TForm4::TrackBar1Change() { FollowTrackBar(&Vec3f::X, TrackBar1); }
void TForm4::TrackBar2Change() { FollowTrackBar(&Vec3f::Y, TrackBar2); }
void TForm4::TrackBar4Change() { FollowTrackBar(&Vec3f::Z, TrackBar4); }

void TForm4::TrackBar3Change() {
    if (app_.State.SyncingTrackBars)
        return;
    Timer2->SetEnabled(true);
}

void TForm4::TrackBar5Change() {
    if (app_.State.SyncingTrackBars)
        return;
    Timer2->SetEnabled(true);
}

void TForm4::Timer1Timer() {
    AppState& s = app_.State;
    if (!s.SceneReady || rebuilding_)
        return;
    const std::uint64_t revision = Scene.Revision();
    const Vec3f angles = Dummy1.RotationAngle;
    BlinkStep(Blink, app_.Form1->Rectangle1->FillColor(), s.Grid, Scene, s.UseCubes);
    // A fixed background holds the day-night cycle where it is.
    if (!s.Aids.FixedBackground) {
        Argb background = Viewport3D1->Color();
        DayNightStep(s.DayNightSpeed, background);
        Viewport3D1->SetColor(background);
    }
    if (!s.AnimationPaused)
        RotationStep(Dummy1.RotationAngle, app_.Form3->TrackBar1->Value(), app_.Form3->TrackBar2->Value(),
                     app_.Form3->TrackBar3->Value());
    UpdateStatusBarExecute();
    Gestures->Refresh();
    const Vec3f& now = Dummy1.RotationAngle;
    if (Scene.Revision() != revision || now.X != angles.X || now.Y != angles.Y || now.Z != angles.Z)
        Viewport3D1->Redraw();  // a new background colour asks for its own
}

void TForm4::Timer2Timer() {
    Timer2->SetEnabled(false);
    Action1Execute();
}

void TForm4::Viewport3D1MouseDown(Qt::MouseButton, float x, float y) {
    LastMouseX = x;
    LastMouseY = y;
    app_.State.AnimationPaused = true;
    Dummy1.RotationAngle.Z = 0;
    Viewport3D1->Redraw();
}

void TForm4::Viewport3D1MouseMove(Qt::MouseButtons buttons, float x, float y) {
    if (!(buttons & Qt::LeftButton))
        return;
    Dummy1.RotationAngle.X = float(double(Dummy1.RotationAngle.X) + double(y - LastMouseY) * 0.3);
    Dummy1.RotationAngle.Y = float(double(Dummy1.RotationAngle.Y) - double(x - LastMouseX) * 0.3);
    LastMouseX = x;
    LastMouseY = y;
    Viewport3D1->Redraw();
}

void TForm4::FormMouseWheel(int wheelDelta) {
    AppState& s = app_.State;
    if (!s.SceneReady)
        return;
    const int steps = wheelDelta / 120;
    double z = steps * ZoomStep + double(Dummy1.Position.Z);
    if (z < 0)
        z = 0;
    else if (z > MaxDistance)
        z = MaxDistance;
    Dummy1.Position.Z = float(z);
    {
        const SyncingTrackBarsScope syncing(s);
        TrackBar4->setValue(Dummy1.Position.Z);
    }
    Viewport3D1->Redraw();
}

// Only the maximum: a fixed height would also stop the window from shrinking.
void TForm4::FormResize() { TrackBar3->setMaximumHeight(int(Panel1->height() * 0.5)); }

void TForm4::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Guard([this] { FormResize(); });
}

void TForm4::showEvent(QShowEvent* event) {
    KeepOnScreen(this);
    QWidget::showEvent(event);
}

void TForm4::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    Guard([&] { FormMouseWheel(delta); });
}
