// The 3D window's exports and aids with 10,000 spheres, in the real windows:
// File > Save view as PNG at four times the size (the picture drawn anew,
// its aids, the PNG encoded and the file written), and the time of an
// animation frame with the aids off and on. Needs a display with OpenGL:
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/rel/bench/view_bench [RUNS]
// AIDS=1 times the frame and names alone, 2 the legend, 3 the names without
// their lines, 4 the lines alone.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "AnsweringDialogs.h"
#include "AppContext.h"
#include "Median.h"
#include "Unit1.h"
#include "Unit4.h"
#include "ViewAids.h"
#include "ViewTools.h"
#include "Viewport3D.h"
#include "platform/Timer.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    // 10,000 occupied cells at resolution 100, one pixel each.
    QImage photo(100, 100, QImage::Format_RGB32);
    auto level = [](int index) { return (index * 255 + 98) / 99; };
    for (int i = 0; i < 10000; ++i)
        photo.setPixel(i % 100, i / 100, qRgb(level(i % 100), level((i / 100) % 100), level((i * 7) % 100)));
    AnsweringDialogs dialogs;
    dialogs.photo = dir.filePath("cells.png");
    dialogs.saved = dir.filePath("view.png");
    photo.save(dialogs.photo);
    AppContext app(dialogs);
    app.ProgramPath = dir.filePath("kelvaro");
    app.CreateForms();
    app.Form1->show();
    TForm1* f1 = app.Form1;
    TForm4* f4 = app.Form4;
    int frames = 0;
    QObject::connect(f4->Viewport3D1, &QOpenGLWidget::frameSwapped, [&] { ++frames; });
    auto drawn = [&](int before) {
        while (frames == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    f1->MenuItem48->trigger();  // resolution 100
    f1->MenuItem2->trigger();   // File > Open
    drawn(0);
    f4->Timer1->SetEnabled(false);  // the frames below are the only ones
    // The view whose picture at four times is 4752 x 3600.
    f4->resize(f4->size() + QSize(1188, 900) - f4->Viewport3D1->size());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("view %dx%d, %d shapes\n", f4->Viewport3D1->width(), f4->Viewport3D1->height(),
                f4->Scene.ShapeCount());

    // One animation frame: a tick of the timer until the window shows it.
    auto frame = [&] {
        const int before = frames;
        QElapsedTimer timer;
        timer.start();
        f4->Timer1Timer();
        drawn(before);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const int which = qEnvironmentVariableIntValue("AIDS");
    auto aids = [&](bool on) {
        f1->FrameItem->setChecked(on && which != 2 && which != 4);
        f1->SizeLegendItem->setChecked(on && which != 1 && which >= 0 && which < 3);
        if (which == 3)
            f4->Scene.Frame = LineSet();
        if (which == 4)
            f4->Scene.Frame = on ? FrameEdges() : LineSet();
    };
    // Off and on in turns, so that a slow spell of the machine falls on both.
    std::vector<double> off, on;
    for (int block = 0; block < runs * 3; ++block) {
        aids(block % 2);
        for (int i = 0; i < 3; ++i)
            frame();  // settle after the switch
        for (int i = 0; i < 10; ++i)
            (block % 2 ? on : off).push_back(frame());
    }
    // A frame drawn twice would hide in the next tick above: here each tick
    // is left alone until the view is idle.
    int swaps[2] = {0, 0};
    const int ticks = 10;
    for (const bool withAids : {false, true}) {
        aids(withAids);
        frame();
        for (int i = 0; i < ticks; ++i) {
            const int before = frames;
            f4->Timer1Timer();
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 150)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            swaps[withAids] += frames - before;
        }
    }
    std::printf("frames drawn per tick: aids off %.2f, on %.2f\n", swaps[0] / double(ticks), swaps[1] / double(ticks));
    const double offMedian = Median(off), onMedian = Median(on);
    std::printf("frame, median of %zu: aids off %.2f ms, on %.2f ms (%+.1f%%)\n",
                off.size(), offMedian, onMedian, (onMedian / offMedian - 1) * 100);

    // Saved with the frame, the names and the legend: the most there is to draw.
    aids(true);
    for (const int filter : {2, 5}) {
        dialogs.filter = filter;
        std::vector<double> times, drawing;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            f1->SaveViewItem->trigger();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            timer.restart();
            f4->Tools->Picture(4, filter < 3);
            drawing.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const QImage saved(dialogs.saved);
        std::printf("Save view as PNG, %s, %dx%d, %lld bytes: median of %d %.0f ms (drawing it alone %.0f ms)\n",
                    filter < 3 ? "with background" : "no background", saved.width(), saved.height(),
                    static_cast<long long>(QFileInfo(dialogs.saved).size()), runs, Median(times), Median(drawing));
    }
    return 0;
}
