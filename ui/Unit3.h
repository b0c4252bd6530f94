#pragma once
#include <QWidget>

#include "ui_Unit3.h"

struct AppContext;

// "Animation parameters": rotation speeds, day-night speed, the shapes' grey
// levels and the slide-show time-out, read by the other windows.
class TForm3 : public QWidget, public Ui::TForm3Design {
    Q_OBJECT
public:
    explicit TForm3(AppContext& app);

private:
    AppContext& app_;
};
