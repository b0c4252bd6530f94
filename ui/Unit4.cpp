/*
 * Draws the study's scene and turns user input into changes of its node Dummy1: the bars and the
 * wheel set its position, dragging sets its angles, and Timer1 animates it. Changes that need a
 * new grid go through Timer2, which waits and then calls the study's Rebuild; the study's Rebuilt
 * signal brings control back to ShowRebuild for drawing. Code that writes a position first and
 * then its bar sets State.SyncingTrackBars meanwhile, so that the bar's handler does not act on it
 * a second time.
 */
#include "Unit4.h"

#include <cmath>

#include <QScopedValueRollback>
#include <QWheelEvent>

#include "ProgramContext.h"
#include "PhotoDrop.h"
#include "ShapeGestures.h"
#include "StatusTexts.h"
#include "ViewCommands.h"
#include "ViewStatus.h"
#include "ViewTools.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/ElidedLabel.h"
#include "platform/WorkNotice.h"
#include "platform/Guard.h"
#include "platform/ScreenFit.h"
#include "platform/Timer.h"

// Scene refers to the study's own object, and Dummy1 and Camera1 refer into it, so the study must
// outlive this window.
TForm4::TForm4(ProgramContext& app) : Scene(app.study.Scene()), app_(app) {
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    Timer1 = new Timer(this, 100, true);
    Timer2 = new Timer(this, 500, false);
    Viewport3D1->SetScene(&Scene);
    // Lines of their own under the status bar, which keeps its three texts
    // whole, each shown while it has something to say: how alike two photos
    // are, what lies outside the gamut chosen, what lies beyond a cylinder's
    // greatest chroma.
    auto line = [this] {
        // The labels join the layout hidden and so take no room until they are shown.
        auto* label = new ElidedLabel(this);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setMinimumHeight(StatusBar1->minimumHeight());
        form4Layout->addWidget(label);
        label->hide();
        return label;
    };
    LikenessLabel = line();
    GamutLabel = line();
    ChromaLabel = line();

    // The shift bars span the same limits that the menu's shift commands test against, and the
    // distance bar ends where the wheel's zoom does.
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
    // The study follows the resolution and scale bars whatever writes them;
    // their handlers then act as described.
    connect(TrackBar3, &TrackBar::Change, this, [this] { app_.study.SetResolution(TrackBar3->Value()); });
    // Connected ahead of TrackBar5Change, so the study has the new scale before a rebuild is
    // scheduled. Unlike that handler, this one does not look at SyncingTrackBars: a scale set
    // while syncing still reaches the study.
    connect(TrackBar5, &TrackBar::Change, this, [this] { app_.study.SetScale(TrackBar5->Value()); });
    connect(TrackBar1, &TrackBar::Change, this, Guarded(d, this, &TForm4::TrackBar1Change));
    connect(TrackBar2, &TrackBar::Change, this, Guarded(d, this, &TForm4::TrackBar2Change));
    connect(TrackBar3, &TrackBar::Change, this, Guarded(d, this, &TForm4::TrackBar3Change));
    connect(TrackBar4, &TrackBar::Change, this, Guarded(d, this, &TForm4::TrackBar4Change));
    connect(TrackBar5, &TrackBar::Change, this, Guarded(d, this, &TForm4::TrackBar5Change));
    connect(Timer1, &Timer::Tick, this, Guarded(d, this, &TForm4::Timer1Timer));
    connect(Timer2, &Timer::Tick, this, Guarded(d, this, &TForm4::Timer2Timer));
    connect(Viewport3D1, &Viewport3D::MouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, double x, double y) {
        Guard([&] { Viewport3D1MouseDown(button, float(x), float(y)); });
    });
    connect(Viewport3D1, &Viewport3D::MouseMove, this, [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y) {
        Guard([&] { Viewport3D1MouseMove(buttons, float(x), float(y)); });
    });
    connect(Viewport3D1, &Viewport3D::MouseWheel, this, [this](int delta) { Guard([&] { FormMouseWheel(delta); }); });
    new PhotoDrop(app_, this);
    Tools = new ViewTools(app_, Viewport3D1, {TrackBar1, TrackBar2, TrackBar4});
    connect(Tools, &ViewTools::ViewMoved, this, [this] { UpdateStatusBarExecute(); });
    Commands = new ViewCommands(app_, {TrackBar1, TrackBar2, TrackBar3, TrackBar4, TrackBar5}, Viewport3D1, this);
    Gestures = new ShapeGestures(app_, Viewport3D1, Scene);
    // A click can arrive while there is no scene to look the cell up in, hence the test before it
    // is passed on.
    connect(Gestures, &ShapeGestures::Clicked, this, [this](std::int32_t cell, bool shift) {
        Guard([&] {
            if (app_.study.SceneReady())
                app_.study.ShapeClicked(cell, shift);
        });
    });
    // Drawing hangs on the signal, not on Action1Execute, so a rebuild started elsewhere, such as
    // by the grey levels' timer in TForm3, is shown as well.
    connect(&app_.study, &Study::Rebuilt, this, [this] { Guard([this] { ShowRebuild(); }); });
    connect(&app_.study, &Study::MarksChanged, this, [this] { Viewport3D1->Redraw(); });
    connect(&app_.study, &Study::GamutChanged, this, [this] {
        Guard([this] {
            Gestures->Refresh();
            Viewport3D1->Redraw();
        });
    });
    // Goes through Timer2 like the resolution and scale bars, so wishes that come together end in
    // one rebuild.
    connect(&app_.study, &Study::RebuildWanted, this, [this] { Timer2->SetEnabled(true); });
    // Queued: OpenGL starts while the window is being shown, in the middle of a load.
    connect(
        Viewport3D1, &Viewport3D::RenderFailed, this,
        [this](const QString& reason) { Guard([&] { app_.dialogs.ShowError(isVisible() ? this : nullptr, reason); }); },
        Qt::QueuedConnection);
}

TForm4::~TForm4() = default;

// Callers pass lambdas that capture their arguments by reference, so the handler must run before
// this returns and must not be stored.
void TForm4::Guard(const std::function<void()>& handler) { RunGuarded(app_.dialogs, this, handler); }

void TForm4::Action1Execute() {
    // Lasts for the scope, so the cursor is restored even when Rebuild throws.
    const BusyCursor busy;
    app_.study.Rebuild();
}

void TForm4::ShowRebuild() {
    const Study& study = app_.study;
    // Visibility is set on each rebuild, so a line left from the previous photo disappears when it
    // no longer applies.
    LikenessLabel->setVisible(study.Comparing());
    if (study.Comparing())
        LikenessLabel->setText(LikenessText(study.Alike().intersection, study.Alike().deltaE));
    ChromaLabel->setVisible(study.BeyondChroma() > 0);
    if (study.BeyondChroma() > 0)
        ChromaLabel->setText(BeyondChromaText(study.BeyondChroma(), study.Settings().Space));
    // The new scene may have put another shape under a pointer that has not moved, so the gestures
    // are refreshed before drawing.
    Gestures->Refresh();
    Viewport3D1->Redraw();
}

void TForm4::UpdateStatusBarExecute() {
    // The resolution is read from the grid and not from TrackBar3, so the text tells what is drawn
    // even while a rebuild is still waiting.
    Label1->setText(ViewStatusLabel1(app_.study.Grid().Resolution, TrackBar5->Value(), Dummy1.RotationAngle));
    Label2->setText(ViewStatusLabel2());
    Label3->setText(ViewStatusLabel3(TrackBar1->Value(), TrackBar2->Value(), TrackBar4->Value() - Camera1.Position.Z));
}

void TForm4::FollowTrackBar(float Vec3f::*axis, const TrackBar* bar) {
    // While syncing, the position is already set and the bar merely mirrors it; going on would
    // write it back and ask for a second redraw.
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
    // A new resolution needs a new grid, which is too much work for each step of a dragged bar, so
    // it is left to Timer2.
    Timer2->SetEnabled(true);
}

void TForm4::TrackBar5Change() {
    if (app_.State.SyncingTrackBars)
        return;
    Timer2->SetEnabled(true);
}

void TForm4::Timer1Timer() {
    AppState& s = app_.State;
    const Study& study = app_.study;
    // A tick must not step a scene that is absent or half rebuilt.
    if (!study.SceneReady() || study.Rebuilding())
        return;
    // Revision and angles are kept from before the steps, and the end of the tick compares them to
    // learn whether anything moved.
    const std::uint64_t revision = Scene.Revision();
    const Vec3f angles = Dummy1.RotationAngle;
    BlinkStep(Blink, s.ColourOfInterest, study.Grid(), Scene, study.Settings().UseCubes);
    // A fixed background holds the day-night cycle where it is.
    if (!study.Aids().FixedBackground) {
        // DayNightStep changes the colour in place, so it works on a copy that is then handed back
        // to the viewport.
        Argb background = Viewport3D1->Color();
        DayNightStep(s.DayNightSpeed, background);
        Viewport3D1->SetColor(background);
    }
    if (!s.AnimationPaused)
        RotationStep(Dummy1.RotationAngle, s.SpeedX, s.SpeedY, s.SpeedZ);
    UpdateStatusBarExecute();
    Gestures->Refresh();
    const Vec3f& now = Dummy1.RotationAngle;
    // Exact comparison of floats is enough here, since angles that were not stepped are still the
    // same values. A paused view in which nothing blinks is therefore not drawn again.
    if (Scene.Revision() != revision || now.X != angles.X || now.Y != angles.Y || now.Z != angles.Z)
        Viewport3D1->Redraw();  // a new background colour asks for its own
}

void TForm4::Timer2Timer() {
    // Stopped before the rebuild, as the timer would otherwise tick, and rebuild, again and again.
    Timer2->SetEnabled(false);
    Action1Execute();
}

void TForm4::Viewport3D1MouseDown(Qt::MouseButton, float x, float y) {
    LastMouseX = x;
    LastMouseY = y;
    // Any button stops the rotation, so that it does not work against a drag; it stays stopped
    // until AnimationPaused is cleared, as TForm3's Button5Click does.
    app_.State.AnimationPaused = true;
    Dummy1.RotationAngle.Z = 0;
    Viewport3D1->Redraw();
}

void TForm4::Viewport3D1MouseMove(Qt::MouseButtons buttons, float x, float y) {
    if (!(buttons & Qt::LeftButton))
        return;
    // Each move adds only the distance since the last one, at 0.3 per unit: 10 down adds 3 to X,
    // and 10 to the right takes 3 from Y. That is why the last position is updated on every move
    // of a drag.
    Dummy1.RotationAngle.X = float(double(Dummy1.RotationAngle.X) + double(y - LastMouseY) * 0.3);
    Dummy1.RotationAngle.Y = float(double(Dummy1.RotationAngle.Y) - double(x - LastMouseX) * 0.3);
    LastMouseX = x;
    LastMouseY = y;
    Viewport3D1->Redraw();
}

void TForm4::FormMouseWheel(int wheelDelta) {
    AppState& s = app_.State;
    if (!app_.study.SceneReady())
        return;
    // Qt reports 120 for one notch of a common wheel. The division drops the remainder: 240 gives
    // 2 steps, -120 gives -1 and 100 gives none.
    const int steps = wheelDelta / 120;
    double z = steps * ZoomStep + double(Dummy1.Position.Z);
    if (z < 0)
        z = 0;
    else if (z > MaxDistance)
        z = MaxDistance;
    Dummy1.Position.Z = float(z);
    {
        // The position is already set and clamped, so TrackBar4Change must not act on this write.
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
    // Takes the wheel events that reach the window itself; those over the viewport come through
    // its MouseWheel signal to the same handler.
    const int delta = event->angleDelta().y();
    Guard([&] { FormMouseWheel(delta); });
}
