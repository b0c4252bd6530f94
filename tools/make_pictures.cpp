// Draws the program's own pictures: the about box's nine eyes, each looking
// towards one region around it, and the application icon.
//   make_pictures OUTPUT_FOLDER
// writes about/eyes1.png ... about/eyes9.png, icons/kelvaro.png and the
// desktop theme's icons/hicolor/SIZE/apps/kelvaro.png and .svg.
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Draws one eye and its brow around centre. dx and dy give the look, from -1 (left, up) to 1
// (right, down), and move only the iris, the pupil, its glint and the brow, not the outline.
void DrawEye(QPainter& p, QPointF centre, double dx, double dy) {
    QPainterPath eye;
    const double w = 19, h = 13;
    eye.moveTo(centre.x() - w, centre.y());
    // A quadratic curve reaches half way to its control point, so a control point 2 * h away puts
    // the lid's top h = 13 above the centre. The outline is thus 38 wide and 26 high.
    eye.quadTo(centre.x(), centre.y() - 2 * h, centre.x() + w, centre.y());
    eye.quadTo(centre.x(), centre.y() + 2 * h, centre.x() - w, centre.y());
    p.setPen(QPen(QColor(40, 40, 50), 2.2));
    p.setBrush(Qt::white);
    p.drawPath(eye);
    p.save();
    // The iris has radius 10 and shifts by up to 6.5 vertically, so looking up or down it would
    // reach 16.5 from the centre, past the lid at 13. The clip cuts it off there.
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
    // Ends the clip as well, without which the brow, lying wholly above the outline, would not
    // appear.
    p.restore();
    // The brow follows the look a little.
    p.setPen(QPen(QColor(60, 45, 35), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath brow;
    // y grows downwards, so -4 raises the brow for an upward look and 2 lowers it for a downward
    // one.
    const double lift = dy < 0 ? -4 : (dy > 0 ? 2 : 0);
    brow.moveTo(centre.x() - 16, centre.y() - 20 + lift);
    brow.quadTo(centre.x() + dx * 3, centre.y() - 29 + lift, centre.x() + 16, centre.y() - 20 + lift);
    p.drawPath(brow);
}

// One picture of the nine. Column and row run from 0 to 2 and become a look of -1, 0 or 1 each
// way, so column 1, row 1 looks straight ahead. With centres at 27 and 73 the outlines span 8 to
// 46 and 54 to 92 of the 100 pixels.
QImage Eyes(int column, int row) {
    QImage image(100, 100, QImage::Format_ARGB32);
    // A new QImage's pixels are uninitialised, so they must be cleared before anything is blended
    // onto them.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double dx = column - 1, dy = row - 1;
    DrawEye(p, QPointF(27, 52), dx, dy);
    DrawEye(p, QPointF(73, 52), dx, dy);
    return image;
}

// The icon's drawing at 256 units a side, for a painter and for SVG alike.
const QPointF CubeOrigin(128, 206), CubeX(-72, -37), CubeY(72, -37), CubeZ(0, -84);
// Projects a colour with parts from 0 to 1 to its place in the drawing. Red runs against CubeX,
// hence 1 - r: black lands at (56, 169), pure red at (128, 206) and white at (200, 85).
QPointF CubeAt(double r, double g, double b) { return CubeOrigin + CubeX * (1 - r) + CubeY * g + CubeZ * b; }
// A ball in the cube. r, g and b give both its place, through CubeAt, and its colour; radius is in
// the drawing's 256 units.
struct IconSphere {
    double r, g, b, radius;
};
// The order counts: both drawings paint the balls from first to last, so a later one covers an
// earlier one where they overlap.
const IconSphere IconSpheres[] = {{0.9, 0.3, 0.2, 15}, {0.3, 0.8, 0.4, 12}, {0.25, 0.4, 0.9, 13}, {0.9, 0.85, 0.3, 11},
                                  {0.6, 0.5, 0.55, 17}, {0.8, 0.4, 0.8, 10}, {0.4, 0.8, 0.85, 10}};
// The cube's edges (pairs of corners) and its three axes in their colours.
std::vector<std::pair<QPointF, QPointF>> CubeEdges() {
    std::vector<std::pair<QPointF, QPointF>> edges;
    // a and b pick one of four corners of a cube face, and each pick gives one edge along red,
    // green and blue: 4 * 3 = 12 edges, none twice.
    for (double a : {0.0, 1.0})
        for (double b : {0.0, 1.0}) {
            edges.push_back({CubeAt(0, a, b), CubeAt(1, a, b)});
            edges.push_back({CubeAt(a, 0, b), CubeAt(a, 1, b)});
            edges.push_back({CubeAt(a, b, 0), CubeAt(a, b, 1)});
        }
    return edges;
}
// The end point of each axis; all three start at the black corner. CubeAt runs while this table is
// initialised, so the Cube points it reads belong above it.
const std::pair<QColor, QPointF> IconAxes[] = {{QColor(235, 60, 60), CubeAt(1, 0, 0)},
                                               {QColor(60, 210, 90), CubeAt(0, 1, 0)},
                                               {QColor(70, 120, 245), CubeAt(0, 0, 1)}};

QImage Icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on all coordinates and pen widths are in 256ths of the side. At size 16 the factor
    // is 0.0625, so the axes' width of 5 becomes about 0.3 pixel.
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient back(0, 0, 0, 256);
    back.setColorAt(0, QColor(52, 56, 70));
    back.setColorAt(1, QColor(22, 24, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
    // The colour cube seen from a corner: black at the back, white in front.
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    for (const auto& [a, b] : CubeEdges())
        p.drawLine(a, b);
    for (const auto& [colour, end] : IconAxes) {
        p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(CubeAt(0, 0, 0), end);
    }
    p.setPen(Qt::NoPen);
    for (const IconSphere& sp : IconSpheres) {
        const QPointF c = CubeAt(sp.r, sp.g, sp.b);
        const QColor colour = QColor::fromRgbF(float(sp.r), float(sp.g), float(sp.b));
        // The gradient's centre sits up and to the left, like a highlight. For radius 15 it is
        // moved by 5 each way and reaches 19.5, so the ball's far lower right edge, about 22 away,
        // keeps the last, darkest colour.
        QRadialGradient g(c + QPointF(-sp.radius / 3, -sp.radius / 3), sp.radius * 1.3);
        g.setColorAt(0, colour.lighter(160));
        g.setColorAt(0.6, colour);
        g.setColorAt(1, colour.darker(180));
        p.setBrush(g);
        p.drawEllipse(c, sp.radius, sp.radius);
    }
    return image;
}

// The same drawing as SVG, for the desktop's scalable icon.
QByteArray IconSvg() {
    // Two decimals with a point as separator in every locale, as SVG needs.
    auto n = [](double v) { return QByteArray::number(v, 'f', 2); };
    // Gives #rrggbb without alpha, so an opacity has to be written as an attribute of its own.
    auto hex = [](const QColor& c) { return c.name(QColor::HexRgb).toLatin1(); };
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
                     "<defs>\n<linearGradient id=\"back\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"256\" gradientUnits=\"userSpaceOnUse\">"
                     "<stop offset=\"0\" stop-color=\"#343846\"/><stop offset=\"1\" stop-color=\"#161820\"/></linearGradient>\n";
    // Numbers the gradients s0, s1 and so on. The circles further down count again from 0 over the
    // same table, so both loops must keep the same order for each ball to get its own colours.
    int id = 0;
    for (const IconSphere& sp : IconSpheres) {
        const QPointF c = CubeAt(sp.r, sp.g, sp.b);
        const QColor colour = QColor::fromRgbF(float(sp.r), float(sp.g), float(sp.b));
        svg += "<radialGradient id=\"s" + QByteArray::number(id++) + "\" cx=\"" + n(c.x() - sp.radius / 3) + "\" cy=\"" +
               n(c.y() - sp.radius / 3) + "\" r=\"" + n(sp.radius * 1.3) + "\" gradientUnits=\"userSpaceOnUse\">" +
               "<stop offset=\"0\" stop-color=\"" + hex(colour.lighter(160)) + "\"/><stop offset=\"0.6\" stop-color=\"" +
               hex(colour) + "\"/><stop offset=\"1\" stop-color=\"" + hex(colour.darker(180)) + "\"/></radialGradient>\n";
    }
    svg += "</defs>\n<rect x=\"8\" y=\"8\" width=\"240\" height=\"240\" rx=\"40\" fill=\"url(#back)\"/>\n";
    // The opacity 0.235 is the alpha 60 of 255 that Icon uses for these lines. Colours and sizes
    // written as text here must be changed together with those in Icon.
    for (const auto& [a, b] : CubeEdges())
        svg += "<line x1=\"" + n(a.x()) + "\" y1=\"" + n(a.y()) + "\" x2=\"" + n(b.x()) + "\" y2=\"" + n(b.y()) +
               "\" stroke=\"#ffffff\" stroke-opacity=\"0.235\" stroke-width=\"2\"/>\n";
    const QPointF o = CubeAt(0, 0, 0);
    for (const auto& [colour, end] : IconAxes)
        svg += "<line x1=\"" + n(o.x()) + "\" y1=\"" + n(o.y()) + "\" x2=\"" + n(end.x()) + "\" y2=\"" + n(end.y()) +
               "\" stroke=\"" + hex(colour) + "\" stroke-width=\"5\" stroke-linecap=\"round\"/>\n";
    id = 0;
    for (const IconSphere& sp : IconSpheres) {
        const QPointF c = CubeAt(sp.r, sp.g, sp.b);
        svg += "<circle cx=\"" + n(c.x()) + "\" cy=\"" + n(c.y()) + "\" r=\"" + n(sp.radius) + "\" fill=\"url(#s" +
               QByteArray::number(id++) + ")\"/>\n";
    }
    return svg + "</svg>\n";
}

}  // namespace

// Returns 0 when all pictures were saved, 1 when one could not be and 2 when no folder was given.
int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The results of mkpath are not looked at: a folder that could not be made shows up as a
    // failed save into it.
    out.mkpath(QStringLiteral("about"));
    out.mkpath(QStringLiteral("icons"));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (!Eyes(column, row).save(out.filePath(QStringLiteral("about/eyes%1.png").arg(row * 3 + column + 1))))
                return 1;
    // The icon at every size the desktop's theme asks for, and scalable.
    bool saved = Icon(256).save(out.filePath(QStringLiteral("icons/kelvaro.png")));
    // Each size is drawn afresh from the shapes, not scaled down from a larger picture.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        out.mkpath(folder);
        // The save stands before saved, so that && still tries each remaining size after one has
        // failed, while the failure is kept for the exit code.
        saved = Icon(size).save(out.filePath(folder + QStringLiteral("/kelvaro.png"))) && saved;
    }
    out.mkpath(QStringLiteral("icons/hicolor/scalable/apps"));
    QFile svg(out.filePath(QStringLiteral("icons/hicolor/scalable/apps/kelvaro.svg")));
    saved = svg.open(QIODevice::WriteOnly) && svg.write(IconSvg()) > 0 && saved;
    return saved ? 0 : 1;
}
