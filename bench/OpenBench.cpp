// File > Open of a photo in the real windows, from the command until the
// photo and its 3D scene have been drawn on the screen, as a person sees it.
// Needs a display with OpenGL:
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/rel/bench/open_bench PHOTO [RUNS]
// The first Open of a run also starts OpenGL; it is reported apart. Then
// each colour space is chosen in turn.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "AnsweringDialogs.h"
#include "AppContext.h"
#include "ImageViewer.h"
#include "Median.h"
#include "Unit1.h"
#include "Unit4.h"
#include "gamut/GamutMenu.h"

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: open_bench PHOTO [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
    QTemporaryDir dir;
    AnsweringDialogs dialogs;
    dialogs.photo = QString::fromLocal8Bit(argv[1]);
    AppContext app(dialogs);
    app.ProgramPath = dir.filePath("kelvaro");
    app.CreateForms();
    app.Form1->show();
    // As the program after its start (AppContext::WarmUpWhileIdle), done
    // before the user has chosen a photo; KELVARO_COLD=1 leaves it out.
    if (!qEnvironmentVariableIsSet("KELVARO_COLD")) {
        QElapsedTimer warming;
        warming.start();
        app.WarmUpWhileIdle();
        QCoreApplication::processEvents();
        std::printf("OpenGL warmed up while idle after the start: %.0f ms\n", double(warming.nsecsElapsed()) / 1e6);
    }
    PaintCounter photoPaints;
    app.Form1->ImageViewer1->installEventFilter(&photoPaints);
    int frames = 0;
    QObject::connect(app.Form4->Viewport3D1, &QOpenGLWidget::frameSwapped, [&] { ++frames; });

    std::vector<double> loaded, shown;
    double first = 0, firstLoad = 0;
    for (int run = 0; run < runs; ++run) {
        const int paintsBefore = photoPaints.paints, framesBefore = frames;
        QElapsedTimer timer;
        timer.start();
        app.Form1->MenuItem2->trigger();  // decode, count, build the scene
        const double load = double(timer.nsecsElapsed()) / 1e6;
        while (photoPaints.paints == paintsBefore || frames == framesBefore)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double all = double(timer.nsecsElapsed()) / 1e6;
        if (run == 0) {
            first = all;
            firstLoad = load;
            continue;
        }
        loaded.push_back(load);
        shown.push_back(all);
    }
    std::printf("Open of %s: first %.0f ms, %.0f of them loading and counting (the 3D window and OpenGL start)",
                argv[1], first, firstLoad);
    if (runs > 1)
        std::printf("; then median of %d: loaded and counted %.0f ms, photo and scene shown %.0f ms", runs - 1,
                    Median(loaded), Median(shown));
    std::printf("\n");
    // A menu item chosen a second after the last frame, as a person reaches
    // the menu: the time until its new frame is drawn.
    const auto chosen = [&](QAction* item) {
        QElapsedTimer reaching;
        reaching.start();
        while (reaching.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const int framesBefore = frames;
        QElapsedTimer timer;
        timer.start();
        item->trigger();
        while (frames == framesBefore)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    // View > Colour space: a rebuild of the photo in memory, no decoding.
    for (QAction* item : {app.Form1->SpaceHsvItem, app.Form1->SpaceLabItem, app.Form1->SpaceOklabItem,
                          app.Form1->SpaceLchItem, app.Form1->SpaceOklchItem, app.Form1->SpaceRgbItem})
        std::printf("  switch to %s, drawn: %.0f ms\n", qPrintable(item->text()), chosen(item));
    // View > Gamut in CIELAB: the verdict, the figures and the outline.
    app.Form1->SpaceLabItem->trigger();
    for (QAction* item : app.Gamut->Targets->actions())
        if (item->text() == QLatin1String("sRGB") || item->text() == QLatin1String("Display P3"))
            std::printf("  gamut %s chosen in CIELAB, drawn: %.0f ms\n", qPrintable(item->text()), chosen(item));
    return 0;
}
