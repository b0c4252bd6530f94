#include "ScreenFit.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QVariant>
#include <QScreen>
#include <QWidget>

namespace {

bool Framed(const QWidget* window) { return window->frameGeometry() != window->geometry(); }

// The frame around window: its own once it has one, else that of another
// window the window manager has framed, else none.
QRect FrameOf(const QWidget* window) {
    if (Framed(window) || !window->isWindow())
        return window->frameGeometry();
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && Framed(other)) {
            const QRect g = other->geometry(), f = other->frameGeometry();
            return window->geometry().adjusted(f.left() - g.left(), f.top() - g.top(), f.right() - g.right(),
                                               f.bottom() - g.bottom());
        }
    return window->frameGeometry();
}

void FitInside(QWidget* window) {
    const QRect frame = FrameOf(window);
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    int x = std::min(frame.x(), area.x() + area.width() - frame.width());
    int y = std::min(frame.y(), area.y() + area.height() - frame.height());
    x = std::max(x, area.x());
    y = std::max(y, area.y());
    // A window's pos() is that of its frame.
    if (x != frame.x() || y != frame.y())
        window->move(window->pos() + QPoint(x - frame.x(), y - frame.y()));
}

}  // namespace

void KeepOnScreen(QWidget* window) {
    FitInside(window);
    if (Framed(window))
        return;
    // The window manager frames a window shown a moment later: looked at
    // again then, once, by its own frame.
    auto* watch = new QTimer(window);
    watch->setInterval(50);
    QObject::connect(watch, &QTimer::timeout, window, [window, watch, tries = 0]() mutable {
        const bool framed = window->isVisible() && Framed(window);
        if (framed)
            FitInside(window);
        if (framed || ++tries >= 60) {
            watch->stop();
            watch->deleteLater();
        }
    });
    watch->start();
}

namespace {

qint64 Covered(const QRect& a, const QRect& b) {
    const QRect both = a & b;
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

}  // namespace

QPoint PlaceBeside(QSize frame, const QRect& anchor, const QList<QRect>& taken, const QList<QRect>& tools,
                   const QRect& area) {
    QList<QPoint> places;
    for (const QRect& r : QList<QRect>{anchor} + tools + taken)
        places << QPoint(r.right() + 1, r.top()) << QPoint(r.left() - frame.width(), r.top())
               << QPoint(r.left(), r.bottom() + 1) << QPoint(r.left(), r.top() - frame.height())
               << QPoint(r.right() + 1, r.bottom() - frame.height() + 1)
               << QPoint(r.right() - frame.width() + 1, r.bottom() + 1);
    places << area.topLeft() << QPoint(area.right() - frame.width() + 1, area.top())
           << QPoint(area.left(), area.bottom() - frame.height() + 1)
           << QPoint(area.right() - frame.width() + 1, area.bottom() - frame.height() + 1);
    QPoint best = anchor.topLeft();
    qint64 bestCost = -1;
    for (QPoint at : places) {
        // Kept on the screen, as every window is.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - frame.width() + 1)));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - frame.height() + 1)));
        const QRect r(at, frame);
        qint64 onTools = 0, onOthers = Covered(r, anchor);
        for (const QRect& t : tools)
            onTools += Covered(r, t);
        for (const QRect& t : taken)
            onOthers += Covered(r, t);
        // Covering a tool window weighs more than any cover of the others.
        const qint64 cost = onTools * (qint64(area.width()) * area.height() + 1) + onOthers;
        if (bestCost < 0 || cost < bestCost) {
            best = at;
            bestCost = cost;
        }
    }
    return best;
}

void ShowToolWindow(QWidget* tool, QWidget* main, const QList<QWidget*>& others, const QList<QWidget*>& tools) {
    if (!tool->property("kelvaroPlaced").toBool() && main) {
        QScreen* screen = main->screen();
        QList<QRect> taken, toolPlaces;
        for (QWidget* w : others)
            if (w && w != tool && w->isVisible())
                taken << w->frameGeometry();
        for (QWidget* w : tools)
            if (w && w != tool && w->isVisible())
                toolPlaces << w->frameGeometry();
        // A frame as large as the main window's around the size asked for.
        const QSize frame = tool->size() + (main->frameGeometry().size() - main->size());
        if (screen)
            tool->move(PlaceBeside(frame, main->frameGeometry(), taken, toolPlaces, screen->availableGeometry()));
        tool->setProperty("kelvaroPlaced", true);
    }
    tool->setWindowState(tool->windowState() & ~Qt::WindowMinimized);
    tool->show();
    // Its size once laid out, and its frame once framed, may not be those guessed.
    KeepOnScreen(tool);
    tool->raise();
    tool->activateWindow();
}
