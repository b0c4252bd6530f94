/*
 * Stores a colour and its painted variant; changing either schedules a repaint, which blends the
 * variant over checks.
 */
#include "ColorSwatch.h"

#include <QPainter>

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent) {}

void ColorSwatch::SetFillColor(std::uint32_t argb, std::uint32_t painted) {
    if (argb == fill_ && painted == painted_)
        return;
    fill_ = argb;
    painted_ = painted;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Checks behind the fill show a transparent pixel's alpha.
    p.fillRect(rect(), QBrush(Qt::lightGray, Qt::Dense4Pattern));
    p.fillRect(rect(), QColor::fromRgba(painted_));
    p.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline spans width plus one, so 20 pixels need 19 to keep the right edge
    // inside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
