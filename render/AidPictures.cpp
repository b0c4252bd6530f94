/*
 * Draws the legend and the axis names laid over a rendered scene and works out where each goes.
 * Pieces puts the legend in the bottom left corner, projects the axis ends into the view and
 * shifts each name clear of what was placed before it, so the order of placing decides who gives
 * way. Positions are in view units, while the images hold pixelRatio times as many pixels. An
 * AidPictures keeps its drawn images between calls and redraws only when their keys change;
 * PaintAids starts with an empty one and paints straight onto a picture.
 */
#include "AidPictures.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ViewAids.h"

namespace {

// Bold, its size in pixels. A family of fontconfig's, not the desktop's:
// the window and the command line letter alike.
QFont AidFont(double scale) {
    QFont font(QStringLiteral("Sans Serif"));
    // Rounded to whole pixels (a scale of 0.9 gives 11) and kept at 1 or more, since Qt refuses a
    // pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(12 * scale))));
    font.setBold(true);
    return font;
}

// Dark letters with a light rim, readable on any background, with their
// baseline at `baseline` from the left end or the middle.
void Lettering(QPainter& p, QPointF baseline, const QString& text, const QFont& font, double rim,
               Qt::Alignment align = Qt::AlignCenter) {
    QPainterPath path;
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    path.addText(baseline - QPointF(align & Qt::AlignLeft ? 0 : w / 2, 0), font, text);
    // The rim goes first: the pen straddles the outline, and the dark fill then covers its inner
    // half, so only rim / 2 shows around the letters.
    p.setPen(QPen(QColor(255, 255, 255, 230), rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawPath(path);
}

// An axis name drawn on its own, to be centred on where the axis ends.
QImage NameImage(const QString& text, double factor, double pixelRatio) {
    // Everything here is measured in device pixels: factor 1 at ratio 2 gives 24-pixel letters.
    // The ratio is therefore set on the image only after painting; set earlier, the painter would
    // scale a second time.
    const double scale = factor * pixelRatio;
    const QFont font = AidFont(scale);
    const QFontMetricsF metrics(font);
    const double rim = 3 * scale;
    QImage image(int(std::ceil(metrics.horizontalAdvance(text) + 2 * rim + 2)),
                 int(std::ceil(metrics.ascent() + metrics.descent() + 2 * rim + 2)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Lettering(p, QPointF(image.width() / 2.0, rim + 1 + metrics.ascent()), text, font, rim);
    p.end();
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

// The piece moved up, or else down, just clear of the pieces placed before
// it, as far as the view allows; where nothing is clear it stays.
AidPiece Clear(AidPiece piece, const std::vector<AidPiece>& placed, QSize view) {
    const QRectF home(piece.At, QSizeF(piece.Image.size()) / piece.Image.devicePixelRatio());
    auto clear = [&](const QRectF& r) {
        return std::none_of(placed.begin(), placed.end(),
                            [&](const AidPiece& other) { return QRectF(other.Area()).intersects(r); });
    };
    if (clear(home))
        return piece;
    // Up is tried to its end before down, so a long way up wins over a short way down. Leaving the
    // view ends only the direction being tried.
    for (const int direction : {-1, 1})
        for (double shift = 1; shift <= view.height(); shift += 1) {
            const QRectF moved = home.translated(0, direction * shift);
            if (moved.top() < 0 || moved.bottom() > view.height())
                break;
            if (clear(moved)) {
                piece.At = moved.topLeft();
                return piece;
            }
        }
    return piece;
}

QString ShareText(std::int32_t tenThousandths) {
    // Hundredths of a percent to three significant digits: 25 gives 0.25%, 1250 gives 12.5%.
    return QString::number(tenThousandths / 100.0, 'g', 3) + QLatin1Char('%');
}

}  // namespace

QString LegendTitle(const AidSubject& subject) {
    return subject.Region ? QStringLiteral("Share of the region") : QStringLiteral("Share of the photo");
}

QRect AidPiece::Area() const {
    // Rounded outwards to whole units, so the area never comes out smaller than the image.
    return QRectF(At, QSizeF(Image.size()) / Image.devicePixelRatio()).toAlignedRect();
}

std::vector<AidPiece> AidPictures::Pieces(const SceneModel& scene, const AidSubject& s, QSize size, double factor,
                                          double pixelRatio) {
    std::vector<AidPiece> pieces;
    // The legend first: a name that would fall on it moves away.
    AddLegend(pieces, scene, s, size, factor, pixelRatio);
    if (s.Names)
        for (const AxisLabel& label : AxisLabels(s.Space)) {
            double x, y;
            if (!ProjectToView(scene, label.At, size.width(), size.height(), x, y))
                continue;
            // A missing key yields a null image, which is drawn into the cache through this
            // reference. Factor and ratio belong to the key because both change the drawing.
            QImage& image = names_[QStringLiteral("%1@%2x%3").arg(label.Text).arg(factor).arg(pixelRatio)];
            if (image.isNull())
                image = NameImage(label.Text, factor, pixelRatio);
            // A name past the edge would be cut; keep it whole inside the view.
            const QSizeF extent = QSizeF(image.size()) / pixelRatio;
            // The inner max keeps the upper bound from falling below 0 when the name is wider than
            // the view; std::clamp needs ordered bounds.
            const double left = std::clamp(x - extent.width() / 2, 0.0, std::max(0.0, size.width() - extent.width()));
            const double top = std::clamp(y - extent.height() / 2, 0.0, std::max(0.0, size.height() - extent.height()));
            pieces.push_back(Clear({QPointF(left, top), image}, pieces, size));
        }
    return pieces;
}

void AidPictures::AddLegend(std::vector<AidPiece>& pieces, const SceneModel& scene, const AidSubject& s, QSize size,
                            double factor, double pixelRatio) {
    if (!s.Legend || s.Resolution < 10)
        return;
    // The largest three of the shares whose shapes fit in the corner, drawn
    // as large as the box's middle shows them.
    const double depth = scene.Dummy1.Position.Z - scene.Camera1.Position.Z;
    // View units that a length of 1 covers at depth 1: a height of 1000 and an angle of 90 degrees
    // give 500, so a shape of size 1 at depth 10 is 50 across.
    const double focal = size.height() / 2.0 / std::tan(scene.Camera1.AngleOfView / 2 * M_PI / 180);
    const double most = 120 * factor;
    auto pixels = [&](std::int32_t share) {
        return focal * ShapeSizeOfShare(share, s.Resolution, s.Scale) / std::max(depth, 1.0);
    };
    std::vector<std::int32_t> shown;
    for (const std::int32_t share : LegendShares)
        if (pixels(share) <= most)
            shown.push_back(share);
    // Dropping from the front keeps the largest only while LegendShares runs from small to large;
    // sizes.back() as the largest relies on the same order.
    while (shown.size() > 3)
        shown.erase(shown.begin());
    // At least one share must remain for sizes.back(); one too big for the corner is cut to `most`
    // below.
    if (shown.empty())
        shown.push_back(LegendShares[0]);
    std::vector<double> sizes;
    // The key must name whatever alters the drawing, or a stale legend stays. Sizes enter with one
    // decimal, so tiny camera moves reuse the picture.
    QString key = QStringLiteral("%1x%2%3%4").arg(factor).arg(pixelRatio).arg(s.Cubes ? u'c' : u's').arg(s.Region ? u'r' : u'p');
    for (const std::int32_t share : shown) {
        sizes.push_back(std::max(2.0, std::min(pixels(share), most)));
        key += QStringLiteral(" %1:%2").arg(share).arg(sizes.back(), 0, 'f', 1);
    }
    if (key != legendKey_) {
        const double gap = 14 * factor, largest = sizes.back();
        double width = gap;
        for (const double d : sizes)
            width += d + gap;
        // Sizes 20, 40 and 80 at factor 1 give 14 + 34 + 54 + 94 = 196 across and 130 down. The
        // half-unit offset keeps the frame's pen inside the image.
        const QRectF box(0.5 * factor, 0.5 * factor, std::max(width, 150 * factor), largest + 50 * factor);
        QImage image(int(std::ceil((box.right() + factor) * pixelRatio)), int(std::ceil((box.bottom() + factor) * pixelRatio)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(pixelRatio);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(128, 128, 128), factor));
        p.setBrush(QColor(255, 255, 255, 215));
        p.drawRect(box);
        const QFont font = AidFont(factor * 0.9);
        // Added to a middle line, this gives the baseline that centres the letters on it.
        const double rise = (QFontMetricsF(font).ascent() - QFontMetricsF(font).descent()) / 2;
        Lettering(p, box.topLeft() + QPointF(gap, 12 * factor + rise),
                  LegendTitle(s), font, 3 * factor, Qt::AlignLeft);
        double x = box.left() + gap;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const double d = sizes[i];
            const QRectF shape(x, box.top() + 24 * factor + (largest - d) / 2, d, d);
            p.setPen(QPen(QColor(60, 60, 60), factor));
            p.setBrush(QColor(150, 150, 150));
            if (s.Cubes)
                p.drawRect(shape);
            else
                p.drawEllipse(shape);
            Lettering(p, QPointF(x + d / 2, box.bottom() - 12 * factor + rise), ShareText(shown[i]), font, 3 * factor);
            x += d + gap;
        }
        p.end();
        legendKey_ = key;
        legend_ = image;
    }
    // Placed anew on each call, cached or not, since it depends on the view's height.
    pieces.push_back({QPointF(10 * factor, size.height() - legend_.height() / pixelRatio - 10 * factor), legend_});
}

void PaintAids(QImage& picture, const SceneModel& scene, const AidSubject& subject, double factor) {
    AidPictures aids;
    QPainter p(&picture);
    for (const AidPiece& piece : aids.Pieces(scene, subject, picture.size(), factor, 1))
        p.drawImage(piece.At, piece.Image);
}
