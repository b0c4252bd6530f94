#include "Unit3.h"

#include "AppContext.h"

TForm3::TForm3(AppContext& app) : app_(app) {
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    TrackBar1->setValue(50);
    TrackBar2->setValue(0);
    TrackBar3->setValue(2);
}
