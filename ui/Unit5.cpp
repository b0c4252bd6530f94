#include "Unit5.h"

#include "AppContext.h"

TForm5::TForm5(AppContext& app) : app_(app) {
    setWindowTitle(QStringLiteral("About program"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(324, 268);
}
