#pragma once
#include <QWidget>

#include "Animation.h"
#include "SceneModel.h"
#include "ui_Unit4.h"

struct ProgramContext;
class ShapeGestures;
class ViewCommands;
class ViewTools;
class Timer;
class QLabel;

// "3D color distribution": the study's grid as a scene of spheres or cubes
// in the box of its colour space, with the controls that turn, shift and
// zoom it. The scene is the study's; this window draws it and moves it.
class TForm4 : public QWidget, public Ui::TForm4Design {
    Q_OBJECT
public:
    explicit TForm4(ProgramContext& app);
    ~TForm4() override;

    SceneModel& Scene;
    SceneNode& Dummy1 = Scene.Dummy1;
    Camera& Camera1 = Scene.Camera1;
    Timer* Timer1;  // the animation tick
    Timer* Timer2;  // the delayed rebuild
    BlinkState Blink;
    float LastMouseX = 0;
    float LastMouseY = 0;
    // Names the shape under the pointer, passes clicks on shapes on.
    ShapeGestures* Gestures;
    // Saves the view, exports the grid, and the aids for reading the view.
    ViewTools* Tools;
    // The main menu's commands that turn, move and zoom this view.
    ViewCommands* Commands;
    // How alike the two photos of a comparison are; hidden without one.
    QLabel* LikenessLabel;
    QLabel* GamutLabel;
    QLabel* ChromaLabel;

    void Action1Execute();  // the full rebuild
    void UpdateStatusBarExecute();

    void TrackBar1Change();
    void TrackBar2Change();
    void TrackBar3Change();
    void TrackBar4Change();
    void TrackBar5Change();
    void Timer1Timer();
    void Timer2Timer();
    void Viewport3D1MouseDown(Qt::MouseButton button, float x, float y);
    void Viewport3D1MouseMove(Qt::MouseButtons buttons, float x, float y);
    void FormMouseWheel(int wheelDelta);
    void FormResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Guard(const std::function<void()>& handler);
    // Dummy1's position on one axis := the track bar's value, unless syncing.
    void FollowTrackBar(float Vec3f::*axis, const TrackBar* bar);
    // After the study rebuilt: the new scene drawn, the likeness told.
    void ShowRebuild();

    ProgramContext& app_;
};
