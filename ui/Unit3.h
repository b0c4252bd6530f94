#pragma once
#include <QWidget>

#include "ui_Unit3.h"

struct ProgramContext;
class Timer;

// "Animation parameters": rotation speeds, day-night speed, the shapes' grey
// levels and the slide-show time-out, read by the other windows.
class TForm3 : public QWidget, public Ui::TForm3Design {
    Q_OBJECT
public:
    explicit TForm3(ProgramContext& app);

    Timer* Timer1;  // the delayed rebuild after a change of the grey levels

    // Whether the dialog may show: before the first analysed photo it closes at once.
    bool FormShow();
    void Button2Click();  // Preset 1
    void Button3Click();  // Preset 2
    void Button4Click();  // Preset 3
    void Button1Click();  // Reset
    void Button5Click();  // Run
    void Button6Click();  // Close
    void TrackBar4Click();
    void TrackBar5Click();
    void TrackBar6Click();
    void TrackBar7Click();
    void Timer1Timer();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetSpeeds(double x, double y, double z);

    ProgramContext& app_;
};
