#include "Viewport3D.h"

#include <QPainter>

Viewport3D::Viewport3D(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void Viewport3D::SetColor(std::uint32_t argb) {
    if (argb == color_)
        return;
    color_ = argb;
    update();
}

void Viewport3D::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(color_ | 0xFF000000u));
}
