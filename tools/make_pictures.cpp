// Draws the program's own pictures: the about box's nine eyes, each looking
// towards one region around it, and the application icon.
//   make_pictures OUTPUT_FOLDER
// writes about/eyes1.png ... about/eyes9.png and icons/kelvaro.png.
#include <cmath>
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

void DrawEye(QPainter& p, QPointF centre, double dx, double dy) {
    QPainterPath eye;
    const double w = 19, h = 13;
    eye.moveTo(centre.x() - w, centre.y());
    eye.quadTo(centre.x(), centre.y() - 2 * h, centre.x() + w, centre.y());
    eye.quadTo(centre.x(), centre.y() + 2 * h, centre.x() - w, centre.y());
    p.setPen(QPen(QColor(40, 40, 50), 2.2));
    p.setBrush(Qt::white);
    p.drawPath(eye);
    p.save();
    p.setClipPath(eye);
    const QPointF iris(centre.x() + dx * 8.5, centre.y() + dy * 6.5);
    QRadialGradient g(iris, 10);
    g.setColorAt(0.0, QColor(90, 200, 150));
    g.setColorAt(0.7, QColor(30, 110, 170));
    g.setColorAt(1.0, QColor(20, 50, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(iris, 10, 10);
    p.setBrush(QColor(15, 15, 20));
    p.drawEllipse(iris, 4.5, 4.5);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(iris + QPointF(-3, -3), 2, 2);
    p.restore();
    // The brow follows the look a little.
    p.setPen(QPen(QColor(60, 45, 35), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath brow;
    const double lift = dy < 0 ? -4 : (dy > 0 ? 2 : 0);
    brow.moveTo(centre.x() - 16, centre.y() - 20 + lift);
    brow.quadTo(centre.x() + dx * 3, centre.y() - 29 + lift, centre.x() + 16, centre.y() - 20 + lift);
    p.drawPath(brow);
}

QImage Eyes(int column, int row) {
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double dx = column - 1, dy = row - 1;
    DrawEye(p, QPointF(27, 52), dx, dy);
    DrawEye(p, QPointF(73, 52), dx, dy);
    return image;
}

QImage Icon() {
    const int s = 256;
    QImage image(s, s, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, s);
    back.setColorAt(0, QColor(52, 56, 70));
    back.setColorAt(1, QColor(22, 24, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(8, 8, s - 16, s - 16), 40, 40);
    // The colour cube seen from a corner: black at the back, white in front.
    const QPointF o(128, 206), ex(-72, -37), ey(72, -37), ez(0, -84);
    auto at = [&](double r, double g, double b) { return o + ex * (1 - r) + ey * g + ez * b; };
    struct Sphere {
        double r, g, b, radius;
    };
    const Sphere spheres[] = {{0.9, 0.3, 0.2, 15}, {0.3, 0.8, 0.4, 12}, {0.25, 0.4, 0.9, 13}, {0.9, 0.85, 0.3, 11},
                              {0.6, 0.5, 0.55, 17}, {0.8, 0.4, 0.8, 10}, {0.4, 0.8, 0.85, 10}};
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    for (double a : {0.0, 1.0})
        for (double b : {0.0, 1.0}) {
            p.drawLine(at(0, a, b), at(1, a, b));
            p.drawLine(at(a, 0, b), at(a, 1, b));
            p.drawLine(at(a, b, 0), at(a, b, 1));
        }
    p.setPen(QPen(QColor(235, 60, 60), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(0, 0, 0), at(1, 0, 0));
    p.setPen(QPen(QColor(60, 210, 90), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(0, 0, 0), at(0, 1, 0));
    p.setPen(QPen(QColor(70, 120, 245), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(0, 0, 0), at(0, 0, 1));
    p.setPen(Qt::NoPen);
    for (const Sphere& sp : spheres) {
        const QPointF c = at(sp.r, sp.g, sp.b);
        const QColor colour = QColor::fromRgbF(float(sp.r), float(sp.g), float(sp.b));
        QRadialGradient g(c + QPointF(-sp.radius / 3, -sp.radius / 3), sp.radius * 1.3);
        g.setColorAt(0, colour.lighter(160));
        g.setColorAt(0.6, colour);
        g.setColorAt(1, colour.darker(180));
        p.setBrush(g);
        p.drawEllipse(c, sp.radius, sp.radius);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("about"));
    out.mkpath(QStringLiteral("icons"));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (!Eyes(column, row).save(out.filePath(QStringLiteral("about/eyes%1.png").arg(row * 3 + column + 1))))
                return 1;
    return Icon().save(out.filePath(QStringLiteral("icons/kelvaro.png"))) ? 0 : 1;
}
