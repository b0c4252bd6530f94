#pragma once
#include <functional>

#include <QPoint>
#include <QWidget>

#include "ui_Unit5.h"

struct ProgramContext;
class Timer;

// "About program": name, version, copyright, the maker's address, and a pair
// of eyes that follow the pointer.
class TForm5 : public QWidget, public Ui::TForm5Design {
    Q_OBJECT
public:
    explicit TForm5(ProgramContext& app);

    Timer* Timer1;
    // Where the pointer is on the screen; tests put it where they like.
    std::function<QPoint()> PointerPosition;

    void Button1Click();  // Close
    void Timer1Timer();   // the picture that faces the pointer
    void Label2Click();   // the maker's web address

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProgramContext& app_;
};
