#pragma once
#include <QObject>

#include "SceneModel.h"

struct ProgramContext;
class TrackBar;
class Viewport3D;

// The main menu's commands that act on the 3D view: turn, move and zoom it
// in steps, choose the grid resolution, restore the default view values.
// They move the 3D window's scene node and track bars, as they always did;
// the main menu's items are tied to them when the windows are made.
class ViewCommands : public QObject {
    Q_OBJECT
public:
    struct Bars {
        TrackBar* Shift;     // horizontal shift, TrackBar1
        TrackBar* Rise;      // vertical shift, TrackBar2
        TrackBar* Resolution;  // TrackBar3
        TrackBar* Distance;  // TrackBar4
        TrackBar* Scale;     // TrackBar5
    };
    ViewCommands(ProgramContext& app, Bars bars, Viewport3D* view, QObject* parent);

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

private:
    void Rotate(float Vec3f::*axis, double step);
    void Shift(float Vec3f::*axis, int direction, double step, double bound, TrackBar* mirror);
    void SetResolution(int resolution);

    ProgramContext& app_;
    Bars bars_;
    Viewport3D* view_;
};
