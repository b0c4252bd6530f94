/*
 * Wires a fixed-size tool window whose track bars feed the rest of the program. Through the bars'
 * Change signals the speeds and the slide-show time-out reach app_.State and the grey levels reach
 * app_.study, so a preset button has only to set bars. A change of grey level also starts Timer1,
 * whose tick rebuilds the study. The window refuses to show until the study has a scene.
 */
#include "Unit3.h"

#include <QShowEvent>

#include "ProgramContext.h"
#include "Navigation.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/ScreenFit.h"
#include "platform/TitleBar.h"
#include "platform/Timer.h"

TForm3::TForm3(ProgramContext& app) : app_(app) {
    setupUi(this);
    // Keeps this window out of Qt's count of open windows that hold the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(349, 509);
    GiveOwnTitleBar(this);
    Timer1 = new Timer(this, 500, false);
    const std::pair<TrackBar*, const char*> names[] = {
        {TrackBar1, "Rotation speed about X"}, {TrackBar2, "Rotation speed about Y"},
        {TrackBar3, "Rotation speed about Z"}, {TrackBar4, "Day-night speed"},
        {TrackBar5, "Diffuse grey level"},      {TrackBar6, "Specular grey level"}};
    for (const auto& [bar, name] : names)
        bar->SetName(QLatin1String(name));
    TrackBar7->SetName(QStringLiteral("Slide show timeout"),
                       [](double v) { return QStringLiteral("%1 s").arg(static_cast<int>(v)); });

    Dialogs& d = app_.dialogs;
    const struct {
        QPushButton* button;
        void (TForm3::*handler)();
    } buttons[] = {{Button2, &TForm3::Button2Click}, {Button3, &TForm3::Button3Click},
                   {Button4, &TForm3::Button4Click}, {Button1, &TForm3::Button1Click},
                   {Button5, &TForm3::Button5Click}, {Button6, &TForm3::Button6Click}};
    for (const auto& b : buttons)
        connect(b.button, &QPushButton::clicked, this, Guarded(d, this, b.handler));
    // Each is both the change and the click handler, so a click reloads even an unchanged value.
    const struct {
        TrackBar* bar;
        void (TForm3::*handler)();
    } bars[] = {{TrackBar4, &TForm3::TrackBar4Click}, {TrackBar5, &TForm3::TrackBar5Click},
                {TrackBar6, &TForm3::TrackBar6Click}, {TrackBar7, &TForm3::TrackBar7Click}};
    for (const auto& b : bars) {
        connect(b.bar, &TrackBar::Change, this, Guarded(d, this, b.handler));
        connect(b.bar, &TrackBar::Click, this, Guarded(d, this, b.handler));
    }
    connect(Timer1, &Timer::Tick, this, Guarded(d, this, &TForm3::Timer1Timer));
    // What the other windows read of these bars lives in the program's state
    // and the study, following every change.
    AppState& s = app_.State;
    // s names app_.State itself, not a local object, so the capture by reference stays valid after
    // the constructor returns.
    connect(TrackBar1, &TrackBar::Change, this, [this, &s] { s.SpeedX = TrackBar1->Value(); });
    connect(TrackBar2, &TrackBar::Change, this, [this, &s] { s.SpeedY = TrackBar2->Value(); });
    connect(TrackBar3, &TrackBar::Change, this, [this, &s] { s.SpeedZ = TrackBar3->Value(); });
    for (TrackBar* level : {TrackBar5, TrackBar6})
        connect(level, &TrackBar::Change, this,
                [this] { app_.study.SetLightLevels(TrackBar5->Value(), TrackBar6->Value()); });
    connect(TrackBar7, &TrackBar::Change, this, [this, &s] { s.SlideShowTimeout = TrackBar7->Value(); });
    // The values that setupUi left in the bars came before these connections, so no signal
    // reported them: the time-out and the grey levels are copied here once.
    s.SlideShowTimeout = TrackBar7->Value();
    app_.study.SetLightLevels(TrackBar5->Value(), TrackBar6->Value());

    // Comes after the connections, so that the bars' Change signals carry the starting speeds into
    // app_.State.
    SetSpeeds(50, 0, 2);
}

void TForm3::SetSpeeds(double x, double y, double z) {
    TrackBar1->setValue(x);
    TrackBar2->setValue(y);
    TrackBar3->setValue(z);
}

bool TForm3::FormShow() { return app_.study.SceneReady(); }

// Refused before it is mapped, so that nothing flashes on the screen.
void TForm3::setVisible(bool visible) {
    // Only the step from hidden to shown is tested; hiding the window, or showing one already up,
    // goes straight through.
    if (visible && !isVisible() && !FormShow())
        return;
    QWidget::setVisible(visible);
}

void TForm3::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, as when a minimised window is restored, and
    // leaves the place alone. Centring subtracts half the size: with the main window's centre at
    // (960, 540), the 349 by 509 form moves to (786, 286).
    if (!event->spontaneous() && app_.Actions.MainFrame)
        move(app_.Actions.MainFrame().center() - rect().center());
    KeepOnScreen(this);
    QWidget::showEvent(event);
}

void TForm3::Button2Click() { SetSpeeds(50, 0, 2); }
void TForm3::Button3Click() { SetSpeeds(-70, 20, 45); }
void TForm3::Button4Click() { SetSpeeds(0, -100, 80); }

void TForm3::Button1Click() {
    // The bars' own handlers do the rest. Both grey levels share Timer1, whose tick cannot come
    // before this method returns, so changing the two leads to one rebuild.
    SetSpeeds(0, 0, 0);
    TrackBar4->setValue(3);
    TrackBar5->setValue(20);
    TrackBar6->setValue(20);
    TrackBar7->setValue(5);
}

// As Animation > Run.
void TForm3::Button5Click() { app_.State.AnimationPaused = false; }

void TForm3::Button6Click() { close(); }

void TForm3::TrackBar4Click() { app_.State.DayNightSpeed = static_cast<std::int32_t>(TrackBar4->Value()); }

void TForm3::TrackBar5Click() { Timer1->SetEnabled(true); }

void TForm3::TrackBar6Click() { Timer1->SetEnabled(true); }

void TForm3::TrackBar7Click() { app_.Actions.SlideShowInterval(SlideShowInterval(TrackBar7->Value())); }

void TForm3::Timer1Timer() {
    // Stopped first, so that a start gives one rebuild, and a Rebuild that throws is not repeated
    // at the next tick.
    Timer1->SetEnabled(false);
    app_.study.Rebuild();
}
