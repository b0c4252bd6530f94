#include "ScreenFit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void KeepOnScreen(QWidget* window) {
    const QRect frame = window->frameGeometry();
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
        window->move(x, y);
}
