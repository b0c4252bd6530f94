#include "Unit3.h"

#include "AppContext.h"

TForm3::TForm3(AppContext& app) : app_(app) {
    setWindowTitle(QStringLiteral("Animation parameters"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(349, 509);
}
