/*
 * Carries out menu commands on the scene's node Dummy1, which the study owns and TForm4 displays.
 * Most commands are one call to Rotate, Shift or SetResolution with their own axis, sign or value.
 * Rotate and Shift write the node directly and then redraw, and Shift also mirrors the new
 * position in a track bar. SetResolution works the other way round: it sets the bar and lets the
 * bar's handlers act.
 */
#include "ViewCommands.h"

#include "ProgramContext.h"
#include "Viewport3D.h"
#include "platform/TrackBar.h"

ViewCommands::ViewCommands(ProgramContext& app, Bars bars, Viewport3D* view, QObject* parent)
    : QObject(parent), app_(app), bars_(bars), view_(view) {}

void ViewCommands::Rotate(float Vec3f::*axis, double step) {
    if (!app_.study.SceneReady())
        return;
    // A reference into the node, picked by the member pointer, so the assignment below changes the
    // scene itself. The angle is not wrapped, and keeps growing past a full turn.
    float& angle = app_.study.Scene().Dummy1.RotationAngle.*axis;
    angle = static_cast<float>(double(angle) + step);
    view_->Redraw();
}

void ViewCommands::MenuItem16Click() { Rotate(&Vec3f::X, RotateStep); }
void ViewCommands::MenuItem17Click() { Rotate(&Vec3f::X, -RotateStep); }
void ViewCommands::MenuItem18Click() { Rotate(&Vec3f::Y, RotateStep); }
void ViewCommands::MenuItem19Click() { Rotate(&Vec3f::Y, -RotateStep); }
void ViewCommands::MenuItem20Click() { Rotate(&Vec3f::Z, RotateStep); }
void ViewCommands::MenuItem21Click() { Rotate(&Vec3f::Z, -RotateStep); }

void ViewCommands::Shift(float Vec3f::*axis, int direction, double step, double bound, TrackBar* mirror) {
    if (!app_.study.SceneReady())
        return;
    float& value = app_.study.Scene().Dummy1.Position.*axis;
    // The test is strict and made before the step.
    if (direction > 0 ? !(double(value) < bound) : !(double(value) > bound))
        return;
    // Since the bound is tested before the step, the last step may pass it: with a bound of 10 and
    // a step of 3, 9 becomes 12 and the next call is refused.
    value = static_cast<float>(double(value) + direction * step);
    {
        // Without this, the bar's Change handler in TForm4 would write the position back from the
        // bar and redraw a second time.
        const SyncingTrackBarsScope syncing(app_.State);
        mirror->setValue(value);
    }
    view_->Redraw();
}

void ViewCommands::MenuItem24Click() { Shift(&Vec3f::X, -1, ShiftStep, -ShiftLimit, bars_.Shift); }
void ViewCommands::MenuItem25Click() { Shift(&Vec3f::X, +1, ShiftStep, ShiftLimit, bars_.Shift); }
void ViewCommands::MenuItem26Click() { Shift(&Vec3f::Y, -1, ShiftStep, -ShiftLimit, bars_.Rise); }
void ViewCommands::MenuItem27Click() { Shift(&Vec3f::Y, +1, ShiftStep, ShiftLimit, bars_.Rise); }
// Z runs from 0 to MaxDistance, the same range that the mouse wheel keeps to, while X and Y have
// limits on both sides of zero.
void ViewCommands::MenuItem11Click() { Shift(&Vec3f::Z, -1, ZoomStep, 0.0, bars_.Distance); }
void ViewCommands::MenuItem12Click() { Shift(&Vec3f::Z, +1, ZoomStep, MaxDistance, bars_.Distance); }

// The track bar's own change handler schedules the rebuild.
void ViewCommands::SetResolution(int resolution) { bars_.Resolution->setValue(resolution); }

// No syncing scope is set on this path, unlike in Shift, because here TrackBar3Change has to act:
// it starts the timer that rebuilds the grid.
void ViewCommands::MenuItem30Click() { SetResolution(10); }
void ViewCommands::MenuItem31Click() { SetResolution(20); }
void ViewCommands::MenuItem41Click() { SetResolution(30); }
void ViewCommands::MenuItem42Click() { SetResolution(40); }
void ViewCommands::MenuItem43Click() { SetResolution(50); }
void ViewCommands::MenuItem44Click() { SetResolution(60); }
void ViewCommands::MenuItem45Click() { SetResolution(70); }
void ViewCommands::MenuItem46Click() { SetResolution(80); }
void ViewCommands::MenuItem47Click() { SetResolution(90); }
void ViewCommands::MenuItem48Click() { SetResolution(100); }

void ViewCommands::MenuItem33Click() {
    // A reference, so the zeros go straight into the study's scene; the bars for X and Y are then
    // set to match.
    SceneNode& node = app_.study.Scene().Dummy1;
    node.RotationAngle = {0, 0, 0};
    node.Position.X = 0;
    node.Position.Y = 0;
    {
        const SyncingTrackBarsScope syncing(app_.State);
        bars_.Shift->setValue(node.Position.X);
        bars_.Rise->setValue(node.Position.Y);
        bars_.Resolution->setValue(50);
        bars_.Distance->setValue(0);
        bars_.Scale->setValue(50);
    }
    view_->Redraw();
}
