#include "Unit4.h"

#include "AppContext.h"
#include "PhotoLoader.h"
#include "Unit1.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"

TForm4::TForm4(AppContext& app) : app_(app) {
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    app_.State.Grid.SetPlaceholder();
    TrackBar1->setMin(float(-ShiftLimit));
    TrackBar1->setMax(float(ShiftLimit));
    TrackBar2->setMin(float(-ShiftLimit));
    TrackBar2->setMax(float(ShiftLimit));
    TrackBar4->setMax(MaxDistance);
}

TForm4::~TForm4() = default;

void TForm4::Action1Execute() {
    const BusyCursor busy;
    ColorGrid& grid = app_.State.Grid;
    DeleteSpheresExecute();
    grid.Resolution = static_cast<std::int32_t>(TrackBar3->Value());
    grid.CellCount = grid.Resolution * grid.Resolution * grid.Resolution;
    InitSpheresExecute();
    AnalyzeImageExecute();
}

void TForm4::DeleteSpheresExecute() { app_.State.Grid.ReleaseCells(); }

void TForm4::InitSpheresExecute() { app_.State.Grid.InitSpheres(); }

void TForm4::AnalyzeImageExecute() {
    if (!AnalyzeImage(app_.State.Grid, ViewOf(app_.Form1->ImageViewer1->Bitmap())))
        app_.dialogs.ShowMessage(this, QStringLiteral("Oops!"));
}

void TForm4::FormResize() { TrackBar3->setFixedHeight(int(Panel1->height() * 0.5)); }

void TForm4::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RunGuarded(app_.dialogs, this, [this] { FormResize(); });
}
