#pragma once
#include <QWidget>

#include "ui_Unit4.h"

struct AppContext;

// "3D color distribution": the colour grid of the current photo as a scene.
class TForm4 : public QWidget, public Ui::TForm4Design {
    Q_OBJECT
public:
    explicit TForm4(AppContext& app);
    ~TForm4() override;

    void Action1Execute();  // the full rebuild
    void DeleteSpheresExecute();
    void InitSpheresExecute();
    void AnalyzeImageExecute();
    void FormResize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppContext& app_;
};
