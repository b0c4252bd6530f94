/*
 * Renders a scope as an image and finds where a given colour lies in it. FrameOf fixes the size,
 * plot area and bin grid of a kind. DrawScope paints the counts as a small image with one pixel a
 * bin, stretches it over its panel and draws the guides on top; the histogram goes to
 * DrawHistogram instead. PointsOf places its markers through BinRect on the same frame, so they
 * meet the drawn bins only if the frame was made for the same kind and number of columns.
 */
#include "ScopePicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

#include "ScopeHistogram.h"

using namespace scopeguides;

namespace {

const QColor Background(20, 20, 20), Lines(90, 90, 90), Letters(170, 170, 170);
const QRgb ColourA = 0xFFE6E6E6u;
const QRgb Channels[3] = {0xFFFF4040u, 0xFF40E040u, 0xFF5070FFu};

bool Plane(ScopeKind k) { return k == ScopeKind::Vectorscope || k == ScopeKind::YCbCr || k == ScopeKind::Chromaticity; }

// The pixels of bin (column x, row y from the bottom) of panel p of a set.
std::uint64_t Pixels(ScopeKind kind, const ScopeSet& s, int p, int x, int y) {
    // x and y are indices from 0 here, not keys: a* of 0 is x 128. The planes are stored row by
    // row, so y takes the stride, while the waveforms and the parade are stored column by column,
    // so x does.
    switch (kind) {
    case ScopeKind::Vectorscope:
        return s.vectors[std::size_t(y * ScopeSet::Plane + x)];
    case ScopeKind::YCbCr:
        return s.ycbcr[std::size_t(y * ScopeSet::Plane + x)];
    case ScopeKind::Chromaticity:
        return s.chromaticity[std::size_t(y * ScopeSet::ChromaBins + x)];
    case ScopeKind::Waveform:
        return s.luma[std::size_t(x * 256 + y)];
    case ScopeKind::Lightness:
        return s.lightness[std::size_t(x * 101 + y)];
    default:
        return s.parade[(std::size_t(p) * std::size_t(s.columns) + std::size_t(x)) * 256 + std::size_t(y)];
    }
}

// Brightness by the logarithm of the count, so that a few pixels still show.
struct Density {
    // Stays 0 for an empty table, where log1p(most) would be 0 and the division would have no
    // finite result.
    double scale = 0;
    explicit Density(std::uint64_t most) : scale(most > 0 ? 1 / std::log1p(double(most)) : 0) {}
    // An occupied bin starts at a quarter of full brightness and the fullest one reaches 1. With a
    // most of 999, a count of 9 gives 0.25 + 0.75 / 3 = 0.5.
    double operator()(std::uint64_t n) const { return n ? 0.25 + 0.75 * std::log1p(double(n)) * scale : 0; }
};

// Adds light, capped at 255 a channel: 230 at a density of 0.5 adds 115. The result is made
// opaque, so an occupied bin covers the background, and a bin never touched stays transparent.
void AddColour(QRgb& into, QRgb colour, double t) {
    auto channel = [&](int shift) {
        return std::min(255, int(into >> shift & 0xFF) + int(std::lround((colour >> shift & 0xFF) * t))) << shift;
    };
    into = 0xFF000000u | QRgb(channel(16) | channel(8) | channel(0));
}

// The density of the bins of panel p, a pixel a bin, added into picture.
void AddDensity(QImage& picture, ScopeKind kind, const ScopeFrame& f, const ScopeSet& s, int p, QRgb colour) {
    // The peak is sought anew for each panel, channel and set, so equal brightness in two of them
    // does not mean equal counts.
    std::uint64_t most = 0;
    for (int x = 0; x < f.across; ++x)
        for (int y = 0; y < f.up; ++y)
            most = std::max(most, Pixels(kind, s, p, x, y));
    const Density density(most);
    for (int y = 0; y < f.up; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(f.up - 1 - y));
        for (int x = 0; x < f.across; ++x)
            if (const std::uint64_t n = Pixels(kind, s, p, x, y))
                AddColour(row[x], colour, density(n));
    }
}

// Set B is read with the grid of A's frame. For the kinds with columns it must therefore have the
// same number of columns as A, or the index would miss its bins.
QImage Densities(ScopeKind kind, const ScopeFrame& f, const ScopeSet& a, const ScopeSet* b, int p) {
    QImage picture(f.across, f.up, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // The parade's panel p is channel p; overlaid, the three channels share one.
    const bool channels = kind == ScopeKind::Parade || kind == ScopeKind::Overlay;
    // The overlay adds all three channels into one picture, and where they meet at full density
    // the sums reach 255 everywhere and show white.
    const int first = kind == ScopeKind::Overlay ? 0 : p, last = kind == ScopeKind::Overlay ? 2 : p;
    for (int c = first; c <= last; ++c)
        AddDensity(picture, kind, f, a, c, channels ? Channels[c] : ColourA);
    for (int c = first; b && c <= last; ++c)
        AddDensity(picture, kind, f, *b, c, ScopeColourB);
    return picture;
}

// Leaves its colour in the painter's pen, so lines drawn after a label take that colour unless a
// pen is set again.
void Label(QPainter& painter, QPointF at, const QString& text, QColor colour = Letters) {
    painter.setPen(colour);
    painter.drawText(at, text);
}

// A point of a plane in picture coordinates, its keys continuous.
QPointF Place(const ScopeFrame& f, double x, double y) {
    // A whole key lands on the lower left corner of its bin, not on its centre; BinRect gives the
    // whole cell.
    return {f.plot.left() + (x - f.firstX) * f.plot.width() / f.across,
            f.plot.bottom() - (y - f.firstY) * f.plot.height() / f.up};
}

void DrawVectorGuides(QPainter& painter, const ScopeFrame& f, bool ycbcr, bool oklab) {
    // In keys: Oklab's and CIELAB's bins, or Cb and Cr about 128.
    const double unit = ycbcr ? 1 : oklab ? 1 / ScopeSet::OklabStep : 1;
    // Cb and Cr are rounded: a value stands at the middle of its bin, not at its low edge.
    const double middle = ycbcr ? 0.5 : 0;
    // The neutral point: key 0 for a and b, 128.5 for Cb and Cr.
    const QPointF centre = Place(f, ycbcr ? 128 + middle : 0, ycbcr ? 128 + middle : 0);
    painter.setPen(QPen(Lines, 1));
    painter.drawLine(QPointF(f.plot.left(), centre.y()), QPointF(f.plot.right(), centre.y()));
    painter.drawLine(QPointF(centre.x(), f.plot.top()), QPointF(centre.x(), f.plot.bottom()));
    const double pxPerKey = f.plot.width() / f.across;
    const std::vector<double> rings = ycbcr ? std::vector<double>{64, 128}
                                      : oklab ? std::vector<double>{0.1, 0.2, 0.3, 0.4}
                                              : std::vector<double>{25, 50, 75, 100, 125};
    for (const double ring : rings) {
        // From the ring's units to keys to pixels: 0.1 in Oklab is 25 keys at a step of 0.004. The
        // horizontal scale serves both axes, so the circles hold only while the plot is square and
        // has as many bins up as across.
        const double r = ring * unit * pxPerKey;
        painter.setPen(QPen(Lines, 1, Qt::DotLine));
        painter.drawEllipse(centre, r, r);
        if (!ycbcr)
            Label(painter, centre + QPointF(r * 0.7071 + 2, r * 0.7071 + 10), QString::number(ring));
    }
    // The skin-tone line.
    const double hue = SkinHue(ycbcr, oklab) * std::numbers::pi / 180, reach = f.plot.width() / 2;
    painter.setPen(QPen(QColor(224, 160, 128), 1));
    // The sine is negated because y grows downwards in the picture while hue runs
    // counter-clockwise.
    const QPointF end = centre + QPointF(std::cos(hue) * reach, -std::sin(hue) * reach);
    painter.drawLine(centre, end);
    Label(painter, end + QPointF(std::cos(hue) > 0 ? -30 : 4, 14), QStringLiteral("Skin"), QColor(224, 160, 128));
    // The targets at 100% (large) and 75% (small).
    for (const Target& t : Targets()) {
        for (const bool full : {true, false}) {
            const Argb colour = full ? t.full : t.threeQuarters;
            Point p = ycbcr ? CbCrOf(colour) : VectorOf(colour, oklab);
            // VectorOf answers in Oklab's own units, and Place wants keys; CIELAB needs no change,
            // as its bins are one unit wide.
            if (!ycbcr && oklab)
                p = {p.x / ScopeSet::OklabStep, p.y / ScopeSet::OklabStep};
            const QPointF at = Place(f, p.x + middle, p.y + middle);
            const double half = full ? 7 : 4;
            painter.setPen(QPen(QColor::fromRgb(colour), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(at - QPointF(half, half), at + QPointF(half, half)));
            if (full) {
                const QPointF away = at - centre;
                // The label sits 16 pixels beyond the target on the ray from the centre. The floor
                // of 1 avoids dividing by zero should a target fall on the centre itself.
                const double length = std::max(1.0, std::hypot(away.x(), away.y()));
                Label(painter, at + away / length * 16 + QPointF(-6, 4), QString::fromLatin1(t.label),
                      QColor::fromRgb(colour));
            }
        }
    }
    Label(painter, QPointF(f.plot.right() - (ycbcr ? 24 : oklab ? 14 : 20), centre.y() - 4),
          ycbcr ? QStringLiteral("Cb") : oklab ? QStringLiteral("a") : QStringLiteral("a*"));
    Label(painter, QPointF(centre.x() + 4, f.plot.top() + 10),
          ycbcr ? QStringLiteral("Cr") : oklab ? QStringLiteral("b") : QStringLiteral("b*"));
}

void DrawChromaticityGuides(QPainter& painter, const ScopeFrame& f, const Triangle* photo) {
    // Chromaticities become keys before they are placed: x 0.3127 is key 62.54 at a step of 0.005.
    auto at = [&](double x, double y) { return Place(f, x / ScopeSet::ChromaStep, y / ScopeSet::ChromaStep); };
    for (int i = 0; i <= 8; ++i) {
        painter.setPen(QPen(Lines, 1, Qt::DotLine));
        painter.drawLine(at(i / 10.0, 0), at(i / 10.0, 0.9));
        Label(painter, at(i / 10.0, 0) + QPointF(-8, 14), QString::number(i / 10.0, 'f', 1));
    }
    for (int i = 0; i <= 9; ++i) {
        painter.setPen(QPen(Lines, 1, Qt::DotLine));
        painter.drawLine(at(0, i / 10.0), at(0.8, i / 10.0));
        Label(painter, at(0, i / 10.0) + QPointF(-24, 4), QString::number(i / 10.0, 'f', 1));
    }
    // The spectral locus, closed by the line of purples.
    QPolygonF locus;
    for (const Spectral& s : SpectralLocus())
        locus << at(s.x, s.y);
    painter.setPen(QPen(QColor(200, 200, 200), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(locus);
    for (const Spectral& s : SpectralLocus())
        if (s.nm >= 460 && s.nm <= 620 && s.nm % 20 == 0) {
            // The direction away from D65's white, scaled to 14 pixels, keeps the wavelengths
            // outside the curve.
            const QPointF p = at(s.x, s.y), out = p - at(0.3127, 0.3290);
            Label(painter, p + out / std::hypot(out.x(), out.y()) * 14 + QPointF(-10, 4), QString::number(s.nm));
        }
    // The Planckian locus and a few temperatures on it.
    QPolygonF planck;
    // Steps of 5% stay inside the range of the fit and give 56 points, closer together in kelvin
    // at the low end, where the colour changes fastest with temperature.
    for (double t = 1667; t <= 25000; t *= 1.05)
        planck << at(PlanckianXy(t).x, PlanckianXy(t).y);
    painter.setPen(QPen(QColor(230, 200, 120), 1));
    painter.drawPolyline(planck);
    for (const int t : {2000, 3000, 4000, 6500, 10000}) {
        const QPointF p = at(PlanckianXy(t).x, PlanckianXy(t).y);
        painter.drawLine(p + QPointF(-3, -3), p + QPointF(3, 3));
        Label(painter, p + QPointF(-12, t == 6500 ? -8 : 16), QStringLiteral("%1K").arg(t), QColor(230, 200, 120));
    }
    // The gamuts' triangles, named top right.
    const QColor colours[] = {QColor(255, 255, 255), QColor(120, 220, 120), QColor(120, 170, 255), QColor(255, 220, 0)};
    std::vector<Triangle> triangles = KnownTriangles();
    if (photo)
        triangles.push_back(*photo);
    // The empty brush set for the spectral locus still holds, so the triangles are outlines and do
    // not cover the counts. A fourth one is present only if the caller passed a photo's.
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        painter.setPen(QPen(colours[i], 1, i == 3 ? Qt::DashLine : Qt::SolidLine));
        painter.drawPolygon(QPolygonF{at(t.red.x, t.red.y), at(t.green.x, t.green.y), at(t.blue.x, t.blue.y)});
        Label(painter, QPointF(f.plot.right() - 110, f.plot.top() + 14 + 14 * double(i)),
              i == 3 ? QStringLiteral("This photo") : QString::fromLatin1(t.name), colours[i]);
    }
    Label(painter, at(0.78, 0.01) + QPointF(0, -4), QStringLiteral("x"));
    Label(painter, at(0.005, 0.88), QStringLiteral("y"));
}

void DrawLevels(QPainter& painter, const ScopeFrame& f) {
    for (const int percent : {0, 10, 50, 90, 100}) {
        // The levels are shares of the plot's height, so 100 is the upper edge of the top bin; the
        // centre of value 255 lies half a bin below it.
        const double y = f.plot.bottom() - f.plot.height() * percent / 100;
        painter.setPen(QPen(Lines, 1, percent == 0 || percent == 100 ? Qt::SolidLine : Qt::DashLine));
        painter.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
        Label(painter, QPointF(f.plot.left() - 30, y + 4), QString::number(percent));
    }
    // The dividers are drawn with the pen the last label left behind.
    for (int p = 1; p < f.panels; ++p)
        painter.drawLine(f.Panel(p).topLeft(), f.Panel(p).bottomLeft());
}

}  // namespace

QRectF ScopeFrame::Panel(int p) const {
    const double width = plot.width() / panels;
    return {plot.left() + width * p, plot.top(), width, plot.height()};
}

QRectF ScopeFrame::BinRect(int p, int x, int y) const {
    const QRectF panel = Panel(p);
    const double w = panel.width() / across, h = panel.height() / up;
    // Takes keys, so the first ones are subtracted. The 1 is there because a rectangle starts at
    // its top: the bin of firstY then ends exactly on the panel's bottom edge.
    return {panel.left() + (x - firstX) * w, panel.bottom() - (y - firstY + 1) * h, w, h};
}

ScopeFrame FrameOf(ScopeKind kind, int columns) {
    ScopeFrame f;
    switch (kind) {
    case ScopeKind::Vectorscope:
    case ScopeKind::YCbCr:
        f.size = QSize(512, 512);
        f.plot = QRectF(36, 36, 440, 440);
        // The first key of the plane's lower left bin, which has to agree with the offsets BinsOf
        // subtracts.
        f.firstX = f.firstY = kind == ScopeKind::YCbCr ? 0 : -128;
        break;
    case ScopeKind::Chromaticity:
        f.size = QSize(512, 512);
        // 432 / 160 and 486 / 180 are both 2.7 pixels a bin, so x and y share one scale. The bins
        // cover x to 0.8 and y to 0.9, where the grid lines of the guides end.
        f.plot = QRectF(44, 4, 432, 486);
        f.across = 160;
        f.up = 180;
        break;
    case ScopeKind::Histogram:
        f.size = QSize(768, 512);
        f.plot = QRectF(16, 12, 736, 456);
        // The histogram's height shows a count and not a key, so a single row fills the plot.
        f.up = 1;
        break;
    default:
        f.size = QSize(768, 512);
        f.plot = QRectF(40, 12, 716, 484);
        f.across = columns;
        f.up = kind == ScopeKind::Lightness ? 101 : 256;
        f.panels = kind == ScopeKind::Parade ? 3 : 1;
        break;
    }
    return f;
}

QImage DrawScope(const ScopeLook& look, const ScopeSet& a, const ScopeSet* b, const Triangle* photo) {
    const ScopeFrame f = FrameOf(look.kind, a.columns);
    QImage picture(f.size * look.scale, QImage::Format_ARGB32);
    picture.fill(Background);
    QPainter painter(&picture);
    // From here on everything is drawn in the frame's coordinates, whatever the scale of the
    // image.
    painter.scale(look.scale, look.scale);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    // This must come before the densities: Pixels has no case for the histogram and would read the
    // parade's table.
    if (look.kind == ScopeKind::Histogram) {
        DrawHistogram(painter, f, look, a, b);
        return picture;
    }
    // Without smoothing the stretched bins keep hard edges. Antialiasing is switched on after
    // them, for the guides alone.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int p = 0; p < f.panels; ++p)
        painter.drawImage(f.Panel(p), Densities(look.kind, f, a, b, p));
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.kind == ScopeKind::Chromaticity)
        DrawChromaticityGuides(painter, f, photo);
    else if (Plane(look.kind))
        DrawVectorGuides(painter, f, look.kind == ScopeKind::YCbCr, a.oklab);
    else
        DrawLevels(painter, f);
    return picture;
}

// Gives the centres at which to mark a colour: one point on a plane or a waveform, four on the
// histogram's baseline (R, G, B, L*), three for the parade and the overlay.
std::vector<QPointF> PointsOf(ScopeKind kind, const ScopeFrame& f, const ColourKeys& k, Argb colour, int column) {
    const int rgb[3] = {int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)};
    switch (kind) {
    case ScopeKind::Vectorscope:
        return {f.BinRect(0, k.a, k.b).center()};
    case ScopeKind::YCbCr:
        return {f.BinRect(0, k.cb, k.cr).center()};
    case ScopeKind::Chromaticity:
        return {f.BinRect(0, k.x, k.y).center()};
    case ScopeKind::Histogram: {
        const double w = f.plot.width();
        std::vector<QPointF> points;
        for (const int v : rgb)
            points.emplace_back(f.plot.left() + (v + 0.5) * w / 256, f.plot.bottom());
        // L* is divided by 101 and not 256, to match the steps of its curve.
        points.emplace_back(f.plot.left() + (k.lightness + 0.5) * w / 101, f.plot.bottom());
        return points;
    }
    default:
        break;
    }
    // The kinds left need a picture column to place a colour; a negative one means no marks.
    if (column < 0)
        return {};
    if (kind == ScopeKind::Waveform)
        return {f.BinRect(0, column, k.luma).center()};
    if (kind == ScopeKind::Lightness)
        return {f.BinRect(0, column, k.lightness).center()};
    std::vector<QPointF> points;
    // The parade marks each channel in its own panel, the overlay all three above one another in
    // panel 0.
    for (int c = 0; c < 3; ++c)
        points.push_back(f.BinRect(kind == ScopeKind::Parade ? c : 0, column, rgb[c]).center());
    return points;
}
